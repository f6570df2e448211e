/*
 * Shows reported problems as rows of a list, with buttons that filter by kind, a switch that
 * collapses repeats and a pane for the full text of the clicked row. Each report becomes its own
 * list item, and repeats are merely hidden behind one representative, which the collapse map finds
 * by group and plain text. An item's collapse count carries its role: 0 for a hidden repeat, 1 for
 * a single entry, more for a representative. For a job that runs again, markClear() comes first,
 * the new reports use up marks in add(), and clearMarked() removes what was not reported again.
 */
#include "ProblemLog.h"

#include "ProblemLogItem.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Indexed by kind, like kKindWords and the filter arrays, so the order has to follow the ErrorType
// values.
const char* const kIconPaths[3] = {":/problemlog/error.png", ":/problemlog/warning.png", ":/problemlog/message.png"};
const char* const kKindWords[3] = {QT_TR_NOOP("Errors"), QT_TR_NOOP("Warnings"), QT_TR_NOOP("Messages")};

} // namespace

ProblemLog::ProblemLog(QWidget* parent)
    : QWidget(parent)
    , entryList(nullptr)
    , collapseEnabled(true)
    , collapseButton(nullptr)
    , filterEnabled{true, true, true}
    , filterButtons{nullptr, nullptr, nullptr}
    , filterCounts{0, 0, 0}
    , detailPane(nullptr)
    , detailItem(nullptr)
{
    // The icons live in this library's resources; a static build would need
    // Q_INIT_RESOURCE, a shared one registers them when it is loaded.
    for (int i = 0; i < 3; ++i)
        typeIcons[i] = QIcon(QString::fromLatin1(kIconPaths[i]));

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout();
    layout->addLayout(buttons);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto* clearButton = new QPushButton(tr("Clear"), this);
    connect(clearButton, &QPushButton::clicked, this, [this]() { clear(); });
    buttons->addWidget(clearButton);

    collapseButton = new QPushButton(tr("Collapse"), this);
    collapseButton->setCheckable(true);
    // Matches the initial collapseEnabled and is set before connect(), so no slot runs during
    // construction.
    collapseButton->setChecked(true);
    connect(collapseButton, &QPushButton::toggled, this, &ProblemLog::collapse);
    buttons->addWidget(collapseButton);
    buttons->addStretch();

    // In the order of the kinds, so that button i drives the filter for kind i.
    void (ProblemLog::*const filterSlots[3])(bool)
        = {&ProblemLog::filterError, &ProblemLog::filterWarning, &ProblemLog::filterMessage};
    for (int i = 0; i < 3; ++i) {
        filterButtons[i] = new QPushButton(typeIcons[i], QString(), this);
        filterButtons[i]->setCheckable(true);
        filterButtons[i]->setChecked(true);
        // Needs the button to exist already, since it writes the label onto it.
        updateFilterCount(i);
        connect(filterButtons[i], &QPushButton::toggled, this, filterSlots[i]);
        buttons->addWidget(filterButtons[i]);
    }

    entryList = new QListWidget(splitter);
    entryList->setTextElideMode(Qt::ElideRight);
    // Long texts are cut off with an ellipsis instead of scrolling; the detail pane shows the
    // whole message.
    entryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(entryList, &QListWidget::itemClicked, this, &ProblemLog::listItemClicked);
    connect(entryList, &QListWidget::itemDoubleClicked, this, &ProblemLog::listItemDoubleClicked);
    splitter->addWidget(entryList);

    detailPane = new QTextEdit(splitter);
    detailPane->setReadOnly(true);
    detailPane->setAcceptRichText(true);
    detailPane->hide();
    splitter->addWidget(detailPane);
}

ProblemLog::~ProblemLog() = default;

// The result is used as an index into arrays of three, so an unknown value has to be mapped into
// that range.
int ProblemLog::checkedKind(int type)
{
    if (type >= ErrorTypeError && type <= ErrorTypeMessage)
        return type;
    qWarning() << "ProblemLog: unknown entry kind" << type << "shown as a message";
    return ErrorTypeMessage;
}

