/*
 * Routes each edit command to whatever the current tab holds: a code editor if there is one,
 * otherwise the graph of a logic document. The constructor makes the actions disabled, and
 * updateEditActions later sets their state from the tab, the document's lock, the selection and
 * the clipboard. Handlers look the tab up again when triggered, so they keep no editor pointer
 * between calls. Searches take their terms from the owner's callbacks, run through one shared
 * CodeSearch that remembers editor and direction, and end in a status message.
 */
#include "EditActions.h"

#include "CodeTemplates.h"
#include "EditorTabs.h"
#include "SourceEditor.h"

#include <BaseObject.h>
#include <LogicCommands.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <ProjectFile.h>
#include <WidgetLayoutDesigner.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

// The parent menu owns the new sub-menu, but the actions keep their own parent. The same action
// can therefore sit in several menus and change state in all of them at once.
QMenu* addActionSubMenu(const QString& title, const QList<QAction*>& actions, QList<QMenu*>* subMenus, QMenu* menu)
{
    QMenu* subMenu = menu->addMenu(title);
    for (QAction* action : actions)
        subMenu->addAction(action);
    if (subMenus)
        subMenus->append(subMenu);
    return subMenu;
}

// The window is also the QObject parent, so this object is destroyed with it. `tabs` is used
// without a null check and must stay valid while actions can fire.
EditActions::EditActions(EditorTabs* tabs, QWidget* window)
    : QObject(window)
    , m_Tabs(tabs)
    , m_Window(window)
{
    // Stands for "no shortcut" in the calls below.
    const auto none = QKeySequence::UnknownKey;
    makeAction(Cut, QStringLiteral("scissors-blue"), tr("Cut"), QKeySequence::Cut, &EditActions::cut);
    makeAction(Copy, QStringLiteral("document-copy"), tr("Copy"), QKeySequence::Copy, &EditActions::copy);
    makeAction(Paste, QStringLiteral("clipboard-paste"), tr("Paste"), QKeySequence::Paste, &EditActions::paste);
    // Paste Connected has no behaviour of its own yet: it exists, follows
    // Paste's enabling and stays hidden.
    makeAction(PasteConnected, QStringLiteral("clipboard-block"), tr("Paste Connected"), none, nullptr);
    makeAction(
        Delete, QStringLiteral("cross-script"), tr("Delete"), QKeySequence::Delete, &EditActions::deleteSelected);
    makeAction(
        SelectAll, QStringLiteral("selection"), tr("Select All"), QKeySequence::SelectAll, &EditActions::selectAll);
    // Find and Replace pass no handler because they open the panel instead of acting on an editor;
    // they are connected further down, once makeAction has filled their slots.
    makeAction(Find, QStringLiteral("magnifier"), tr("Find"), QKeySequence::Find, nullptr);
    makeAction(Replace, QStringLiteral("edit-replace"), tr("Replace"), QKeySequence::Replace, nullptr);
    makeAction(FindNext, QString(), tr("Find Next"), QKeySequence::FindNext, &EditActions::findNext);
    makeAction(FindPrevious, QString(), tr("Find Previous"), QKeySequence::FindPrevious, &EditActions::findPrevious);
    makeAction(ReplaceOne, QString(), tr("Replace"), none, &EditActions::replaceOne);
    makeAction(ReplaceAll, QString(), tr("Replace All"), none, &EditActions::replaceAll);
    // The callback is tested when the action fires, not here, because the owner can only set it
    // after construction.
    connect(m_Actions[Find], &QAction::triggered, this, [this] {
        if (showSearchPanel)
            showSearchPanel(false);
    });
    connect(m_Actions[Replace], &QAction::triggered, this, [this] {
        if (showSearchPanel)
            showSearchPanel(true);
    });

    // Changes to the mouse selection on X11 arrive through the same signal; they do not affect
    // Paste and are ignored.
    connect(QApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            updateEditActions();
    });
}

EditActions::~EditActions() = default;

// Creates one action and stores it under its id. An icon name such as "magnifier" becomes
// ":/icons/magnifier.png", and an empty name gives an action without an icon.
QAction* EditActions::makeAction(
    Id id, const QString& icon, const QString& text, QKeySequence::StandardKey key, void (EditActions::*handler)())
{
    auto* action = icon.isEmpty() ? new QAction(text, m_Window)
                                  : new QAction(QIcon(QStringLiteral(":/icons/%1.png").arg(icon)), text, m_Window);
    if (key != QKeySequence::UnknownKey)
        action->setShortcut(key);
    // Some desktops bind no key to Replace; the common one is offered then.
    if (key == QKeySequence::Replace && QKeySequence::keyBindings(key).isEmpty())
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Nothing can be triggered until the first updateEditActions has looked at the current tab.
    action->setEnabled(false);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    m_Actions[id] = action;
    return action;
}

