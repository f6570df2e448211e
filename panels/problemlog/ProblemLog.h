#pragma once

#include "ErrorType.h"
#include "problemlog_export.h"

#include <QIcon>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>

class ProblemLogItem;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

// The panel that lists the errors, warnings and messages of every component.
// Each entry belongs to a group chosen by its reporter, so a group can be
// cleared at once; messages are HTML, shown as one line of plain text in the
// list and in full in a detail pane under it. Repeats (same group and text)
// can be collapsed into one line with a count, and each kind can be hidden by
// its filter button, which also counts the entries of that kind.
class PROBLEMLOG_EXPORT ProblemLog : public QWidget
{
    Q_OBJECT

public:
    enum Role {
        TypeRole = Qt::UserRole, // int: the ErrorType
        TimeRole, // qint64: seconds since 1970 (UTC)
        GroupRole, // QString
        MessageRole, // QString: the message as given (HTML)
        PlainTextRole, // QString: the message on one line
        UserDataRole, // QMap<QString, QVariant>
        CollapseCountRole, // int: 1, the repeats it stands for, or 0 when collapsed away
    };

    explicit ProblemLog(QWidget* parent = nullptr);
    ~ProblemLog() override;

    void add(ErrorType type, const QString& group, const QString& message);
    void add(ErrorType type, const QString& group, const QString& message, const QMap<QString, QVariant>& userData);
    void add(ErrorType type, const QString& group, qint64 time, const QString& message);
    void add(ErrorType type, const QString& group, qint64 time, const QString& message,
        const QMap<QString, QVariant>& userData);
    void clear(const QString& group);
    // Remembers the entries of the group now shown; a re-run that reports one
    // of them again keeps it in place, and clearMarked removes the others.
    void markClear(const QString& group);
    void clearMarked();
    void update(const QString& group, const QString& message);
    void filter(ErrorType type, bool on);

signals:
    void request(const QString& group, const QMap<QString, QVariant>& userData);

public slots:
    void clear();
    void collapse(bool on);
    void filterError(bool on);
    void filterWarning(bool on);
    void filterMessage(bool on);

private slots:
    void listItemClicked(QListWidgetItem* item);
    void listItemDoubleClicked(QListWidgetItem* item);

private:
    // Entries with equal keys (group, plain text) are repeats of each other.
    // The two stay apart: a group name may itself hold " / ".
    using EntryKey = QPair<QString, QString>;

    static EntryKey getCollapseString(QListWidgetItem* item);
    static void updateCollapseText(QListWidgetItem* item);
    static QString plainTextOf(const QString& message);
    static int kindOf(QListWidgetItem* item);
    void updateFilterCount(int type);
    // Deletes the entry at `row` as the clear operations do.
    void removeRow(int row);
    // Takes an entry out of its collapse set: a representative hands the
    // rest of its repeats to the next one, a collapsed repeat lowers its
    // representative's count.
    void leaveCollapseSet(ProblemLogItem* item);
    void forgetDetail();
    // A kind the tables can index; anything else is shown as a message.
    static int checkedKind(int type);

    QListWidget* entryList;
    QMap<EntryKey, ProblemLogItem*> collapseItems;
    bool collapseEnabled;
    QPushButton* collapseButton;
    bool filterEnabled[3];
    QPushButton* filterButtons[3];
    int filterCounts[3];
    QTextEdit* detailPane;
    ProblemLogItem* detailItem;
    // For each key marked by markClear: how many of its entries the re-run
    // has not reported again yet.
    std::map<EntryKey, int> markedKeys;
    QIcon typeIcons[3];
};
