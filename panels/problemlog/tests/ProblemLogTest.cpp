/*
 * Drives a ProblemLog through its public calls and its child widgets, then checks what the list,
 * the buttons and the detail pane show. The fixture builds a new panel for each test and finds the
 * inner widgets by type, since the panel keeps them private. Most checks turn the list into Row
 * values and compare the whole list at once, so a wrong order, a stray row or a bad count fails
 * alike. The entry times are small fixed numbers, which lets a test tell a kept entry from one
 * added later.
 */
#include "ProblemLog.h"
#include "ProblemLogItem.h"

#include "HeadlessRules.h"
#include "ViewEvents.h"

#include <QDateTime>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// What a row shows: its text, whether it is hidden and its collapse count.
struct Row
{
    QString text;
    bool hidden;
    // Tells the two reasons for being hidden apart: a collapsed repeat has 0, while a row hidden
    // only by its filter keeps its count.
    int count;
    // EXPECT_EQ on two QList<Row> values compares them element by element with this operator.
    bool operator==(const Row& other) const
    {
        return text == other.text && hidden == other.hidden && count == other.count;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// the overload for QString is global for the same reason.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{\"" << row.text.toStdString() << "\", " << (row.hidden ? "hidden" : "shown") << ", " << row.count << "}";
}

class ProblemLogTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests use list and detail
    // without checking them for null.
    void SetUp() override
    {
        HeadlessRules::apply();
        log = std::make_unique<ProblemLog>();
        log->resize(500, 300);
        // findChild searches by type through all levels of children, so the test depends on the
        // panel's widget types and not on object names.
        list = log->findChild<QListWidget*>();
        detail = log->findChild<QTextEdit*>();
        ASSERT_TRUE(list && detail);
    }

    // Includes hidden rows, so the indexes match those of list->item() and an entry that was
    // hidden instead of deleted still shows up.
    QList<Row> rows() const
    {
        QList<Row> result;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            result << Row{item->text(), item->isHidden(), item->data(ProblemLog::CollapseCountRole).toInt()};
        }
        return result;
    }

    // kind is the number of the ErrorType, 0 to 2. Kind 1, the warnings, reads the button at 2 + 1
    // = 3, so the order in which the panel's buttons are found matters here.
    QString button(int kind) const
    {
        const QList<QPushButton*> buttons = log->findChildren<QPushButton*>();
        // Clear, Collapse, then the three filters.
        return buttons.at(2 + kind)->text();
    }

    QPushButton* collapseButton() const { return log->findChildren<QPushButton*>().at(1); }

    // A real click on the row's middle.
    void click(int row)
    {
        // The rectangle is in viewport coordinates and is empty for a hidden row, so the row has
        // to be showing for the click to reach it.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        ViewEvents::press(list, at, Qt::LeftButton);
        ViewEvents::release(list, at, Qt::LeftButton);
    }

    std::unique_ptr<ProblemLog> log;
    // Both widgets belong to the panel, so these pointers are good only as long as log holds it.
    QListWidget* list = nullptr;
    QTextEdit* detail = nullptr;
};

// Covers block tags that become a space, an entity that is decoded, and line breaks inside
// preformatted text, where \r\n gives one space and not two.
TEST_F(ProblemLogTest, MessagesAreShownAsOneLineOfPlainText)
{
    const struct
    {
        const char* html;
        const char* shown;
    } cases[] = {
        {"<p>First</p><p>Second</p>", "First Second"},
        {"<h1>Unable to open file</h1><p><b>Path: </b>/tmp/a.kro</p>", "Unable to open file Path: /tmp/a.kro"},
        {"plain &amp; simple", "plain & simple"},
        {"<pre>one\ntwo\r\nthree</pre>", "one two three"},
    };
    // Serves both as the group number and as the list index, which works because new entries go to
    // the end of the list.
    int row = 0;
    for (const auto& c : cases) {
        log->add(ErrorTypeError, QStringLiteral("g%1").arg(row), 100, QString::fromUtf8(c.html));
        QListWidgetItem* item = list->item(row++);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.shown)) << c.html;
        EXPECT_EQ(item->data(ProblemLog::PlainTextRole).toString(), QString::fromUtf8(c.shown));
        // The HTML has to survive unchanged beside the plain text, as the detail pane shows the
        // message in full.
        EXPECT_EQ(item->data(ProblemLog::MessageRole).toString(), QString::fromUtf8(c.html));
    }
}

