/*
 * Builds the context menu of a node, triggers its entries and checks the effect on colours,
 * stacking, alignment, visibility and the undo stack. The menu is made without being shown:
 * menuOf() calls the node's protected builder, and trigger() finds an entry by its text and fires
 * it. Menu contents depend on the selection and on overlapping nodes at the moment of building, so
 * tests set these up first and build a new menu after a change. Colour dialogs are answered by
 * ColourPicker, which stands in as the prompt responder while it exists.
 */
#include "LogicEditorFixture.h"

#include <Prompt.h>
#include <PromptResponder.h>

#include <QAction>
#include <QColorDialog>
#include <QGraphicsScene>

namespace {

// The nodes in the scene are plain ObjectNodes: these members are reached
// through member pointers taken here, never by casting a node to this class.
class MenuNode : public ObjectNode
{
public:
    using ObjectNode::buildContextMenu;
    using ObjectNode::recentCustomColors;
    using ObjectNode::setNodeZValue;
};

// Picks colours in the colour dialog; an invalid colour cancels it.
class ColourPicker : public PromptResponder
{
public:
    // The responder is shared by the whole program, so the one in place before is remembered and
    // put back by the destructor. Pickers must therefore end in the reverse order of their making,
    // as local variables do.
    ColourPicker() { previous = Prompt::setResponder(this); }
    ~ColourPicker() override { Prompt::setResponder(previous); }
    PromptAnswer answer(const PromptRequest& request) override
    {
        // The answer starts out as not accepted and is returned like that for any other kind of
        // dialog and for an invalid colour.
        PromptAnswer result;
        auto* dialog = qobject_cast<QColorDialog*>(request.dialog);
        if (!dialog)
            return result;
        // The title is noted before the colour is checked, so cancelled dialogs are listed as
        // well; a test can tell "asked and cancelled" from "never asked".
        titles << dialog->windowTitle();
        if (!pick.isValid())
            return result;
        // The chosen colour travels in the dialog itself, while the answer only says that it was
        // accepted.
        dialog->setCurrentColor(pick);
        result.result = QDialog::Accepted;
        result.accepted = true;
        return result;
    }
    QColor pick;
    QStringList titles;
    PromptResponder* previous;
};

class NodeMenuTest : public LogicEditorFixture
{
protected:
    std::unique_ptr<QMenu> menuOf(const QSharedPointer<BaseObject>& o)
    {
        // The using declaration only widens access, so the member pointer still belongs to
        // ObjectNode and can be applied to a plain node. The caller owns the menu, and actions or
        // submenus taken from it must not be used after it is gone.
        return std::unique_ptr<QMenu>((nodeOf(o)->*(&MenuNode::buildContextMenu))());
    }
    static QStringList texts(const QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    static QAction* find(const QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    static QMenu* sub(const QMenu* menu, const QString& text)
    {
        // Null comes back both when the entry is missing and when it has no submenu, so tests can
        // check for an absent submenu directly.
        QAction* a = find(menu, text);
        return a ? a->menu() : nullptr;
    }
    void trigger(const QSharedPointer<BaseObject>& o, const QString& submenu, const QString& item)
    {
        // An empty submenu name means the top level. The menu lives until the end of this call,
        // long enough for the action to run. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        auto menu = menuOf(o);
        QMenu* holder = submenu.isEmpty() ? menu.get() : sub(menu.get(), submenu);
        ASSERT_TRUE(holder) << submenu.toStdString();
        QAction* action = find(holder, item);
        ASSERT_TRUE(action) << item.toStdString();
        action->trigger();
    }
    void select(std::initializer_list<QSharedPointer<BaseObject>> objects)
    {
        // The old selection is dropped first, so that exactly the given nodes are selected
        // afterwards.
        editor->scene()->clearSelection();
        for (const auto& o : objects)
            nodeOf(o)->setSelected(true);
    }
};

TEST_F(NodeMenuTest, MenuListsColoursZOrderAlignAndHide)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    open();
    auto menu = menuOf(a);
    EXPECT_EQ(texts(menu.get()), (QStringList{"Title", "Background", "-", "Bring Up", "-", "Hide"}));
    for (const QString& name : {QStringLiteral("Title"), QStringLiteral("Background")}) {
        EXPECT_EQ(texts(sub(menu.get(), name)),
            (QStringList{"Custom..", "-", "red", "green", "blue", "cyan", "magenta", "yellow"}));
    }
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(NodeMenuTest, ColourEntriesSetTheirOwnPropertyOnTheSelectionInOneStep)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 800, 0);
    open();
    const int steps = stack()->count();
    // With nothing selected, each entry changes the node under the menu and adds one step. The
    // "green" here is (0, 128, 0), not the full green of Qt::green.
    trigger(a, QStringLiteral("Title"), QStringLiteral("green"));
    EXPECT_EQ(a->getProperty(QStringLiteral("_color")).value<QColor>(), QColor(0, 128, 0));
    EXPECT_NE(b->getProperty(QStringLiteral("_color")).value<QColor>(), QColor(0, 128, 0))
        << "nothing selected: only the node under the menu";
    trigger(a, QStringLiteral("Background"), QStringLiteral("green"));
    EXPECT_EQ(a->getProperty(QStringLiteral("_background")).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(stack()->count(), steps + 2);

    select({a, b, c});
    // The menu belongs to "b", but all three selected nodes are coloured. This adds one step, from
    // steps + 2 to steps + 3, so a single undo reverts them together.
    trigger(b, QStringLiteral("Background"), QStringLiteral("magenta"));
    EXPECT_EQ(stack()->count(), steps + 3);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "MenuSelectPredefineColor");
    for (const auto& o : {a, b, c})
        EXPECT_EQ(o->getProperty(QStringLiteral("_background")).value<QColor>(), QColor(255, 0, 255));
    stack()->undo();
    EXPECT_EQ(c->getProperty(QStringLiteral("_background")).value<QColor>() == QColor(255, 0, 255), false);
}

TEST_F(NodeMenuTest, CustomColoursGoThroughThePromptAndTheTenMostRecentAreOffered)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    open();
    // The list of recent colours is static and outlives a test, so it is emptied here and again at
    // the end to keep tests independent of their order.
    MenuNode::recentCustomColors().clear();
    ColourPicker picker;
    const int steps = stack()->count();
    trigger(a, QStringLiteral("Title"), QStringLiteral("Custom.."));
    EXPECT_EQ(stack()->count(), steps) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(MenuNode::recentCustomColors().isEmpty());
    ASSERT_EQ(picker.titles, QStringList{"Select Color"});

