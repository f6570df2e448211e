/*
 * Checks two dialog panels by acting on their widgets and reading back texts, flags and signals.
 * The find and replace fixture owns four actions and hands their addresses to the panel, so a test
 * changes an action and then looks at what the matching widgets do, or sends a key and counts what
 * the action reports. Events are delivered directly, with no event loop in between, so a result
 * can be checked on the very next line. The class ID panel needs no fixture: one panel is run
 * through a table of type names.
 */
#include <ActionButton.h>
#include <DlgFindReplace.h>
#include <DlgGenerateClassId.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>

namespace {

// Sends one key press per character with key code 0, so the event's text alone carries the input.
// This takes the line edit's own typing path, which emits textEdited; setText does not.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void pressReturn(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class FindReplacePanelTest : public ::testing::Test
{
protected:
    FindReplacePanelTest()
        : findNext("Find Next")
        , findPrevious("Find Previous")
        , replace("Replace")
        , replaceAll("Replace All")
        , panel(&findNext, &findPrevious, &replace, &replaceAll)
    { }

    // What the grid holds at a cell: the widget's text, or its class.
    QString cell(int row, int column) const
    {
        // A layout that is not a grid gives an empty string, just as an empty cell does.
        auto* grid = qobject_cast<QGridLayout*>(panel.widget()->layout());
        QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
        if (!item || !item->widget())
            return QString();
        QWidget* widget = item->widget();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            return box->text();
        // A button without text is named "<toggle>", so that it can be told from an empty cell.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            return button->text().isEmpty() ? QStringLiteral("<toggle>") : button->text();
        return QString::fromLatin1(widget->metaObject()->className());
    }

    // Reads the widget's own hidden flag. isVisible would be false for every child while the panel
    // itself is hidden, as it is in most of these tests.
    bool shown(QWidget* widget) const { return !widget->isHidden(); }

    // The actions stand before the panel because its constructor takes their addresses; members
    // are destroyed in reverse, so the panel also goes first.
    QAction findNext;
    QAction findPrevious;
    QAction replace;
    QAction replaceAll;
    DlgFindReplace panel;
};

TEST_F(FindReplacePanelTest, GridStartsFloatingAndHiddenWithTheReplaceRowShown)
{
    EXPECT_EQ(panel.objectName(), "DlgFindReplace");
    EXPECT_EQ(panel.windowTitle(), "Find and Replace");
    EXPECT_TRUE(panel.isFloating());
    EXPECT_TRUE(panel.isHidden());
    const QStringList rows[] = {
        {"<toggle>", "Find", "QLineEdit", "Find Next", "Find Previous"},
        {"", "Replace", "QLineEdit", "Replace", "Replace All"},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(cell(row, column), rows[row][column]) << row << "," << column;
    }
    EXPECT_EQ(cell(2, 0), "Match case");
    EXPECT_TRUE(panel.replaceToggle()->isCheckable());
    EXPECT_TRUE(panel.replaceToggle()->isChecked());
    EXPECT_TRUE(panel.findNextButton()->isDefault());

    // Focus order: toggle, Find, Replace, Find Next, Replace, Find Previous,
    // Replace All, Match case.
    const QList<QWidget*> order
        = {panel.replaceToggle(), panel.findField(), panel.replaceField(), panel.findNextButton(),
            panel.replaceButton(), panel.findPreviousButton(), panel.replaceAllButton(), panel.matchCaseBox()};
    // Walks the focus ring from the toggle and skips widgets that Tab does not reach, such as
    // labels. It ends back at the toggle or once eight stops are gathered, the length of the
    // expected list.
    QList<QWidget*> chain;
    QWidget* widget = order.first();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != order.first() && chain.size() < order.size());
    EXPECT_EQ(chain, order);
}

