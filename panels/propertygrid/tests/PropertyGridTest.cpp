// The property grid on its own: rows of every type, their values and
// signals, editors and the keyboard.
#include "ColorEditor.h"
#include "FlagComboBox.h"
#include "HeadlessRules.h"
#include "PixelProbe.h"
#include "IntegerSpinBox.h"
#include "Prompt.h"
#include "PromptResponder.h"
#include "PropertyGridView.h"
#include "QtBrowserItem.h"
#include "QtTreePropertyBrowser.h"
#include "QtVariantEditorFactory.h"
#include "QtVariantProperty.h"
#include "QtVariantPropertyManager.h"
#include "ViewEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QScrollBar>
#include <QToolButton>

#include <limits>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The values of every valueChanged of a manager.
struct ValueLog
{
    // The connection hangs on the context member, so it ends with the log and a log may die before
    // the manager. Signals of every row of the manager are recorded, not those of one row, so a
    // test that counts must leave the other rows alone meanwhile.
    explicit ValueLog(QtVariantPropertyManager* manager)
    {
        QObject::connect(manager, &QtVariantPropertyManager::valueChanged, &context,
            [this](QtProperty*, const QVariant& value) { values << value; });
    }
    int count() const { return values.size(); }
    QObject context;
    QVariantList values;
};

// Runs what is still pending after an action. Handling one event can post another, hence three
// passes. Deferred deletes are sent by name because processEvents leaves them queued, and a closed
// editor would then stay alive through the rest of the test.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class PropertyGridTest : public ::testing::Test
{
protected:
    // The rules come first so that the browser is built with the fixed font, style and palette.
    // Manager and factory are handed the browser as parent and are not deleted by the fixture. A
    // failed assertion here keeps the test body from running, so tests may count on an active,
    // exposed window.
    void SetUp() override
    {
        HeadlessRules::apply();
        browser = std::make_unique<QtTreePropertyBrowser>();
        manager = new QtVariantPropertyManager(browser.get());
        factory = new QtVariantEditorFactory(browser.get());
        browser->addFactory(manager, factory);
        browser->resize(400, 300);
        ASSERT_TRUE(HeadlessRules::showActive(browser.get()));
    }

    // Makes a top-level row. A type the manager refuses gives null, and then nothing is added to
    // the browser. Sub-rows must not come through here: they are made with the manager directly
    // and attached to their parent.
    QtVariantProperty* add(int type, const QString& label)
    {
        QtVariantProperty* row = manager->addProperty(type, label);
        if (row)
            browser->addProperty(row);
        return row;
    }

    // Editing works on browser items, not on properties, so the row's first item is looked up.
    // Null means that the row is not in the browser or that editItem refused it. The view keeps
    // the editor, and a caller should not use the pointer after a settle() that follows closing
    // it.
    QWidget* openEditor(QtVariantProperty* row)
    {
        QtBrowserItem* item = browser->items(row).value(0);
        if (!item || !browser->editItem(item))
            return nullptr;
        return browser->treeView()->openEditor();
    }

    std::unique_ptr<QtTreePropertyBrowser> browser;
    QtVariantPropertyManager* manager = nullptr;
    QtVariantEditorFactory* factory = nullptr;
};

// One row type with two values. The second must differ from the first, or the test would wait for
// a signal that rightly never comes.
struct RoundTrip
{
    const char* what;
    int type;
    QVariant first;
    QVariant second;
    // Expected both from valueText() and in the value column of the tree.
    QString secondText;
};