TEST_F(ProblemLogTest, EntriesCarryTheirRoles)
{
    QMap<QString, QVariant> user{{QStringLiteral("file"), QStringLiteral("a.c")}, {QStringLiteral("line"), 4}};
    log->add(ErrorTypeWarning, QStringLiteral("MetaParser::a.h"), 1234, QStringLiteral("<b>odd</b>"), user);
    QListWidgetItem* item = list->item(0);
    // The stored number is also the index of the kind's filter button, which is why button(1)
    // below counts this entry.
    EXPECT_EQ(item->data(ProblemLog::TypeRole).toInt(), 1);
    EXPECT_EQ(item->data(ProblemLog::TimeRole).toLongLong(), 1234);
    EXPECT_EQ(item->data(ProblemLog::GroupRole).toString(), QStringLiteral("MetaParser::a.h"));
    EXPECT_EQ(item->data(ProblemLog::UserDataRole).toMap(), user);
    EXPECT_EQ(item->data(ProblemLog::CollapseCountRole).toInt(), 1);
    EXPECT_EQ(button(1), QStringLiteral(" 1 Warnings"));
    EXPECT_EQ(button(0), QStringLiteral(" 0 Errors"));

    // Entries added without a time get the current one.
    const qint64 before = QDateTime::currentDateTime().toTime_t();
    // The clock was read before this call and counts whole seconds, so the entry's time may equal
    // that reading or be later, but not earlier.
    log->add(ErrorTypeMessage, QStringLiteral("g"), QStringLiteral("now"));
    EXPECT_GE(list->item(1)->data(ProblemLog::TimeRole).toLongLong(), before);
}

TEST_F(ProblemLogTest, RepeatsCollapseIntoOneLineWithACount)
{
    // The times differ on purpose: repeats are matched by group and text alone. The fourth entry
    // has the same text in another group and so stays on a line of its own.
    for (int i = 0; i < 3; ++i)
        log->add(ErrorTypeError, QStringLiteral("g"), 100 + i, QStringLiteral("<p>Broken</p>"));
    log->add(ErrorTypeError, QStringLiteral("other"), 200, QStringLiteral("<p>Broken</p>"));
    EXPECT_EQ(rows(),
        (QList<Row>{{"(3x) Broken", false, 3}, {"Broken", true, 0}, {"Broken", true, 0}, {"Broken", false, 1}}));
    // The button counts entries and not visible lines: two lines are showing, but the counts 3 + 0
    // + 0 + 1 give 4.
    EXPECT_EQ(button(0), QStringLiteral(" 4 Errors"));

    // The call has to uncheck the button as well, so that the button and the list agree whichever
    // of them was used.
    log->collapse(false);
    EXPECT_FALSE(collapseButton()->isChecked());
    EXPECT_EQ(
        rows(), (QList<Row>{{"Broken", false, 1}, {"Broken", false, 1}, {"Broken", false, 1}, {"Broken", false, 1}}));

    // setChecked emits toggled but not clicked, so this passes only if the panel reacts to the
    // change of state itself.
    collapseButton()->setChecked(true);
    EXPECT_EQ(rows(),
        (QList<Row>{{"(3x) Broken", false, 3}, {"Broken", true, 0}, {"Broken", true, 0}, {"Broken", false, 1}}));
}