// Gives the one-line form used as row text and as part of the collapse key. For example,
// "<b>Disk</b> full<br>retry" becomes "Disk full retry". Messages that differ just in markup
// therefore count as the same.
QString ProblemLog::plainTextOf(const QString& message)
{
    QTextDocument document;
    document.setHtml(message);
    QString text = document.toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

int ProblemLog::kindOf(QListWidgetItem* item)
{
    return checkedKind(item->data(TypeRole).toInt());
}

void ProblemLog::add(ErrorType type, const QString& group, const QString& message)
{
    add(type, group, message, QMap<QString, QVariant>());
}

void ProblemLog::add(
    ErrorType type, const QString& group, const QString& message, const QMap<QString, QVariant>& userData)
{
    // Stored as whole seconds since the epoch, the unit that the overloads with a time argument
    // share.
    add(type, group, static_cast<qint64>(QDateTime::currentDateTime().toTime_t()), message, userData);
}

void ProblemLog::add(ErrorType type, const QString& group, qint64 time, const QString& message)
{
    add(type, group, time, message, QMap<QString, QVariant>());
}

// The other overloads end here. The kind is checked once, and from then on the item carries a
// valid one.
void ProblemLog::add(
    ErrorType type, const QString& group, qint64 time, const QString& message, const QMap<QString, QVariant>& userData)
{
    const QString plain = plainTextOf(message);
    qWarning() << "Add ProblemLog type[" << static_cast<int>(type) << "] group[" << group << "] " << plain;
    const int kind = checkedKind(type);

    // Belongs to no list yet, so every path that does not reach addItem() has to delete it.
    auto* item = new ProblemLogItem(typeIcons[kind], plain);
    item->setData(TypeRole, kind);
    item->setData(TimeRole, time);
    item->setData(GroupRole, group);
    item->setData(MessageRole, message);
    item->setData(PlainTextRole, plain);
    // QMap<QString, QVariant> is the type toMap() returns, so listItemDoubleClicked() gets the
    // data back as it was given.
    item->setData(UserDataRole, QVariant::fromValue(userData));
    item->setData(CollapseCountRole, 1);

    // Reads the group and plain text from the item, so those roles must be set before this call.
    const EntryKey key = getCollapseString(item);
    auto marked = markedKeys.find(key);
    if (marked != markedKeys.end()) {
        // Reported again by the job that is re-running: an entry already
        // shown stays, with its first time. Each shown entry stands for one
        // report; reports beyond them are new entries.
        if (--marked->second <= 0)
            markedKeys.erase(marked);
        delete item;
        return;
    }

    // A third identical report raises the representative's count from 2 to 3, its text becomes
    // "(3x) ..." and the new item is added hidden with count 0.
    bool hidden = !filterEnabled[kind];
    if (collapseEnabled) {
        auto found = collapseItems.constFind(key);
        if (found != collapseItems.constEnd()) {
            ProblemLogItem* representative = found.value();
            representative->setData(CollapseCountRole, representative->data(CollapseCountRole).toInt() + 1);
            updateCollapseText(representative);
            item->setData(CollapseCountRole, 0);
            hidden = true;
        } else {
            collapseItems.insert(key, item);
        }
    }

    entryList->addItem(item);
    // Must follow addItem(): hiding is a property of the row in the list and has no effect on an
    // item without one.
    item->setHidden(hidden);
    // Hidden repeats count too, so three collapsed errors show as 3 on the button.
    ++filterCounts[kind];
    updateFilterCount(kind);
}

// detailItem is a plain pointer, so this has to run before the item it points to is deleted.
void ProblemLog::forgetDetail()
{
    detailItem = nullptr;
    detailPane->hide();
}

// Takes an item out of the bookkeeping before it is deleted or its text changes. It must still be
// in the list and hold its old text, since both the key and the row search depend on that. The
// item's own count and text are left for the caller to deal with.
void ProblemLog::leaveCollapseSet(ProblemLogItem* item)
{
    const EntryKey key = getCollapseString(item);
    const int count = item->data(CollapseCountRole).toInt();
    auto registered = collapseItems.find(key);
    if (registered == collapseItems.end())
        return;
    if (registered.value() == item) {
        collapseItems.erase(registered);
        // It stood for itself alone, so there is no repeat to promote.
        if (count <= 1)
            return;
        // The next repeat stands for the rest now.
        for (int row = entryList->row(item) + 1; row < entryList->count(); ++row) {
            auto* next = static_cast<ProblemLogItem*>(entryList->item(row));
            if (next->data(CollapseCountRole).toInt() != 0 || getCollapseString(next) != key)
                continue;
            // The new representative takes over the count less the one leaving: 3 becomes 2 with
            // the text "(2x) ...", while 2 becomes 1 and the prefix is dropped.
            next->setData(CollapseCountRole, count - 1);
            if (count - 1 > 1)
                updateCollapseText(next);
            else
                next->setText(next->data(PlainTextRole).toString());
            // It was hidden as a repeat, so its visibility now depends on the filter of its own
            // kind.
            next->setHidden(!filterEnabled[kindOf(next)]);
            collapseItems.insert(key, next);
            break;
        }
    } else if (count == 0) {
        // A repeat leaves, so the representative stands for one report fewer; at 1 it shows its
        // plain text again.
        ProblemLogItem* representative = registered.value();
        const int left = representative->data(CollapseCountRole).toInt() - 1;
        representative->setData(CollapseCountRole, left);
        if (left > 1)
            updateCollapseText(representative);
        else
            representative->setText(representative->data(PlainTextRole).toString());
    }
}

// Does not refresh the button labels. Callers do that once after their loop.
void ProblemLog::removeRow(int row)
{
    auto* item = static_cast<ProblemLogItem*>(entryList->item(row));
    if (item == detailItem)
        forgetDetail();
    // Has to come before takeItem(), because the search for a successor starts from the item's
    // row.
    if (collapseEnabled)
        leaveCollapseSet(item);
    --filterCounts[kindOf(item)];
    // takeItem() hands ownership to the caller, so the item must be deleted here.
    delete entryList->takeItem(row);
}

void ProblemLog::clear(const QString& group)
{
    qInfo() << "Clear ProblemLog Group[" << group << "] ";
    // From the last row: repeats go before the entry that stands for them.
    for (int row = entryList->count() - 1; row >= 0; --row) {
        // Going backwards also means that a removal shifts just rows that were already visited.
        if (entryList->item(row)->data(GroupRole).toString() == group)
            removeRow(row);
    }
    // Marks of this group are settled: an entry it reports later is new.
    for (auto it = markedKeys.begin(); it != markedKeys.end();) {
        if (it->first.first == group)
            it = markedKeys.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < 3; ++i)
        updateFilterCount(i);
}

void ProblemLog::clear()
{
    qInfo() << "Clear ProblemLog All Groups";
    // This and the next step drop the pointers to items before the list deletes them.
    forgetDetail();
    collapseItems.clear();
    entryList->clear();
    // Every entry is gone, so no mark can stand for a shown entry any more.
    markedKeys.clear();
    for (int i = 0; i < 3; ++i) {
        filterCounts[i] = 0;
        updateFilterCount(i);
    }
}

// Remembers how many entries of the group are shown under each key, without removing one. Marks of
// other groups are kept, so several groups can be re-run at the same time.
void ProblemLog::markClear(const QString& group)
{
    // Old marks of the group go first; otherwise a second call would count the same entries again
    // and turn 2 marks into 4.
    for (auto it = markedKeys.begin(); it != markedKeys.end();) {
        if (it->first.first == group)
            it = markedKeys.erase(it);
        else
            ++it;
    }
    for (int row = 0; row < entryList->count(); ++row) {
        QListWidgetItem* item = entryList->item(row);
        // Hidden repeats are counted one by one, so a row reading "(3x) ..." gives its key 3
        // marks.
        if (item->data(GroupRole).toString() == group)
            ++markedKeys[getCollapseString(item)];
    }
}

// Example: a key had 3 marks and was reported once more, which leaves 2. The last two rows with
// that key are removed and the first one stays. add() makes a new row only when its key has no
// mark left.
void ProblemLog::clearMarked()
{
    // Each key keeps as many entries as the re-run reported again; the
    // others go, the latest first, so the entry that stands for its repeats
    // goes only with the last of them.
    for (int row = entryList->count() - 1; row >= 0 && !markedKeys.empty(); --row) {
        // The key is looked up before removeRow(), which deletes the item it is read from.
        auto marked = markedKeys.find(getCollapseString(entryList->item(row)));
        if (marked == markedKeys.end())
            continue;
        removeRow(row);
        if (--marked->second <= 0)
            markedKeys.erase(marked);
    }
    // The marks are used up: a key left marked would swallow the next report
    // of a fault that comes back, and the log would show nothing.
    markedKeys.clear();
    for (int i = 0; i < 3; ++i)
        updateFilterCount(i);
}

// Rewrites the first entry of the group in place, so a running job can change its line instead of
// adding more. Kind, time and user data stay as they were. With no entry in the group, the text is
// added as a message.
void ProblemLog::update(const QString& group, const QString& message)
{
    ProblemLogItem* item = nullptr;
    for (int row = 0; row < entryList->count() && !item; ++row) {
        QListWidgetItem* candidate = entryList->item(row);
        if (candidate->data(GroupRole).toString() == group)
            item = static_cast<ProblemLogItem*>(candidate);
    }
    if (!item) {
        add(ErrorTypeMessage, group, message);
        return;
    }

    const QString plain = plainTextOf(message);
    // Without collapsing, the map is empty and every count is 1, so the texts are all there is to
    // change.
    if (!collapseEnabled) {
        item->setData(MessageRole, message);
        item->setData(PlainTextRole, plain);
        item->setText(plain);
        return;
    }

    // The text is part of the collapse key: take the entry out of its old
    // collapse set before it changes.
    leaveCollapseSet(item);

    item->setData(MessageRole, message);
    item->setData(PlainTextRole, plain);
    item->setText(plain);
    // Computed after the new plain text is stored, as the key is read from the item.
    const EntryKey newKey = getCollapseString(item);
    auto found = collapseItems.constFind(newKey);
    // Another entry already has the new text, so this one becomes its repeat and disappears from
    // view.
    if (found != collapseItems.constEnd()) {
        ProblemLogItem* representative = found.value();
        representative->setData(CollapseCountRole, representative->data(CollapseCountRole).toInt() + 1);
        updateCollapseText(representative);
        item->setData(CollapseCountRole, 0);
        item->setHidden(true);
        if (item == detailItem)
            forgetDetail();
    } else {
        collapseItems.insert(newKey, item);
        item->setData(CollapseCountRole, 1);
        // It may have been a hidden repeat until now, so its visibility is set afresh from the
        // filter.
        item->setHidden(!filterEnabled[kindOf(item)]);
    }
}

void ProblemLog::collapse(bool on)
{
    if (on == collapseEnabled)
        return;
    collapseEnabled = on;
    // Emits toggled() if the button differs, which calls this slot again. The flag is already
    // updated, so that nested call returns at once.
    collapseButton->setChecked(on);

    if (on) {
        // Counts are all 1 here, as switching off resets them. Going from the top makes the first
        // entry of each key the representative.
        for (int row = 0; row < entryList->count(); ++row) {
            auto* item = static_cast<ProblemLogItem*>(entryList->item(row));
            const EntryKey key = getCollapseString(item);
            auto found = collapseItems.constFind(key);
            if (found != collapseItems.constEnd()) {
                ProblemLogItem* representative = found.value();
                representative->setData(CollapseCountRole, representative->data(CollapseCountRole).toInt() + 1);
                updateCollapseText(representative);
                item->setData(CollapseCountRole, 0);
                item->setHidden(true);
                if (item == detailItem)
                    forgetDetail();
            } else {
                collapseItems.insert(key, item);
            }
        }
        return;
    }

    // The map stays empty while collapsing is off, which is why add(), removeRow() and update()
    // test the flag before using it.
    collapseItems.clear();
    for (int row = 0; row < entryList->count(); ++row) {
        QListWidgetItem* item = entryList->item(row);
        const int count = item->data(CollapseCountRole).toInt();
        // The count is read once before the changes below, as it tells which of them the row
        // needs: a representative loses its prefix, a repeat becomes visible again, and both go
        // back to 1.
        if (count > 1)
            item->setText(item->data(PlainTextRole).toString());
        if (count == 0)
            item->setHidden(!filterEnabled[kindOf(item)]);
        if (count != 1)
            item->setData(CollapseCountRole, 1);
    }
}

void ProblemLog::filter(ErrorType type, bool on)
{
    const int kind = checkedKind(type);
    if (filterEnabled[kind] == on)
        return;
    // Stored before setChecked(), whose signal leads back here and must find nothing left to do.
    filterEnabled[kind] = on;
    filterButtons[kind]->setChecked(on);
    for (int row = 0; row < entryList->count(); ++row) {
        QListWidgetItem* item = entryList->item(row);
        if (kindOf(item) != kind)
            continue;
        // A repeat with count 0 stays hidden even when its kind is switched on; its representative
        // speaks for it.
        const bool hidden = !(item->data(CollapseCountRole).toInt() != 0 && on);
        item->setHidden(hidden);
        if (hidden && item == detailItem)
            forgetDetail();
    }
}

// toggled() carries no kind, so each button gets a slot of its own that supplies it.
void ProblemLog::filterError(bool on)
{
    filter(ErrorTypeError, on);
}

void ProblemLog::filterWarning(bool on)
{
    filter(ErrorTypeWarning, on);
}

void ProblemLog::filterMessage(bool on)
{
    filter(ErrorTypeMessage, on);
}

void ProblemLog::listItemClicked(QListWidgetItem* item)
{
    if (item == detailItem)
        return;
    // A click can also deselect the row, and then the pane closes. The stored message is used
    // instead of the row text, so its formatting is kept.
    if (item && item->listWidget() && item->isSelected()) {
        detailPane->setHtml(item->data(MessageRole).toString());
        detailPane->show();
        detailItem = static_cast<ProblemLogItem*>(item);
    } else {
        forgetDetail();
    }
}

// Leaves the reaction to whoever receives the signal; the log itself does not interpret the user
// data.
void ProblemLog::listItemDoubleClicked(QListWidgetItem* item)
{
    emit request(item->data(GroupRole).toString(), item->data(UserDataRole).toMap());
}

// The kind is not part of the key, so an error and a warning with the same group and text collapse
// together.
ProblemLog::EntryKey ProblemLog::getCollapseString(QListWidgetItem* item)
{
    return EntryKey(item->data(GroupRole).toString(), item->data(PlainTextRole).toString());
}

// Built from the stored plain text and not from the current row text, otherwise prefixes would
// pile up with each repeat.
void ProblemLog::updateCollapseText(QListWidgetItem* item)
{
    item->setText(QStringLiteral("(") + QString::number(item->data(CollapseCountRole).toInt()) + QStringLiteral("x) ")
        + item->data(PlainTextRole).toString());
}

// Takes a checked kind as its index. With 3 errors the label reads " 3 Errors", the word being
// translated on each call.
void ProblemLog::updateFilterCount(int type)
{
    filterButtons[type]->setText(
        QStringLiteral(" ") + QString::number(filterCounts[type]) + QStringLiteral(" ") + tr(kKindWords[type]));
}