// Each type goes through the same three writes: the first value before logging starts, the same
// value again with no signal, then the second value with exactly one signal that carries it.
TEST_F(PropertyGridTest, EveryRowTypeKeepsItsValueAndSignalsOnlyRealChanges)
{
    const QList<RoundTrip> cases = {
        {"bool", QVariant::Bool, true, false, "False"},
        {"int", QVariant::Int, 7, -3, "-3"},
        {"double", QVariant::Double, 0.5, 2.25, "2.25"},
        {"string", QVariant::String, QStringLiteral("a"), QStringLiteral("b c"), "b c"},
        {"colour", QVariant::Color, QColor(1, 2, 3), QColor(255, 0, 0, 128), "[255, 0, 0] (128)"},
        {"enum", QtVariantPropertyManager::enumTypeId(), 1, 2, "C"},
        {"flag", QtVariantPropertyManager::flagTypeId(), 1, 5, "A | C"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        QtVariantProperty* row = add(c.type, QString::fromLatin1(c.what));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->propertyType(), c.type);
        // Both name lists are set on every type, which keeps the loop free of special cases. They
        // come before the value because an enum row without names has no index to choose. Index 2
        // then reads "C", and mask 5 is 1 + 4, the bits of the first and third names, so "A | C".
        row->setAttribute(QStringLiteral("enumNames"), QStringList{"A", "B", "C"});
        row->setAttribute(QStringLiteral("flagNames"), QStringList{"A", "B", "C"});
        row->setValue(c.first);
        // Created after the first value is in, so that the write does not count.
        ValueLog spy(manager);
        row->setValue(c.first);
        EXPECT_EQ(spy.count(), 0) << "the same value again is no change";
        row->setValue(c.second);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.values.at(0), c.second);
        EXPECT_EQ(row->value(), c.second);
        EXPECT_EQ(row->valueText(), c.secondText);
        // Read without settle(): the tree text has to follow the value within setValue itself.
        EXPECT_EQ(browser->treeItem(browser->items(row).value(0))->text(1), c.secondText);
    }
}

TEST_F(PropertyGridTest, UnsupportedTypesGiveNoRowAndLimitsHold)
{
    // These two types are refused with a null row instead of an empty one.
    EXPECT_EQ(manager->addProperty(QVariant::Rect, "r"), nullptr);
    EXPECT_EQ(manager->addProperty(QVariant::Polygon, "p"), nullptr);

    QtVariantProperty* count = add(QVariant::Int, "count");
    // The limits arrive as doubles although the row holds whole numbers. Values outside are
    // clamped to the nearer end, 50 to 10 and -1 to 0, not rejected.
    count->setAttribute("minimum", 0.0);
    count->setAttribute("maximum", 10.0);
    count->setValue(50);
    EXPECT_EQ(count->value().toInt(), 10);
    count->setValue(-1);
    EXPECT_EQ(count->value().toInt(), 0);

    // An index is not clamped as a number is. Without names it is -1, the arrival of names moves
    // it to 0, and 5 with only two names goes back to -1 with an empty text.
    QtVariantProperty* choice = add(QtVariantPropertyManager::enumTypeId(), "choice");
    EXPECT_EQ(choice->value().toInt(), -1) << "no names, no choice";
    choice->setAttribute("enumNames", QStringList{"x", "y"});
    EXPECT_EQ(choice->value().toInt(), 0);
    choice->setValue(5);
    EXPECT_EQ(choice->value().toInt(), -1);
    EXPECT_EQ(choice->valueText(), QString());

    // A group row only heads others: writing 3 to it leaves its value invalid.
    QtVariantProperty* group = add(QtVariantPropertyManager::groupTypeId(), "Group");
    group->setValue(3);
    EXPECT_FALSE(group->value().isValid());
}