// A row can be hidden by its filter, by collapsing or by both, and switching one off must not undo
// the other.
TEST_F(ProblemLogTest, FiltersHideAKindAndKeepCollapsedRepeatsHidden)
{
    log->add(ErrorTypeError, QStringLiteral("g"), 1, QStringLiteral("e"));
    log->add(ErrorTypeWarning, QStringLiteral("g"), 2, QStringLiteral("w"));
    log->add(ErrorTypeWarning, QStringLiteral("g"), 3, QStringLiteral("w"));
    log->add(ErrorTypeMessage, QStringLiteral("g"), 4, QStringLiteral("m"));

    log->filterWarning(false);
    // The line standing for both warnings is hidden but keeps its count of 2 and its prefix, ready
    // for when the filter is switched on again.
    EXPECT_EQ(rows(), (QList<Row>{{"e", false, 1}, {"(2x) w", true, 2}, {"w", true, 0}, {"m", false, 1}}));
    EXPECT_FALSE(log->findChildren<QPushButton*>().at(3)->isChecked());
    // Hiding a kind does not change its total, so the user can still see that two warnings exist.
    EXPECT_EQ(button(1), QStringLiteral(" 2 Warnings"));

    // A new entry of a hidden kind comes hidden.
    log->add(ErrorTypeWarning, QStringLiteral("g"), 5, QStringLiteral("w2"));
    EXPECT_TRUE(list->item(4)->isHidden());

    // Brings back the rows with a count of 1 or more; the second "w" has count 0 and stays hidden
    // behind the first.
    log->filter(ErrorTypeWarning, true);
    EXPECT_EQ(
        rows(), (QList<Row>{{"e", false, 1}, {"(2x) w", false, 2}, {"w", true, 0}, {"m", false, 1}, {"w2", false, 1}}));
}

TEST_F(ProblemLogTest, ARerunKeepsWhatItReportsAgainAndDropsTheRest)
{
    log->add(ErrorTypeError, QStringLiteral("build"), 10, QStringLiteral("stays"));
    log->add(ErrorTypeError, QStringLiteral("build"), 11, QStringLiteral("fixed"));
    log->add(ErrorTypeWarning, QStringLiteral("other"), 12, QStringLiteral("untouched"));

    // Marks "stays" and "fixed" but deletes nothing yet. The first report below uses up the mark
    // of "stays", the second matches no mark and is appended, and clearMarked then deletes
    // "fixed", whose mark is left over.
    log->markClear(QStringLiteral("build"));
    log->add(ErrorTypeError, QStringLiteral("build"), 50, QStringLiteral("stays"));
    log->add(ErrorTypeError, QStringLiteral("build"), 51, QStringLiteral("new"));
    log->clearMarked();

    ASSERT_EQ(rows(), (QList<Row>{{"stays", false, 1}, {"untouched", false, 1}, {"new", false, 1}}));
    // The kept entry still has its first time, 10; a time of 50 would mean it had been deleted and
    // added again.
    EXPECT_EQ(list->item(0)->data(ProblemLog::TimeRole).toLongLong(), 10);
    EXPECT_EQ(button(0), QStringLiteral(" 2 Errors"));
    EXPECT_EQ(button(1), QStringLiteral(" 1 Warnings"));
}

TEST_F(ProblemLogTest, AFaultThatComesBackIsShownAfterEveryWayOfClearing)
{
    // Each way of clearing is followed by the same fault reported again: it
    // has to appear, however the marks stood before.
    const std::function<void(ProblemLog&)> clears[] = {
        [](ProblemLog& l) { l.clearMarked(); },
        [](ProblemLog& l) { l.clear(QStringLiteral("build")); },
        [](ProblemLog& l) { l.clear(); },
    };
    for (const auto& clearing : clears) {
        // The three ways share one panel, so the entry left by the previous round has to go first.
        log->clear();
        log->add(ErrorTypeError, QStringLiteral("build"), 10, QStringLiteral("fault"));
        // Leaves one mark open when the clearing runs. If that mark outlived its entry, the next
        // report would be taken for the old entry coming back and no row would appear.
        log->markClear(QStringLiteral("build"));
        clearing(*log);
        ASSERT_EQ(list->count(), 0);
        log->add(ErrorTypeError, QStringLiteral("build"), 20, QStringLiteral("fault"));
        EXPECT_EQ(rows(), (QList<Row>{{"fault", false, 1}}));
        EXPECT_EQ(button(0), QStringLiteral(" 1 Errors"));
    }
}

