#pragma once

#include "designerbrowser_export.h"

#include <QDockWidget>

class ActionButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Find and Replace panel: a floating dock with the Find and Replace
// texts, "Match case" and four buttons standing for the editor's Find Next,
// Find Previous, Replace and Replace All actions. The panel only collects
// what to search for and triggers those actions; whoever owns the actions
// drives the editor, reading the texts and the search-changed flag here.
class DESIGNERBROWSER_EXPORT DlgFindReplace : public QDockWidget
{
    Q_OBJECT

public:
    // The actions stay the caller's; they must outlive the panel.
    DlgFindReplace(
        QAction* findNext, QAction* findPrevious, QAction* replace, QAction* replaceAll, QWidget* parent = nullptr);
    ~DlgFindReplace() override;

    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;

    // Set when the user edits the Find text or toggles "Match case": the
    // next search must start afresh. The searches clear it when they do.
    bool searchChanged() const { return m_SearchChanged; }
    void clearSearchChanged() { m_SearchChanged = false; }

    // Shows the panel for finding (replace row hidden) or for replacing,
    // with the Find text selected and focused.
    void showFor(bool replacing);

    QPushButton* replaceToggle() const { return m_ReplaceToggle; }
    QLineEdit* findField() const { return m_FindField; }
    QLineEdit* replaceField() const { return m_ReplaceField; }
    QCheckBox* matchCaseBox() const { return m_MatchCase; }
    QLabel* replaceLabel() const { return m_ReplaceLabel; }
    ActionButton* findNextButton() const { return m_FindNextButton; }
    ActionButton* findPreviousButton() const { return m_FindPreviousButton; }
    ActionButton* replaceButton() const { return m_ReplaceButton; }
    ActionButton* replaceAllButton() const { return m_ReplaceAllButton; }

signals:
    // The search-changed flag was set by the user.
    void searchEdited();

private:
    void showReplaceRow(bool shown);
    void markChanged();

    QPushButton* m_ReplaceToggle;
    QLineEdit* m_FindField;
    QLineEdit* m_ReplaceField;
    QCheckBox* m_MatchCase;
    QLabel* m_ReplaceLabel;
    ActionButton* m_FindNextButton;
    ActionButton* m_FindPreviousButton;
    ActionButton* m_ReplaceButton;
    ActionButton* m_ReplaceAllButton;
    bool m_SearchChanged = false;
};
