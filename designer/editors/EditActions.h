#pragma once

#include "designereditors_export.h"

#include "CodeSearch.h"

#include <TemplateEntry.h>

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class EditorTabs;
class QAction;
class QMenu;
class QWidget;

// Adds a sub-menu titled `title` holding `actions` to `menu` and records it
// in `subMenus` (when given); the sub-menu.
DESIGNEREDITORS_EXPORT QMenu* addActionSubMenu(
    const QString& title, const QList<QAction*>& actions, QList<QMenu*>* subMenus, QMenu* menu);

// The Edit menu's actions on the current tab: cut, copy and paste of text in
// code editors and of logic fragments in graph editors, delete and select
// all of text, the text search and replacement driven by the Find and
// Replace panel, and the code templates of the Insert sub-menus. The actions
// are made with `window` as parent (and added to it, so that their shortcuts
// work outside the menus); what is current is read from `tabs`, neither of
// which is owned. updateEditActions enables and shows the actions for the
// current tab, its lock and the clipboard; it runs on every clipboard change
// and whenever the owner reports a change of tab or selection.
class DESIGNEREDITORS_EXPORT EditActions : public QObject
{
    Q_OBJECT

public:
    enum Id {
        Cut,
        Copy,
        Paste,
        PasteConnected,
        Delete,
        SelectAll,
        Find,
        Replace,
        FindNext,
        FindPrevious,
        ReplaceOne,
        ReplaceAll,
        IdCount
    };

    EditActions(EditorTabs* tabs, QWidget* window);
    ~EditActions() override;

    QAction* action(Id id) const { return m_Actions[id]; }

    // The panel's side of the search, set by the owner: the terms as the
    // user left them, the clearing of the panel's changed flag once a search
    // started afresh, and showing the panel for finding or replacing.
    std::function<SearchTerms()> searchTerms;
    std::function<void()> searchRestarted;
    std::function<void(bool replacing)> showSearchPanel;

    // One action per template, in order, each inserting its template.
    void setInsertTemplates(const QList<TemplateEntry>& templates);
    const QList<QAction*>& insertTemplateActions() const { return m_InsertTemplateActions; }
    // The sub-menus of the menus that hold the template actions: shown only
    // while they can be used.
    QList<QMenu*>* insertMenus() { return &m_InsertMenus; }
    // A code editor's context menu: an "Insert" sub-menu that is always
    // shown, its entries enabled as those of the Edit menu.
    void addContextInsertMenu(QMenu* menu);

    void updateEditActions();

    // The handlers behind the actions; each acts on the current tab only.
    void cut();
    void copy();
    void paste();
    void deleteSelected();
    void selectAll();
    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();
    void insertTemplate(const TemplateEntry& entry);

    const CodeSearch& search() const { return m_Search; }

signals:
    // A search or replacement ended: a line for the status bar.
    void searchReport(const QString& message);

private:
    QAction* makeAction(
        Id id, const QString& icon, const QString& text, QKeySequence::StandardKey key, void (EditActions::*handler)());
    SearchTerms currentTerms() const;
    void afterSearch(bool found, bool restarted, const SearchTerms& terms);

    EditorTabs* m_Tabs;
    QWidget* m_Window;
    QAction* m_Actions[IdCount] = {};
    QList<QAction*> m_InsertTemplateActions;
    QList<QMenu*> m_InsertMenus;
    CodeSearch m_Search;
};