// Follows the marks as counts and not as a plain yes or no. With 3, 1, 2 the second build marks
// three entries, keeps one and drops two; the third marks that one, keeps it for its first report
// and adds a row for its second.
TEST_F(ProblemLogTest, EveryRerunShowsWhatItFound)
{
    // Each case: how often each build reports the same warning; after every
    // build the log shows exactly that many, and a warning the build fixed
    // is gone.
    const QList<QList<int>> cases = {{3, 3, 3, 3}, {3, 1, 2}, {1, 3, 1}, {2, 0, 2}};
    for (const QList<int>& builds : cases) {
        log->clear();
        bool first = true;
        for (int reports : builds) {
            SCOPED_TRACE(QString::number(reports).toStdString());
            // Before the first build there is nothing to mark. Its clearMarked call below then
            // runs without marks and has to leave the new entries alone.
            if (!first)
                log->markClear(QStringLiteral("build"));
            first = false;
            for (int i = 0; i < reports; ++i)
                log->add(ErrorTypeWarning, QStringLiteral("build"), i, QStringLiteral("unused variable"));
            log->clearMarked();
            QList<Row> expected;
            // The first row stands for all the reports and carries the count; the rest follow
            // hidden with count 0. For a build with no reports, as in 2, 0, 2, the expected list
            // stays empty.
            if (reports > 0)
                expected << Row{reports > 1 ? QStringLiteral("(%1x) unused variable").arg(reports)
                                            : QStringLiteral("unused variable"),
                    false, reports};
            for (int i = 1; i < reports; ++i)
                expected << Row{QStringLiteral("unused variable"), true, 0};
            EXPECT_EQ(rows(), expected);
            EXPECT_EQ(button(1), QStringLiteral(" %1 Warnings").arg(reports));
        }
    }
}

// Joined with " / ", both pairs would give the same text, "a / b / c", and the second entry would
// collapse into the first. Keeping group and text apart in the key prevents this.
TEST_F(ProblemLogTest, GroupsWhoseNamesHoldTheSeparatorStayApart)
{
    // The same text in "a" as "b / c" and in "a / b" as "c" are two faults.
    log->add(ErrorTypeError, QStringLiteral("a"), 1, QStringLiteral("b / c"));
    log->add(ErrorTypeError, QStringLiteral("a / b"), 2, QStringLiteral("c"));
    EXPECT_EQ(rows(), (QList<Row>{{"b / c", false, 1}, {"c", false, 1}}));

    // Clearing "a" keeps the marks of "a / b": its re-run still keeps its
    // entry in place instead of adding a second one.
    log->markClear(QStringLiteral("a / b"));
    log->clear(QStringLiteral("a"));
    log->add(ErrorTypeError, QStringLiteral("a / b"), 3, QStringLiteral("c"));
    log->clearMarked();
    EXPECT_EQ(rows(), (QList<Row>{{"c", false, 1}}));
    // Time 2 shows that the first entry was kept; a row added by the second report would have time
    // 3.
    EXPECT_EQ(list->item(0)->data(ProblemLog::TimeRole).toLongLong(), 2);
}

TEST_F(ProblemLogTest, DetailPaneFollowsClicksAndClears)
{
    // isVisible is true for a child widget only while its window is shown as well, so the checks
    // on the pane need the panel on screen.
    HeadlessRules::showActive(log.get());
    log->add(ErrorTypeError, QStringLiteral("a"), 1, QStringLiteral("<h1>Title</h1><p>body</p>"));
    log->add(ErrorTypeWarning, QStringLiteral("b"), 2, QStringLiteral("other"));

    click(0);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->toPlainText().contains(QStringLiteral("body")));

    // Clicking the entry shown changes nothing, even after the pane changed.
    detail->setPlainText(QStringLiteral("scribble"));
    click(0);
    // The text put in by hand would be gone if the second click had filled the pane again.
    EXPECT_EQ(detail->toPlainText(), QStringLiteral("scribble"));

    // Clearing another group leaves the pane open; it closes only when the entry it shows is
    // deleted, as the next clear does.
    log->clear(QStringLiteral("b"));
    EXPECT_TRUE(detail->isVisible());
    log->clear(QStringLiteral("a"));
    EXPECT_FALSE(detail->isVisible());

    // Hiding the entry's kind hides the pane.
    log->add(ErrorTypeError, QStringLiteral("a"), 3, QStringLiteral("again"));
    // The list was empty before this entry was added, so it is row 0.
    click(0);
    ASSERT_TRUE(detail->isVisible());
    log->filterError(false);
    EXPECT_FALSE(detail->isVisible());
}

