/*
 * Builds the Generate Class ID dock, whose button runs generate(): the typed name goes to
 * LogicCodesmith twice, once for the symbol and once for the value, and the results land in the
 * two read-only fields.
 */
#include "DlgGenerateClassId.h"

#include <LogicCodesmith.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DlgGenerateClassId::DlgGenerateClassId(QWidget* parent)
    : QDockWidget(tr("Generate Class ID"), parent)
{
    setObjectName(QStringLiteral("DlgGenerateClassId"));
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);

    m_TypeField = new QLineEdit(content);
    m_GenerateButton = new QPushButton(tr("Generate"), content);
    m_SymbolField = new QLineEdit(content);
    // Read-only text can still be selected and copied, which a disabled field would not allow.
    m_SymbolField->setReadOnly(true);
    m_ValueField = new QLineEdit(content);
    m_ValueField->setReadOnly(true);
    // Symbols and numbers read best in the fixed-width font of code.
    const QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_SymbolField->setFont(code);
    m_ValueField->setFont(code);
    // Room for a long type name's symbol without scrolling it.
    const int wide = QFontMetrics(code).horizontalAdvance(QLatin1Char('M')) * 34;
    // With an M of 8 pixels this is 34 * 8 = 272 pixels at least; the value field shares the
    // column and widens with it.
    m_TypeField->setMinimumWidth(wide);
    m_SymbolField->setMinimumWidth(wide);

    grid->addWidget(new QLabel(tr("Type"), content), 0, 0);
    grid->addWidget(m_TypeField, 0, 1);
    grid->addWidget(m_GenerateButton, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Symbol"), content), 2, 0);
    grid->addWidget(m_SymbolField, 2, 1);
    grid->addWidget(new QLabel(tr("Value"), content), 3, 0);
    grid->addWidget(m_ValueField, 3, 1);
    grid->setRowStretch(4, 100);
    setWidget(content);
    setFloating(true);
    hide();

    connect(m_GenerateButton, &QPushButton::clicked, this, &DlgGenerateClassId::generate);
}

DlgGenerateClassId::~DlgGenerateClassId() = default;

void DlgGenerateClassId::generate()
{
    // Read once, so symbol and value stem from the same text. It is neither trimmed nor checked:
    // blanks count, and an empty field is passed on too.
    const QString type = m_TypeField->text();
    m_SymbolField->setText(LogicCodesmith::makeClassIdSymbol(type));
    m_ValueField->setText(LogicCodesmith::makeClassIdValue(type));
}
