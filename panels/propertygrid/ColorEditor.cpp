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
    setFocusProxy(m_Button);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(m_Button, &QToolButton::clicked, this, &ColorEditor::pickRequested);
    setColor(Qt::black);
}

void ColorEditor::setColor(const QColor& color)
{
    m_Color = color;
    QPixmap swatch(12, 12);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), Qt::white);
    painter.fillRect(swatch.rect(), color);
    painter.setPen(Qt::darkGray);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_Swatch->setPixmap(swatch);
    m_Text->setText(QtVariantPropertyManager::colorText(color));
}