TEST_F(ProblemLogTest, DoubleClickRequestsWithGroupAndUserData)
{
    QMap<QString, QVariant> user{{QStringLiteral("file"), QStringLiteral("/p/a.c")}};
    log->add(ErrorTypeError, QStringLiteral("Codesmith::a"), 1, QStringLiteral("x"), user);
    QStringList groups;
    QList<QMap<QString, QVariant>> data;
    QObject::connect(log.get(), &ProblemLog::request, [&](const QString& group, const QMap<QString, QVariant>& d) {
        groups << group;
        data << d;
    });
    // Emits the list's own signal, so the test covers the panel's slot and its forwarding without
    // depending on double-click timing.
    emit list->itemDoubleClicked(list->item(0));
    // Has to stop the test on failure, because data.at(0) below needs an element. It also proves
    // that one double click makes one request.
    ASSERT_EQ(groups, QStringList{QStringLiteral("Codesmith::a")});
    EXPECT_EQ(data.at(0), user);
    EXPECT_EQ(list->count(), 1);
}

TEST_F(ProblemLogTest, UpdateReplacesTheFirstEntryOfTheGroupOrAddsAMessage)
{
    log->update(QStringLiteral("status"), QStringLiteral("<p>Idle</p>"));
    ASSERT_EQ(rows(), (QList<Row>{{"Idle", false, 1}}));
    // A group without entries gets a new one of kind 2, a message, since update is given no kind.
    EXPECT_EQ(list->item(0)->data(ProblemLog::TypeRole).toInt(), 2);

    // The group now has an entry, so its text is replaced in place and the list still has one row.
    log->update(QStringLiteral("status"), QStringLiteral("Busy"));
    EXPECT_EQ(rows(), (QList<Row>{{"Busy", false, 1}}));
    EXPECT_EQ(list->item(0)->data(ProblemLog::MessageRole).toString(), QStringLiteral("Busy"));
}

TEST_F(ProblemLogTest, UpdateKeepsCollapsedRepeatsConsistent)
{
    for (int i = 0; i < 3; ++i)
        log->add(ErrorTypeError, QStringLiteral("g"), i, QStringLiteral("A"));
    log->add(ErrorTypeError, QStringLiteral("g"), 9, QStringLiteral("B"));

    // The first entry changes its text: the next repeat stands for the rest,
    // and the entry joins the repeats of its new text.
    log->update(QStringLiteral("g"), QStringLiteral("B"));
    // Row 3 already stood for "B" and goes on doing so, now with count 2, although the changed
    // entry is higher up. Row 1 takes over the two remaining "A" entries.
    EXPECT_EQ(rows(), (QList<Row>{{"B", true, 0}, {"(2x) A", false, 2}, {"A", true, 0}, {"(2x) B", false, 2}}));

    // Now the first entry is a collapsed repeat: it leaves its set, whose
    // count goes down, and shows with its new text.
    log->update(QStringLiteral("g"), QStringLiteral("D"));
    // "B" drops from 2 to 1 and loses its prefix, since a count is shown only from 2 upwards.
    EXPECT_EQ(rows(), (QList<Row>{{"D", false, 1}, {"(2x) A", false, 2}, {"A", true, 0}, {"B", false, 1}}));

    // Nothing refers to a deleted entry afterwards.
    log->clear(QStringLiteral("g"));
    log->add(ErrorTypeError, QStringLiteral("g"), 20, QStringLiteral("A"));
    log->add(ErrorTypeError, QStringLiteral("g"), 21, QStringLiteral("A"));
    log->add(ErrorTypeError, QStringLiteral("g"), 22, QStringLiteral("B"));
    EXPECT_EQ(rows(), (QList<Row>{{"(2x) A", false, 2}, {"A", true, 0}, {"B", false, 1}}));

    // Collapsing off and on again after updates gives the same picture.
    log->update(QStringLiteral("g"), QStringLiteral("C"));
    // The update turned the first "A" into "C", which leaves the second "A" shown with count 1.
    // Rebuilding all the sets from the entries has to arrive at the same rows.
    log->collapse(false);
    log->collapse(true);
    EXPECT_EQ(rows(), (QList<Row>{{"C", false, 1}, {"A", false, 1}, {"B", false, 1}}));
}