TEST_F(PropertyGridTest, MarksTooltipsAndSubRowsReachTheTree)
{
    QtVariantProperty* parent = add(QVariant::Int, "list");
    // Made by the manager and not by add(), so it shows up only below its parent. The parent is
    // already in the browser, so the tree has to pick up a child that is attached later.
    QtVariantProperty* child = manager->addProperty(QVariant::String, "[0]");
    parent->addSubProperty(child);
    QtBrowserItem* item = browser->items(parent).value(0);
    ASSERT_EQ(item->children().size(), 1);
    EXPECT_EQ(item->children().at(0)->property(), child);
    EXPECT_EQ(parent->subProperties(), QList<QtProperty*>{child});

    // All three marks are set on a row that is already shown and must reach its tree item at once.
    // A value that is not the default makes the label bold, and the target mark is kept as item
    // data in the label column.
    parent->setToolTip("int list\nhelp");
    parent->setPropertyDefault(false);
    parent->setPropertyTarget(true);
    QTreeWidgetItem* tree = browser->treeItem(item);
    EXPECT_EQ(tree->toolTip(0), QString("int list\nhelp"));
    EXPECT_TRUE(tree->font(0).bold());
    EXPECT_TRUE(tree->data(0, Qt::UserRole + 1).toBool());

    QtVariantProperty* fixed = add(QVariant::Int, "fixed");
    // Read-only works through editItem: it opens nothing, so the helper returns null.
    fixed->setAttribute("readOnly", true);
    EXPECT_EQ(openEditor(fixed), nullptr);

    browser->clear();
    EXPECT_TRUE(browser->topLevelItems().isEmpty());
    EXPECT_EQ(browser->currentItem(), nullptr);
}

TEST_F(PropertyGridTest, EditorsCommitAtOnceOrWhenEditingIsFinished)
{
    // Both rows start at 0 and differ only in waitFinished, so the same step shows the two ways of
    // committing.
    QtVariantProperty* at = add(QVariant::Int, "at once");
    QtVariantProperty* late = add(QVariant::Int, "wait");
    late->setAttribute("waitFinished", true);

    auto* spin = qobject_cast<IntegerSpinBox*>(openEditor(at));
    ASSERT_NE(spin, nullptr);
    spin->stepUp();
    EXPECT_EQ(at->value().toInt(), 1) << "a step is written at once";
    settle();

    // With waitFinished: nothing until Enter; Escape drops the change.
    spin = qobject_cast<IntegerSpinBox*>(openEditor(late));
    ASSERT_NE(spin, nullptr);
    // The two steps change only the editor's number, and Escape then has 2 to throw away.
    spin->stepUp();
    spin->stepUp();
    EXPECT_EQ(late->value().toInt(), 0);
    ViewEvents::keyPress(spin, Qt::Key_Escape);
    settle();
    EXPECT_EQ(late->value().toInt(), 0);

    // The new editor starts from the stored 0, so one step and Enter give 1. Had the dropped 2
    // lingered anywhere, this would end at 3.
    spin = qobject_cast<IntegerSpinBox*>(openEditor(late));
    ASSERT_NE(spin, nullptr);
    spin->stepUp();
    ViewEvents::keyPress(spin, Qt::Key_Return);
    settle();
    EXPECT_EQ(late->value().toInt(), 1);

    // Text always waits for the end of editing, then writes once.
    QtVariantProperty* text = add(QVariant::String, "text");
    // Started after the number rows are finished, since the log hears them as well.
    ValueLog spy(manager);
    auto* line = qobject_cast<QLineEdit*>(openEditor(text));
    ASSERT_NE(line, nullptr);
    for (QChar ch : QStringLiteral("abc"))
        ViewEvents::keyPress(line, ch.unicode());
    // setText puts the final text in place whatever the key presses did. It does not emit
    // textEdited, so that signal is emitted by hand to look like typing.
    line->setText("abc");
    emit line->textEdited("abc");
    // Still zero after three keys and an edit signal; Enter below brings the single write.
    EXPECT_EQ(spy.count(), 0);
    ViewEvents::keyPress(line, Qt::Key_Return);
    settle();
    EXPECT_EQ(text->value().toString(), QString("abc"));
    EXPECT_EQ(spy.count(), 1);
}

// A QLineEdit takes 32767 characters by default. An editor that kept this limit would cut the
// 100003 characters on opening, and committing would then store the cut text.
TEST_F(PropertyGridTest, LongTextSurvivesAnEdit)
{
    QtVariantProperty* text = add(QVariant::String, "text");
    const QString longText = QString(100000, QLatin1Char('x')) + QStringLiteral("end");
    text->setValue(longText);
    auto* line = qobject_cast<QLineEdit*>(openEditor(text));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().size(), longText.size());
    // The edit is made at the very end, where a cut would show: Backspace removes the last "d" and
    // everything before it must come back unchanged.
    line->setFocus();
    ViewEvents::keyPress(line, Qt::Key_End);
    ViewEvents::keyPress(line, Qt::Key_Backspace);
    ViewEvents::keyPress(line, Qt::Key_Return);
    settle();
    EXPECT_EQ(text->value().toString(), longText.left(longText.size() - 1));
}

