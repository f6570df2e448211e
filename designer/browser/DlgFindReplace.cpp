/*
 * Builds the Find and Replace dock and turns what the user does in it into triggered actions and a
 * search-changed flag. Return in a text field clicks the matching button, and the replace row
 * folds away through showReplaceRow(), which runs on the toggle's signal. markChanged() raises the
 * flag and emits searchEdited(); the flag then stays up until a caller clears it.
 */
#include "DlgFindReplace.h"

#include "ActionButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DlgFindReplace::DlgFindReplace(
    QAction* findNext, QAction* findPrevious, QAction* replace, QAction* replaceAll, QWidget* parent)
    : QDockWidget(tr("Find and Replace"), parent)
{
    setObjectName(QStringLiteral("DlgFindReplace"));
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);

    m_ReplaceToggle = new QPushButton(content);
    m_ReplaceToggle->setIcon(QIcon(QStringLiteral(":/icons/edit-replace.png")));
    m_ReplaceToggle->setToolTip(tr("Replace"));
    m_ReplaceToggle->setCheckable(true);
    // Set before toggled is connected, so no slot runs; the row's label and field start unhidden,
    // in line with the checked state.
    m_ReplaceToggle->setChecked(true);
    m_FindField = new QLineEdit(content);
    m_FindNextButton = new ActionButton(findNext, content);
    m_FindPreviousButton = new ActionButton(findPrevious, content);
    m_ReplaceLabel = new QLabel(tr("Replace"), content);
    m_ReplaceField = new QLineEdit(content);
    m_ReplaceButton = new ActionButton(replace, content);
    m_ReplaceAllButton = new ActionButton(replaceAll, content);
    m_MatchCase = new QCheckBox(tr("Match case"), content);

    grid->addWidget(m_ReplaceToggle, 0, 0);
    grid->addWidget(new QLabel(tr("Find"), content), 0, 1);
    grid->addWidget(m_FindField, 0, 2);
    grid->addWidget(m_FindNextButton, 0, 3);
    grid->addWidget(m_FindPreviousButton, 0, 4);
    grid->addWidget(m_ReplaceLabel, 1, 1);
    grid->addWidget(m_ReplaceField, 1, 2);
    grid->addWidget(m_ReplaceButton, 1, 3);
    grid->addWidget(m_ReplaceAllButton, 1, 4);
    grid->addWidget(m_MatchCase, 2, 0, 1, 5);
    // The empty row 3 soaks up spare height and keeps the rows above together, while column 2
    // gives spare width to the text fields.
    grid->setRowStretch(3, 100);
    grid->setColumnStretch(2, 1);
    setWidget(content);
    setFloating(true);
    hide();

    // Each call places its second widget right after its first, so the calls must run in chain
    // order. Focus visits both fields first, then alternates between the find and replace buttons.
    setTabOrder(m_ReplaceToggle, m_FindField);
    setTabOrder(m_FindField, m_ReplaceField);
    setTabOrder(m_ReplaceField, m_FindNextButton);
    setTabOrder(m_FindNextButton, m_ReplaceButton);
    setTabOrder(m_ReplaceButton, m_FindPreviousButton);
    setTabOrder(m_FindPreviousButton, m_ReplaceAllButton);
    setTabOrder(m_ReplaceAllButton, m_MatchCase);

    connect(m_ReplaceToggle, &QPushButton::toggled, this, &DlgFindReplace::showReplaceRow);
    // Only the user's edits count: text set from code is no new search.
    connect(m_FindField, &QLineEdit::textEdited, this, &DlgFindReplace::markChanged);
    connect(m_MatchCase, &QCheckBox::toggled, this, &DlgFindReplace::markChanged);
    m_FindNextButton->setDefault(true);
    // click() does nothing on a disabled button, so Return has no effect while the action is
    // disabled.
    connect(m_FindField, &QLineEdit::returnPressed, m_FindNextButton, &QPushButton::click);
    connect(m_ReplaceField, &QLineEdit::returnPressed, m_ReplaceButton, &QPushButton::click);
}

DlgFindReplace::~DlgFindReplace() = default;

QString DlgFindReplace::findText() const
{
    return m_FindField->text();
}

QString DlgFindReplace::replaceText() const
{
    return m_ReplaceField->text();
}

bool DlgFindReplace::matchCase() const
{
    return m_MatchCase->isChecked();
}

void DlgFindReplace::showFor(bool replacing)
{
    show();
    setFocus();
    // Emits toggled only on a change, so showReplaceRow() is skipped when the mode is the same as
    // last time.
    m_ReplaceToggle->setChecked(replacing);
    m_FindField->setFocus();
    m_FindField->selectAll();
    activateWindow();
}

void DlgFindReplace::showReplaceRow(bool shown)
{
    m_ReplaceLabel->setVisible(shown);
    m_ReplaceField->setVisible(shown);
    // The buttons also follow their actions: shown only while both allow.
    m_ReplaceButton->setShowable(shown);
    m_ReplaceAllButton->setShowable(shown);
}

void DlgFindReplace::markChanged()
{
    // Raised before the signal, so a directly connected slot already sees searchChanged() as true.
    m_SearchChanged = true;
    emit searchEdited();
}
