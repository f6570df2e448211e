#pragma once

#include "designershell_export.h"

#include <QPalette>
#include <QProxyStyle>

// The designer's look: Fusion with the tab close button drawn as our own
// cross icon, and a dark palette.
class DESIGNERSHELL_EXPORT StyleOverride : public QProxyStyle
{
    Q_OBJECT

public:
    explicit StyleOverride(QStyle* base);
    ~StyleOverride() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

    // The dark palette, built over `base` for every colour group.
    static QPalette darkPalette(QPalette base);
};