// Whole-number rows hold every C width; a step goes from the value held.
TEST_F(PropertyGridTest, WholeNumberRowsHoldEveryWidth)
{
    // The value to set may lie outside the limits. The shown text is what is left after clamping,
    // and the last text is the value after one step down from there.
    struct Case
    {
        const char* what;
        QVariant minimum;
        QVariant maximum;
        QVariant set;
        const char* shown;
        const char* afterStepDown;
    };
    // Typed as qlonglong so the variants carry 64 bits. The unsigned 64-bit maximum fits neither a
    // signed integer nor a double exactly, so a detour through either would break its last digits.
    // The signed case steps from one above the minimum onto the minimum. For the small rows 300
    // becomes 255, -5 becomes 0 and cannot step lower, and a maximum of 10.5 counts as 10.
    const qlonglong int64Min = std::numeric_limits<qint64>::min();
    const Case cases[] = {
        {"uint32", qlonglong(0), qlonglong(4294967295LL), qlonglong(4000000000LL), "4000000000", "3999999999"},
        {"int64", int64Min, std::numeric_limits<qlonglong>::max(), int64Min + 1, "-9223372036854775807",
            "-9223372036854775808"},
        {"uint64", 0, std::numeric_limits<qulonglong>::max(), std::numeric_limits<qulonglong>::max(),
            "18446744073709551615", "18446744073709551614"},
        {"uint8 above", 0, 255, 300, "255", "254"},
        {"uint8 below", 0, 255, -5, "0", "0"},
        {"limits as doubles", 0.5, 10.5, 20, "10", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtVariantProperty* row = add(QVariant::Int, QString::fromLatin1(c.what));
        // The limits go in before the value, so it is setValue that has to clamp.
        row->setAttribute("minimum", c.minimum);
        row->setAttribute("maximum", c.maximum);
        row->setValue(c.set);
        // Compared as text, which is exact for signed and unsigned values alike.
        EXPECT_EQ(row->value().toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(row->valueText(), QString::fromLatin1(c.shown));
        // Only the common base class is asked for, so the check does not depend on which spin box
        // serves a width.
        auto* spin = qobject_cast<QAbstractSpinBox*>(openEditor(row));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->text(), QString::fromLatin1(c.shown));
        // Has to start from the value held by the row and is written at once, as waitFinished is
        // not set.
        spin->stepDown();
        EXPECT_EQ(row->value().toString(), QString::fromLatin1(c.afterStepDown));
        settle();
    }
    // Numbers that fit stay plain ints.
    QtVariantProperty* plain = add(QVariant::Int, "plain");
    // A qlonglong goes in, but 12 fits an int and is stored as one, so callers that look at the
    // variant's type see no difference.
    plain->setValue(qlonglong(12));
    EXPECT_EQ(plain->value().userType(), QMetaType::Int);
}

// The digits shown come from the value, not from a fixed number of decimals, and stepping must not
// wear them down.
TEST_F(PropertyGridTest, DecimalsKeepTheirDigitsUnlessTyped)
{
    QtVariantProperty* row = add(QVariant::Double, "ratio");
    row->setValue(0.123456789);
    EXPECT_EQ(row->valueText(), QStringLiteral("0.123456789"));
    auto* spin = qobject_cast<QAbstractSpinBox*>(openEditor(row));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->text(), QStringLiteral("0.123456789"));
    spin->stepUp();
    EXPECT_EQ(row->value().toDouble(), 1.123456789);
    spin->stepDown();
    // Exact comparison on purpose. Doubles just above 1 are spaced sixteen times wider than those
    // near 0.123, so simply adding 1 and taking it off again can return a neighbouring number.
    EXPECT_EQ(row->value().toDouble(), 0.123456789) << "the very same double";
    settle();

    // The editor is still open here, so its text has to follow a value set from outside, down to
    // the thirteenth decimal.
    row->setValue(1.0000000000001);
    EXPECT_EQ(row->valueText(), QStringLiteral("1.0000000000001"));
    EXPECT_EQ(spin->text(), QStringLiteral("1.0000000000001"));

    // A typed number replaces the digits.
    spin->selectAll();
    // The events carry their text, because that is what a line edit inserts. With everything
    // selected, the first character replaces the old digits.
    for (QChar ch : QStringLiteral("0.25")) {
        QKeyEvent key(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(spin, &key);
    }
    EXPECT_EQ(spin->text(), QStringLiteral("0.25"));
    ViewEvents::keyPress(spin, Qt::Key_Return);
    settle();
    EXPECT_EQ(row->value().toDouble(), 0.25);
}

// However narrow the grid, its two columns share its width: nothing can
// scroll it sideways and cut the labels ("roperty").
TEST_F(PropertyGridTest, ColumnsShareANarrowWidthAndNeverScrollSideways)
{
    // Thirty rows of 12-pixel text cannot fit into 300 pixels of height, so a row at the end has
    // to be scrolled to.
    for (int i = 0; i < 30; ++i)
        add(QVariant::Int, QStringLiteral("A rather long label %1").arg(i))->setValue(i);
    PropertyGridView* view = browser->treeView();
    // The order covers narrowing, narrowing further, widening and narrowing again, as a later
    // width must not depend on the earlier ones.
    for (int width : {170, 120, 400, 170}) {
        SCOPED_TRACE(width);
        browser->resize(width, 300);
        settle();
        // Appended at the end, made current and edited: bringing a row and its editor into view is
        // when a tree would also scroll sideways.
        QtVariantProperty* row = manager->addProperty(QVariant::Int, "last");
        browser->addProperty(row);
        browser->setCurrentItem(browser->items(row).value(0));
        ASSERT_NE(openEditor(row), nullptr);
        settle();
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(view->header()->offset(), 0);
        // Together the columns fill the viewport exactly, with no gap and no overflow, and the
        // value column keeps some width even at 120.
        EXPECT_EQ(view->header()->sectionSize(0) + view->header()->sectionSize(1), view->viewport()->width());
        EXPECT_GT(view->header()->sectionSize(1), 0);
    }
    // Wide again, the label column has the width it had before.
    browser->resize(400, 300);
    settle();
    // Squeezing the columns must not overwrite the width they return to.
    EXPECT_EQ(view->header()->sectionSize(0), 160);
}

// Header rows stand out from the rows and their text is legible, in the
// light test palette and in a dark one like the designer's, whose Midlight
// stays the light default.
TEST_F(PropertyGridTest, HeaderRowsAreLegibleInLightAndDarkPalettes)
{
    // Starts from the light standard palette and replaces only the roles below. Roles left out
    // stay light, so a header painted with one of them would put white text on a light ground.
    QPalette dark = QApplication::style()->standardPalette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(48, 48, 48));
    dark.setColor(QPalette::AlternateBase, QColor(64, 64, 64));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(64, 64, 64));
    dark.setColor(QPalette::ButtonText, Qt::white);
    const QPalette palettes[] = {QApplication::style()->standardPalette(), dark};
    for (const QPalette& palette : palettes) {
        SCOPED_TRACE(palette.color(QPalette::Base).name().toStdString());
        // Empties the grid so that items 0 and 1 are this round's header and plain row.
        browser->clear();
        browser->setPalette(palette);
        add(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Multiple Items Selected"));
        add(QVariant::Int, QStringLiteral("plain"));
        settle();
        const QImage image = PixelProbe::grab(browser->treeView()->viewport());
        const QRect header = browser->treeView()->visualItemRect(browser->treeItem(browser->topLevelItems().at(0)));
        const QRect plain = browser->treeView()->visualItemRect(browser->treeItem(browser->topLevelItems().at(1)));
        // Sampled near the right edge, clear of the label, which is looked for in the left half.
        const QColor background = PixelProbe::at(image, QPoint(header.right() - 4, header.center().y()));
        // Two pixels are left off above and below so that a border line is not taken for text.
        const QRect text(header.left(), header.top() + 2, header.width() / 2, header.height() - 4);
        EXPECT_GE(PixelProbe::strongestContrast(image, text, background), 4.5);
        const QColor row = PixelProbe::at(image, QPoint(plain.right() - 4, plain.center().y()));
        EXPECT_FALSE(PixelProbe::near(background, row, 12)) << "the header stands out";
    }
}