    // Eleven colours are picked, odd rounds for the title and even ones for the background, so the
    // last are 90 for the title and 100 for the background. Both share one list, which holds ten:
    // the colour of round 0 drops out.
    for (int i = 0; i < 11; ++i) {
        picker.pick = QColor(10 * i, 171, 205);
        trigger(a, i % 2 ? QStringLiteral("Title") : QStringLiteral("Background"), QStringLiteral("Custom.."));
    }
    EXPECT_EQ(stack()->text(stack()->count() - 1), "MenuSelectCustomColor");
    EXPECT_EQ(a->getProperty(QStringLiteral("_background")).value<QColor>(), QColor(100, 171, 205));
    EXPECT_EQ(a->getProperty(QStringLiteral("_color")).value<QColor>(), QColor(90, 171, 205));
    auto menu = menuOf(a);
    const QStringList listed = texts(sub(menu.get(), QStringLiteral("Title")));
    QStringList expected{"Custom.."};
    for (int i = 1; i < 11; ++i)
        expected << QColor(10 * i, 171, 205).name().toUpper();
    EXPECT_EQ(listed.mid(0, 11), expected);
    // The oldest remaining colour comes first after "Custom..", so index 2 holds round 2: (20,
    // 171, 205) is 14, AB, CD in hexadecimal.
    EXPECT_EQ(listed.at(2), "#14ABCD");
    // A recent colour from the Title submenu colours the title.
    find(sub(menu.get(), QStringLiteral("Title")), QStringLiteral("#14ABCD"))->trigger();
    EXPECT_EQ(a->getProperty(QStringLiteral("_color")).value<QColor>(), QColor(20, 171, 205));
    MenuNode::recentCustomColors().clear();
}

