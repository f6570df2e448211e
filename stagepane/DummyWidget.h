#pragma once

#include "stagepane_export.h"

#include <QWidget>

// The square where the two rulers of a ruler layout meet, filled with the
// window colour.
class STAGEPANE_EXPORT DummyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DummyWidget(QWidget* parent = nullptr);
    ~DummyWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