void EditActions::setInsertTemplates(const QList<TemplateEntry>& templates)
{
    // Deleting an action also removes it from the menus that show it. Menus filled from the old
    // list have to be filled again, and pointers taken from that list are no longer valid.
    qDeleteAll(m_InsertTemplateActions);
    m_InsertTemplateActions.clear();
    for (const TemplateEntry& entry : templates) {
        auto* action = new QAction(entry.DisplayName, m_Window);
        action->setData(entry.Name);
        action->setEnabled(false);
        // The entry is captured by value, since the caller's list may be gone when the action
        // fires. The action starts disabled until the next updateEditActions.
        connect(action, &QAction::triggered, this, [this, entry] { insertTemplate(entry); });
        m_InsertTemplateActions << action;
    }
}

void EditActions::addContextInsertMenu(QMenu* menu)
{
    if (!menu || m_InsertTemplateActions.isEmpty())
        return;
    // The sub-menu is not recorded in m_InsertMenus: a context menu may be short-lived, and
    // updateEditActions would later follow a dangling pointer to it.
    addActionSubMenu(tr("Insert"), m_InsertTemplateActions, nullptr, menu);
}

// Works out a few facts about the tab first and derives each action's state from them. With no tab
// open the document and editors are null, which leaves editing disabled. In a locked file with
// text selected, Copy and Find are enabled while Cut and Replace are not.
void EditActions::updateEditActions()
{
    const QSharedPointer<BaseObject> document = m_Tabs->currentObject();
    SourceEditor* code = m_Tabs->currentCodeEditor();
    const bool logic = !document.dynamicCast<LogicDocument>().isNull();
    // The graph is asked for only when the document is a logic document, so a selection elsewhere
    // cannot count as one.
    LogicEditor* graph = logic ? m_Tabs->currentLogicEditor() : nullptr;
    const bool hasSelection = (code && code->hasSelectedText()) || (graph && graph->hasSelectedNodes());
    const bool hasEditor = logic || code;
    const bool editable = document && !document->isLocked() && hasEditor;
    const QMimeData* clip = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    bool canPaste = false;
    if (clip) {
        // The logic format is tested first and decides alone: a copied fragment that also carries
        // text still cannot be pasted into a code editor. Plain text, in turn, needs a code
        // editor.
        if (clip->hasFormat(LogicDocument::clipboardFormat()))
            canPaste = logic;
        else
            canPaste = clip->hasText() && code;
    }
    const bool editableCode = code && editable;

    m_Actions[Cut]->setEnabled(editable && hasSelection);
    m_Actions[Copy]->setEnabled(hasSelection);
    m_Actions[Paste]->setEnabled(editable && canPaste);
    m_Actions[PasteConnected]->setEnabled(editable && canPaste);
    m_Actions[PasteConnected]->setVisible(false);
    m_Actions[Delete]->setEnabled(editable && hasSelection);
    // Delete and Select All have handlers for text only, so they are hidden on tabs without a code
    // editor.
    m_Actions[Delete]->setVisible(code);
    m_Actions[SelectAll]->setEnabled(hasEditor);
    m_Actions[SelectAll]->setVisible(code);
    m_Actions[Find]->setEnabled(code);
    m_Actions[Replace]->setEnabled(editableCode);
    m_Actions[FindNext]->setEnabled(code);
    m_Actions[FindPrevious]->setEnabled(code);
    m_Actions[ReplaceOne]->setEnabled(editableCode && hasSelection);
    m_Actions[ReplaceAll]->setEnabled(editableCode);
    // A sub-menu is shown or hidden through its menu action, which is its entry in the parent
    // menu.
    for (QMenu* menu : m_InsertMenus)
        menu->menuAction()->setVisible(editableCode && !m_InsertTemplateActions.isEmpty());
    for (QAction* action : m_InsertTemplateActions)
        action->setEnabled(editableCode);
}

void EditActions::cut()
{
    if (SourceEditor* code = m_Tabs->currentCodeEditor()) {
        code->cut();
        return;
    }
    const QSharedPointer<LogicDocument> document = m_Tabs->currentObject().dynamicCast<LogicDocument>();
    LogicEditor* graph = document ? m_Tabs->currentLogicEditor() : nullptr;
    // The lock is checked here as well as in updateEditActions, because cut can be called directly
    // and not just through its action.
    if (graph && !document->isLocked())
        LogicCommands::cutLogic(document, graph->getSelectedNodes());
}

