/*
 * Shows a colour as a small swatch with its text and turns a click on the button into
 * pickRequested. Setting a colour and setting an unreadable text both refresh the stored colour,
 * the swatch and the label together, so the three agree. The painting routine is static and takes
 * any painter, which lets grid rows draw the same mark without an editor.
 */
#include "ColorEditor.h"

#include "QtVariantPropertyManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

ColorEditor::ColorEditor(QWidget* parent)
    : QWidget(parent)
    , m_Swatch(new QLabel(this))
    , m_Text(new QLabel(this))
    , m_Button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_Swatch);
    layout->addWidget(m_Text, 1);
    layout->addWidget(m_Button);
    m_Button->setText(QStringLiteral("..."));
    m_Button->setToolTip(tr("Choose a colour"));
    m_Button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Focus given to the editor goes to the button, the one child that reacts to keys.
    setFocusProxy(m_Button);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(m_Button, &QToolButton::clicked, this, &ColorEditor::pickRequested);
    setColor(Qt::black);
}

void ColorEditor::setColor(const QColor& color)
{
    m_Color = color;
    m_Swatch->setPixmap(swatch(color));
    m_Text->setText(QtVariantPropertyManager::colorText(color));
}

void ColorEditor::setUnreadable(const QString& text)
{
    m_Color = QColor();
    m_Swatch->setPixmap(swatch(m_Color));
    m_Text->setText(text);
}

QPixmap ColorEditor::swatch(const QColor& color)
{
    // A new pixmap has undefined contents, hence the fill before painting.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSwatch(&painter, pixmap.rect(), color);
    return pixmap;
}

void ColorEditor::paintSwatch(QPainter* painter, const QRect& rect, const QColor& color)
{
    painter->save();
    // White lies under the colour so that a translucent one is seen blended: black at half opacity
    // shows as mid grey.
    painter->fillRect(rect, Qt::white);
    if (color.isValid()) {
        painter->fillRect(rect, color);
    } else {
        // No colour could be read: a crossed box, never a made-up black.
        painter->setPen(QColor(200, 40, 40));
        painter->drawLine(rect.topLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomLeft());
    }
    painter->setPen(Qt::darkGray);
    // A one-pixel outline extends one pixel past the rectangle's size, so 12 by 12 is drawn as 11
    // by 11 to stay inside.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