// None of the three editors waits: each value is read before settle() runs.
TEST_F(PropertyGridTest, ChoiceEditorsWriteIndexAndMask)
{
    QtVariantProperty* flag = add(QtVariantPropertyManager::flagTypeId(), "flags");
    flag->setAttribute("flagNames", QStringList{"A", "B", "C"});
    auto* flags = qobject_cast<FlagComboBox*>(openEditor(flag));
    ASSERT_NE(flags, nullptr);
    // Toggling indexes 0 and 2 sets bits 1 and 4, which makes the mask 5.
    flags->toggle(0);
    flags->toggle(2);
    EXPECT_EQ(flag->value().toInt(), 5);
    EXPECT_EQ(flags->text(), QString("A | C"));
    settle();

    QtVariantProperty* choice = add(QtVariantPropertyManager::enumTypeId(), "choice");
    choice->setAttribute("enumNames", QStringList{"x", "y", "z"});
    auto* combo = qobject_cast<QComboBox*>(openEditor(choice));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // Having names put the row at index 0, so 2 is a real change.
    combo->setCurrentIndex(2);
    EXPECT_EQ(choice->value().toInt(), 2);
    settle();

    QtVariantProperty* check = add(QVariant::Bool, "check");
    auto* box = qobject_cast<QCheckBox*>(openEditor(check));
    ASSERT_NE(box, nullptr);
    // A new bool row is false, so one click makes it true.
    box->click();
    EXPECT_TRUE(check->value().toBool());
}