void EditActions::copy()
{
    if (SourceEditor* code = m_Tabs->currentCodeEditor()) {
        code->copy();
        return;
    }
    const QSharedPointer<LogicDocument> document = m_Tabs->currentObject().dynamicCast<LogicDocument>();
    // Copying changes nothing in the document, so no lock is checked. The last argument is true
    // while the graph does not have the keyboard focus.
    if (LogicEditor* graph = document ? m_Tabs->currentLogicEditor() : nullptr)
        LogicCommands::copyLogic(document, graph->getSelectedNodes(), !graph->hasFocus());
}

void EditActions::paste()
{
    if (SourceEditor* code = m_Tabs->currentCodeEditor()) {
        code->paste();
        return;
    }
    const QSharedPointer<LogicDocument> document = m_Tabs->currentObject().dynamicCast<LogicDocument>();
    if (!document || document->isLocked())
        return;
    // Pasting needs only the document. Without an open graph editor the objects are still added,
    // and just the placing below is skipped.
    const QSet<QSharedPointer<BaseObject>> pasted = LogicCommands::pasteLogic(document);
    LogicEditor* graph = m_Tabs->currentLogicEditor();
    if (!pasted.isEmpty() && graph) {
        // The copies come where their originals are: beside them instead,
        // on the screen and in its logic.
        QWidget* page = m_Tabs->editorPage(document);
        // A page without a layout designer, or no page at all, gives null here, and then only the
        // graph is arranged.
        if (auto* canvas = page ? page->findChild<WidgetLayoutDesigner*>() : nullptr)
            canvas->placeBesideOriginals(pasted.values());
        graph->placeApart(pasted.values());
        graph->syncSelectedWidgets(pasted.values());
    }
}

void EditActions::deleteSelected()
{
    if (SourceEditor* code = m_Tabs->currentCodeEditor())
        code->removeSelectedText();
}

void EditActions::selectAll()
{
    if (SourceEditor* code = m_Tabs->currentCodeEditor())
        code->selectAll(true);
}

SearchTerms EditActions::currentTerms() const
{
    // Without a callback the terms are empty: CodeSearch then finds nothing and afterSearch
    // reports an empty line.
    return searchTerms ? searchTerms() : SearchTerms();
}

// Tells the owner about a fresh start so that the changed flag is cleared; otherwise the next
// search would start over again. An empty report clears the status line, both after a match and
// when there was nothing to look for.
void EditActions::afterSearch(bool found, bool restarted, const SearchTerms& terms)
{
    if (restarted && searchRestarted)
        searchRestarted();
    emit searchReport(found || terms.find.isEmpty() ? QString() : tr("\"%1\" was not found").arg(terms.find));
}

// After the user edits the terms, the first call searches from the top of the text and reports a
// restart. With the flag cleared, the next call goes on from the match shown.
void EditActions::findNext()
{
    SourceEditor* code = m_Tabs->currentCodeEditor();
    if (!code)
        return;
    const SearchTerms terms = currentTerms();
    bool restarted = false;
    const bool found = m_Search.findNext(code, terms, &restarted);
    afterSearch(found, restarted, terms);
}

// Shares m_Search with findNext, so a change of direction is noticed. A fresh backward search
// starts at the cursor instead of the top.
void EditActions::findPrevious()
{
    SourceEditor* code = m_Tabs->currentCodeEditor();
    if (!code)
        return;
    const SearchTerms terms = currentTerms();
    bool restarted = false;
    const bool found = m_Search.findPrevious(code, terms, &restarted);
    afterSearch(found, restarted, terms);
}

// With changed terms the first call only finds a match, because the selected text may not belong
// to the new search. The second call replaces it and moves to the next one.
void EditActions::replaceOne()
{
    SourceEditor* code = m_Tabs->currentCodeEditor();
    if (!code)
        return;
    const SearchTerms terms = currentTerms();
    bool restarted = false;
    const bool found = m_Search.replaceOne(code, terms, &restarted);
    afterSearch(found, restarted, terms);
}

void EditActions::replaceAll()
{
    SourceEditor* code = m_Tabs->currentCodeEditor();
    if (!code)
        return;
    const SearchTerms terms = currentTerms();
    // Does not touch m_Search, so no restart is reported and the panel's changed flag stays as it
    // is. A count of 0 is reported too.
    const int count = CodeSearch::replaceAll(code, terms);
    emit searchReport(tr("%n occurrence(s) replaced", nullptr, count));
}

void EditActions::insertTemplate(const TemplateEntry& entry)
{
    SourceEditor* code = m_Tabs->currentCodeEditor();
    const QSharedPointer<ProjectFile> file = m_Tabs->currentTabFile();
    // The file is needed for its base name, which replaces "$(BaseName)" in the template.
    if (!code || !file)
        return;
    CodeTemplates::insert(m_Window, code, entry, file->getBaseName());
}