TEST_F(NodeMenuTest, ZOrderEntriesFollowTheOverlappingNodes)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto over = node(QStringLiteral("TestAllKinds"), QStringLiteral("over"), 30, 30);
    auto under = node(QStringLiteral("TestAllKinds"), QStringLiteral("under"), 60, 60);
    auto apart = node(QStringLiteral("TestAllKinds"), QStringLiteral("apart"), 1000, 0);
    open();
    const int four = 4;
    const int nineteen = 19;
    (nodeOf(a)->*(&MenuNode::setNodeZValue))(true, &four);
    (nodeOf(over)->*(&MenuNode::setNodeZValue))(true, &nineteen);
    ASSERT_EQ(nodeOf(a)->getView().getZOrderPercent(), 5);
    ASSERT_EQ(nodeOf(over)->getView().getZOrderPercent(), 20);

    auto menu = menuOf(a);
    // The first three entries are the two colour submenus and a separator, so the stacking entries
    // start at index 3.
    EXPECT_EQ(texts(menu.get()).mid(3, 4), (QStringList{"Send Top", "Bring Up", "Bring Down", "Send Back"}));
    EXPECT_EQ(find(menu.get(), QStringLiteral("Send Top"))->toolTip(), "Send Top [max: 100]");
    EXPECT_EQ(find(menu.get(), QStringLiteral("Bring Up"))->toolTip(), "Bring Up [5] -> [6]");
    EXPECT_EQ(find(menu.get(), QStringLiteral("Bring Down"))->toolTip(), "Bring Down [5] -> [4]");
    EXPECT_EQ(find(menu.get(), QStringLiteral("Send Back"))->toolTip(), "Send Back [min: 0]");
    find(menu.get(), QStringLiteral("Send Top"))->trigger();
    // "Send Top" goes just above the highest overlapping node, 20 + 1 = 21, and not to the maximum
    // of 100 named in the tooltip.
    EXPECT_EQ(nodeOf(a)->getView().getZOrderPercent(), 21);
    EXPECT_FALSE(nodeOf(a)->isSelected());
    trigger(a, QString(), QStringLiteral("Send Back"));
    EXPECT_EQ(nodeOf(a)->getView().getZOrderPercent(), 0);
    // A node that overlaps nothing gets "Bring Up" alone.
    EXPECT_EQ(texts(menuOf(apart).get()).mid(3, 1), QStringList{"Bring Up"});
    EXPECT_FALSE(find(menuOf(apart).get(), QStringLiteral("Bring Down")));
}

TEST_F(NodeMenuTest, AlignEntriesDependOnTheSelectionAndRunTheKeys)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 40);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 10);
    auto c = node(QStringLiteral("TestAllKinds"), QStringLiteral("c"), 800, 25);
    open();
    select({a});
    EXPECT_FALSE(sub(menuOf(a).get(), QStringLiteral("Align")));
    select({a, b});
    auto two = menuOf(a);
    ASSERT_TRUE(sub(two.get(), QStringLiteral("Align")));
    EXPECT_EQ(find(two.get(), QStringLiteral("Align"))->toolTip(), "Align selected nodes");
    EXPECT_EQ(texts(sub(two.get(), QStringLiteral("Align"))),
        (QStringList{"Top", "Middle", "Bottom", "-", "Left", "Center", "Right"}));
    // A third node adds the distribute entries after the seven seen with two nodes, hence mid(7).
    // The menu is built anew because the earlier one reflects the old selection.
    select({a, b, c});
    auto three = menuOf(a);
    EXPECT_EQ(texts(sub(three.get(), QStringLiteral("Align"))).mid(7),
        (QStringList{"-", "Distribute horizontally", "Distribute vertically"}));
    const int steps = stack()->count();
    find(sub(three.get(), QStringLiteral("Align")), QStringLiteral("Top"))->trigger();
    // "Top" moves the nodes to the smallest y of the selection: of 40, 10 and 25 that is 10. All
    // of them move in one undo step.
    EXPECT_EQ(a->getY(), 10);
    EXPECT_EQ(c->getY(), 10);
    EXPECT_EQ(stack()->count(), steps + 1);
}

TEST_F(NodeMenuTest, HideHidesTheSelectionOrTheNodeUnderTheMenuWithoutUndo)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    open();
    const int steps = stack()->count();
    trigger(a, QString(), QStringLiteral("Hide"));
    EXPECT_FALSE(nodeOf(a)->isVisible());
    EXPECT_TRUE(nodeOf(b)->isVisible());
    // Hiding changes only what the editor shows, so the undo stack must stay as it was.
    EXPECT_EQ(stack()->count(), steps);
}

} // namespace