// Answers the colour dialog by choosing a colour in it.
class ColourChooser : public PromptResponder
{
public:
    // Takes over as responder for its own lifetime and puts the former one back. Nested choosers
    // must therefore end in reverse order, as locals do.
    ColourChooser() { previous = Prompt::setResponder(this); }
    ~ColourChooser() override { Prompt::setResponder(previous); }
    // Counts every request, but accepts only a colour dialog, after setting the colour in it. Any
    // other dialog gets the default answer.
    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer a;
        ++asked;
        if (auto* dialog = qobject_cast<QColorDialog*>(request.dialog)) {
            dialog->setCurrentColor(QColor(10, 20, 30, 40));
            a.result = QDialog::Accepted;
        }
        return a;
    }
    PromptResponder* previous = nullptr;
    int asked = 0;
};

TEST_F(PropertyGridTest, ColourDialogGoesThroughThePromptLayer)
{
    // Must exist before the click, or the request would go to another responder.
    ColourChooser chooser;
    QtVariantProperty* colour = add(QVariant::Color, "colour");
    auto* editor = qobject_cast<ColorEditor*>(openEditor(colour));
    ASSERT_NE(editor, nullptr);
    editor->button()->click();
    EXPECT_EQ(chooser.asked, 0) << "the dialog waits until the click has returned";
    settle();
    EXPECT_EQ(chooser.asked, 1);
    // The alpha of 40 has to come through the dialog along with the three colour parts.
    EXPECT_EQ(colour->value().value<QColor>(), QColor(10, 20, 30, 40));
}

