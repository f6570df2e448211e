#pragma once

#include "stagepane_export.h"

#include <QWidget>

// The square where the scroll bars of a ruler layout meet: the window
// colour with a border line on top and on the left.
class STAGEPANE_EXPORT ScrollCornerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollCornerWidget(QWidget* parent = nullptr);
    ~ScrollCornerWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