TEST_F(FindReplacePanelTest, ReplaceRowFollowsTheToggleAndTheButtonsAlsoTheirActions)
{
    struct Case
    {
        bool toggle;
        bool replaceVisible;
        bool fieldShown;
        bool buttonsShown;
    };
    // The label and field follow the toggle alone; the buttons need both the toggle and a visible
    // action. The cases share one panel, so each also tests the change from the state before it.
    const Case cases[] = {
        {false, true, false, false},
        {true, true, true, true},
        {false, false, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        replace.setVisible(c.replaceVisible);
        replaceAll.setVisible(c.replaceVisible);
        panel.replaceToggle()->setChecked(c.toggle);
        EXPECT_EQ(shown(panel.replaceLabel()), c.fieldShown) << c.toggle << c.replaceVisible;
        EXPECT_EQ(shown(panel.replaceField()), c.fieldShown) << c.toggle << c.replaceVisible;
        EXPECT_EQ(shown(panel.replaceButton()), c.buttonsShown) << c.toggle << c.replaceVisible;
        EXPECT_EQ(shown(panel.replaceAllButton()), c.buttonsShown) << c.toggle << c.replaceVisible;
    }
    // An action shown again while the toggle is off keeps its button hidden.
    panel.replaceToggle()->setChecked(false);
    // The last case left this action hidden, so this is a real change that reaches the button.
    replace.setVisible(true);
    EXPECT_FALSE(shown(panel.replaceButton()));
    EXPECT_TRUE(shown(panel.findNextButton()));
}

TEST_F(FindReplacePanelTest, OnlyTheUsersEditsMarkTheSearchChanged)
{
    int edited = 0;
    QObject::connect(&panel, &DlgFindReplace::searchEdited, [&edited] { ++edited; });
    // setText leaves the cursor at the end, which is why the typed "abc" lands behind "from code"
    // below.
    panel.findField()->setText("from code");
    panel.replaceField()->setText("other");
    EXPECT_FALSE(panel.searchChanged());

    type(panel.findField(), "abc");
    EXPECT_TRUE(panel.searchChanged());
    EXPECT_EQ(panel.findText(), "from codeabc");
    // Cleared between the steps so that each later check shows that its own edit set the flag.
    panel.clearSearchChanged();
    EXPECT_FALSE(panel.searchChanged());

    panel.matchCaseBox()->setChecked(true);
    EXPECT_TRUE(panel.searchChanged());
    EXPECT_TRUE(panel.matchCase());
    panel.clearSearchChanged();
    panel.matchCaseBox()->setChecked(false);
    EXPECT_TRUE(panel.searchChanged());
    // Three typed characters and two changes of the check box make five; the two setText calls add
    // nothing.
    EXPECT_EQ(edited, 5);
}

// Both counters are read after each Return, so a field that triggered the other field's action
// would be noticed.
TEST_F(FindReplacePanelTest, ReturnInEachFieldTriggersItsAction)
{
    int next = 0;
    int one = 0;
    QObject::connect(&findNext, &QAction::triggered, [&next] { ++next; });
    QObject::connect(&replace, &QAction::triggered, [&one] { ++one; });
    pressReturn(panel.findField());
    EXPECT_EQ(next, 1);
    EXPECT_EQ(one, 0);
    pressReturn(panel.replaceField());
    EXPECT_EQ(next, 1);
    EXPECT_EQ(one, 1);

    // A disabled action is not triggered from its field either.
    findNext.setEnabled(false);
    pressReturn(panel.findField());
    EXPECT_EQ(next, 1);
}

TEST_F(FindReplacePanelTest, ShowingForFindingOrReplacingSetsTheToggleAndSelectsTheFindText)
{
    panel.findField()->setText("needle");
    panel.showFor(false);
    EXPECT_TRUE(panel.isVisible());
    // The toggle starts checked, so showFor(false) has to switch it off and showFor(true) has to
    // switch it on again.
    EXPECT_FALSE(panel.replaceToggle()->isChecked());
    EXPECT_EQ(panel.findField()->selectedText(), "needle");
    panel.showFor(true);
    EXPECT_TRUE(panel.replaceToggle()->isChecked());
    EXPECT_TRUE(shown(panel.replaceField()));
}

TEST(GenerateClassIdPanelTest, SymbolAndValueOfTheTypeAsTyped)
{
    DlgGenerateClassId panel;
    EXPECT_EQ(panel.objectName(), "DlgGenerateClassId");
    EXPECT_EQ(panel.windowTitle(), "Generate Class ID");
    EXPECT_TRUE(panel.isFloating());
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(panel.symbolField()->isReadOnly());
    EXPECT_TRUE(panel.valueField()->isReadOnly());

    struct Case
    {
        const char* type;
        const char* symbol;
        QString value;
    };
    // 0x00017862 is 96354, that is 97 * 31 * 31 + 98 * 31 + 99 for the characters of "abc", padded
    // to eight hex digits. In the last case toUpper also turns the prefix into "0X", so it is put
    // back to "0x".
    const Case cases[] = {
        {"abc", "abc_CLASSID", "0x00017862"},
        {"", "_CLASSID", "0x00000000"},
        {" abc", " abc_CLASSID",
            QStringLiteral("0x%1")
                .arg(qHash(QStringLiteral(" abc"), 0), 8, 16, QLatin1Char('0'))
                .toUpper()
                .replace("0X", "0x")},
    };
    // The panel is reused, so the empty type must replace the results left by "abc".
    for (const Case& c : cases) {
        panel.typeField()->setText(c.type);
        panel.generateButton()->click();
        EXPECT_EQ(panel.symbolField()->text(), c.symbol) << c.type;
        EXPECT_EQ(panel.valueField()->text(), c.value) << c.type;
    }
    // A leading space takes part in the hash: the type is not trimmed first.
    EXPECT_NE(cases[2].value, "0x00017862");
}

} // namespace