// A slot may tear down the whole grid in answer to the change an editor is just reporting. The
// editor has to outlive that call.
TEST_F(PropertyGridTest, RebuildingInsideAnEditorsSignalDeletesTheEditorLater)
{
    QtVariantProperty* row = add(QVariant::Int, "value");
    // QPointer turns null when the spin box is destroyed, which lets the test tell now from later.
    QPointer<IntegerSpinBox> spin = qobject_cast<IntegerSpinBox*>(openEditor(row));
    ASSERT_TRUE(spin);
    // The row and every other row go while the spin box is still emitting.
    QObject::connect(manager, &QtVariantPropertyManager::valueChanged, browser.get(), [this] {
        // The items go first, then the rows they show, then a new row comes in. From here on the
        // row pointer above must not be used.
        browser->clear();
        manager->clear();
        add(QVariant::Int, "rebuilt");
    });
    spin->stepUp();
    // Deleting it in the slot would let stepUp return into a destroyed object. Only the deferred
    // delete sent by settle() may end it.
    EXPECT_TRUE(spin) << "never deleted inside its own signal";
    settle();
    EXPECT_FALSE(spin);
    // One step gives one rebuild, so exactly the new row is left.
    EXPECT_EQ(browser->topLevelItems().size(), 1);
}

// The rows are a, group, b and c. Arrow keys stop on the group header, while Tab and Backtab move
// between rows that can be edited.
TEST_F(PropertyGridTest, KeyboardWorksAsInItemViews)
{
    QtVariantProperty* a = add(QVariant::Int, "a");
    add(QtVariantPropertyManager::groupTypeId(), "group");
    QtVariantProperty* b = add(QVariant::Int, "b");
    QtVariantProperty* c = add(QVariant::Int, "c");
    PropertyGridView* view = browser->treeView();
    view->setFocus();
    browser->setCurrentItem(browser->items(a).value(0));
    ViewEvents::keyPress(view, Qt::Key_Down);
    EXPECT_EQ(browser->currentItem()->property()->propertyName(), QString("group"));
    ViewEvents::keyPress(view, Qt::Key_Down);
    EXPECT_EQ(browser->currentItem()->property(), b);

    // Enter opens the editor, Tab commits it and edits the next row.
    ViewEvents::keyPress(view, Qt::Key_Return);
    auto* spin = qobject_cast<IntegerSpinBox*>(view->openEditor());
    ASSERT_NE(spin, nullptr);
    // Written by the spin box itself; Tab then only has to close the editor and move on.
    spin->setValue(4);
    // The key goes where a real one goes: to the focused editor.
    ASSERT_EQ(QApplication::focusWidget(), spin);
    // Sent accepted, as the platform sends keys: an editor's delegate takes
    // Tab and the key goes no further.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(spin, &tab);
    settle();
    EXPECT_EQ(b->value().toInt(), 4);
    EXPECT_EQ(browser->currentItem()->property(), c);
    EXPECT_NE(qobject_cast<IntegerSpinBox*>(view->openEditor()), nullptr) << "Tab goes on editing the next row";

    // F2 edits the current row; Escape closes without writing.
    settle();
    // Tab left an editor open on c, so the focus goes back to the view before F2 is pressed there.
    view->setFocus();
    ViewEvents::keyPress(view, Qt::Key_F2);
    spin = qobject_cast<IntegerSpinBox*>(view->openEditor());
    ASSERT_NE(spin, nullptr);
    // The row has 9 before Escape arrives, so Escape closes the editor but has nothing to take
    // back.
    spin->setValue(9);
    ViewEvents::keyPress(spin, Qt::Key_Escape);
    settle();
    EXPECT_EQ(view->openEditor(), nullptr);
    EXPECT_EQ(c->value().toInt(), 9) << "a spin step without waitFinished is written at once";

    // Backtab edits the previous editable row, past the group header.
    ViewEvents::keyPress(view, Qt::Key_F2);
    // Fatal, because the next event is sent straight to this pointer.
    ASSERT_NE(view->openEditor(), nullptr);
    // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(view->openEditor(), &backtab);
    settle();
    EXPECT_EQ(browser->currentItem()->property(), b);
    EXPECT_NE(view->openEditor(), nullptr);
}

} // namespace