// The values lie on both sides of the valid range 0 to 2, which also indexes the panel's tables of
// three.
TEST_F(ProblemLogTest, AnUnknownKindIsShownAsAMessage)
{
    log->add(static_cast<ErrorType>(7), QStringLiteral("g"), 1, QStringLiteral("odd"));
    log->add(static_cast<ErrorType>(-1), QStringLiteral("g"), 2, QStringLiteral("odder"));
    // The replaced kind is what gets stored, so adding, filtering and clearing all work on the
    // same counter and it returns to 0 at the end.
    EXPECT_EQ(list->item(0)->data(ProblemLog::TypeRole).toInt(), 2);
    EXPECT_EQ(button(2), QStringLiteral(" 2 Messages"));
    log->filterMessage(false);
    EXPECT_TRUE(list->item(1)->isHidden());
    log->clear(QStringLiteral("g"));
    EXPECT_EQ(button(2), QStringLiteral(" 0 Messages"));
}

TEST_F(ProblemLogTest, MetaObjectListsTheSignalThenTheSlots)
{
    const QMetaObject* meta = log->metaObject();
    QStringList methods;
    // methodOffset skips the methods inherited from QWidget and its bases. Signals come before
    // slots in the meta-object, and private slots are listed too.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(methods,
        (QStringList{"request(QString,QVariantMap)", "clear()", "collapse(bool)", "filterError(bool)",
            "filterWarning(bool)", "filterMessage(bool)", "listItemClicked(QListWidgetItem*)",
            "listItemDoubleClicked(QListWidgetItem*)"}));
    // The signal is the first method of the class itself, so its index is the offset.
    EXPECT_EQ(meta->method(meta->methodOffset()).parameterNames(), (QList<QByteArray>{"group", "userData"}));
}

TEST_F(ProblemLogTest, ItemsOrderByTimeReadAsThirtyTwoBits)
{
    // The items belong to no list, so this tests the comparison alone.
    ProblemLogItem early(QIcon(), QStringLiteral("a"));
    ProblemLogItem late(QIcon(), QStringLiteral("b"));
    early.setData(ProblemLog::TimeRole, qint64(100));
    late.setData(ProblemLog::TimeRole, qint64(200));
    EXPECT_TRUE(early < late);
    // Checking the other direction too rules out a comparison that is true for any pair.
    EXPECT_FALSE(late < early);
}

TEST_F(ProblemLogTest, IconsAreSixteenPixelPicturesInTheLibrary)
{
    // Paths starting with ":/" are read from Qt resources linked into the program and not from
    // disk, so a picture left out of the resources gives a null image.
    for (const char* path : {":/problemlog/error.png", ":/problemlog/warning.png", ":/problemlog/message.png"}) {
        QImage image(QString::fromLatin1(path));
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.size(), QSize(16, 16)) << path;
    }
    // Sampled at the middle: red, yellow, blue.
    const QColor error = QImage(QStringLiteral(":/problemlog/error.png")).pixelColor(3, 8);
    const QColor warning = QImage(QStringLiteral(":/problemlog/warning.png")).pixelColor(6, 12);
    const QColor message = QImage(QStringLiteral(":/problemlog/message.png")).pixelColor(4, 8);
    // The bounds are loose, so a changed shade passes but swapped pictures do not: the yellow of
    // the warning, for instance, needs high red and green with low blue.
    EXPECT_GT(error.red(), 150);
    EXPECT_LT(error.green(), 100);
    EXPECT_GT(warning.red(), 200);
    EXPECT_GT(warning.green(), 150);
    EXPECT_LT(warning.blue(), 100);
    EXPECT_GT(message.blue(), 150);
    EXPECT_LT(message.red(), 100);
}

} // namespace
