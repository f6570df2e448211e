/*
 * Checks two lookup tables of handlers: one picks a function by the key and modifiers of a key
 * event, the other by an integer key and hands back a value. Each test builds its own registry,
 * registers lambdas that leave a trace in a local variable, feeds events or values in and reads
 * the trace. For key events the return value, the event's accepted flag and the handler that ran
 * are expected to tell the same story. Registering under a key already taken is tested for both,
 * and the two answer it differently.
 */
#include "KeyEventRegistry.h"
#include "KeyValueRegistry.h"

#include <QGraphicsItem>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using utilities::eventHandle::KeyEventRegistry;
using utilities::eventHandle::KeyValueRegistry;

// The same kind of event serves as the pattern of a registration and as the event handed in later.
// The repeat count stays 1 even for an auto-repeated release; only the autoRepeat flag differs.
QKeyEvent release(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    return QKeyEvent(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat, 1);
}

// Left with Alt and Left with Alt+Shift are both registered, so a lookup that only asked whether
// Alt is among the modifiers could run the wrong one. The expected name tells them apart.
TEST(KeyEventRegistryTest, KeyAndModifiersTogetherSelectTheHandler)
{
    KeyEventRegistry registry;
    QString ran;
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } registered[] = {
        {Qt::Key_Delete, Qt::NoModifier, "delete"},
        {Qt::Key_Delete, Qt::ShiftModifier, "shift+delete"},
        {Qt::Key_Left, Qt::AltModifier, "alt+left"},
        {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, "alt+shift+left"},
        {Qt::Key_C, Qt::ControlModifier, "ctrl+c"},
    };
    for (const auto& r : registered) {
        const QString name = QString::fromLatin1(r.name);
        // The name is captured by value because it ends with this pass of the loop, while the
        // handler runs much later; ran outlives the registry's use and is taken by reference.
        EXPECT_TRUE(registry.registerEvent(
            release(r.key, r.modifiers), [&ran, name](const QKeyEvent&) { ran = name; }, true));
    }

    // Modifiers have to match exactly, with one exception: the keypad flag is disregarded, so
    // Delete from the keypad still runs "delete". Ctrl+Delete and Ctrl+Shift+C find nothing
    // although Delete and Ctrl+C are registered, and a press of a registered key finds nothing
    // either.
    const struct
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* expected; // null: nothing runs and the event stays unaccepted
    } cases[] = {
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, "delete"},
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier, "shift+delete"},
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::ControlModifier, nullptr},
        {QEvent::KeyRelease, Qt::Key_Delete, Qt::KeypadModifier, "delete"},
        {QEvent::KeyRelease, Qt::Key_Left, Qt::AltModifier, "alt+left"},
        {QEvent::KeyRelease, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, "alt+shift+left"},
        {QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, nullptr},
        {QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier, nullptr},
        {QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, "ctrl+c"},
        {QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
        {QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, nullptr},
        {QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, nullptr},
    };
    for (const auto& c : cases) {
        ran.clear();
        QKeyEvent event(c.type, c.key, c.modifiers);
        // Starting from accepted means that an unaccepted event afterwards is the registry's doing
        // and not a leftover.
        event.accept();
        const bool handled = registry.handleEvent(event);
        SCOPED_TRACE(QKeySequence(c.key | int(c.modifiers)).toString().toStdString());
        EXPECT_EQ(handled, c.expected != nullptr);
        EXPECT_EQ(event.isAccepted(), c.expected != nullptr);
        EXPECT_EQ(ran, c.expected ? QString::fromLatin1(c.expected) : QString());
    }
}

// With the last argument false, a taken key keeps its first handler and the call returns false;
// with true the new handler takes its place and the call returns true. The count stays 1, so a
// replacement leaves no second entry behind.
TEST(KeyEventRegistryTest, SecondRegistrationReplacesOnlyWhenAsked)
{
    KeyEventRegistry registry;
    int which = 0;
    registry.registerEvent(
        release(Qt::Key_A, Qt::NoModifier), [&](const QKeyEvent&) { which = 1; }, true);
    EXPECT_FALSE(registry.registerEvent(
        release(Qt::Key_A, Qt::NoModifier), [&](const QKeyEvent&) { which = 2; }, false));
    QKeyEvent a = release(Qt::Key_A, Qt::NoModifier);
    registry.handleEvent(a);
    EXPECT_EQ(which, 1);
    EXPECT_TRUE(registry.registerEvent(
        release(Qt::Key_A, Qt::NoModifier), [&](const QKeyEvent&) { which = 3; }, true));
    registry.handleEvent(a);
    EXPECT_EQ(which, 3);
    EXPECT_EQ(registry.count(), 1);
}

// Auto-repeat is let through until acceptAutoRepeat is cleared. The counter ends at 2: one
// repeated release while allowed, none while refused, and one single release, which the flag does
// not touch.
TEST(KeyEventRegistryTest, AutoRepeatedReleasesRunOnlyWhileAllowed)
{
    KeyEventRegistry registry;
    int runs = 0;
    registry.registerEvent(
        release(Qt::Key_Up, Qt::NoModifier), [&](const QKeyEvent&) { ++runs; }, true);
    QKeyEvent repeated = release(Qt::Key_Up, Qt::NoModifier, true);
    EXPECT_TRUE(registry.handleEvent(repeated));
    registry.acceptAutoRepeat = false;
    EXPECT_FALSE(registry.handleEvent(repeated));
    EXPECT_FALSE(repeated.isAccepted());
    QKeyEvent single = release(Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(registry.handleEvent(single));
    EXPECT_EQ(runs, 2);
}

// The handler replaces its own entry while it is still running, so the registry must not destroy
// the running function under it. The first release adds 1 and installs the replacement, the second
// adds 10, which gives 11; 2 would mean that the old handler ran again.
TEST(KeyEventRegistryTest, AHandlerMayRegisterWhileItRuns)
{
    KeyEventRegistry registry;
    int runs = 0;
    registry.registerEvent(
        release(Qt::Key_B, Qt::NoModifier),
        [&](const QKeyEvent&) {
            ++runs;
            registry.registerEvent(
                release(Qt::Key_B, Qt::NoModifier), [&](const QKeyEvent&) { runs += 10; }, true);
        },
        true);
    QKeyEvent b = release(Qt::Key_B, Qt::NoModifier);
    registry.handleEvent(b);
    registry.handleEvent(b);
    EXPECT_EQ(runs, 11);
}

TEST(KeyValueRegistryTest, HandlesRegisteredKeysAndAnswersOthersWithAnInvalidValue)
{
    KeyValueRegistry<int> registry;
    EXPECT_TRUE(registry.registerID(QGraphicsItem::ItemPositionChange,
        [](const int&, const QVariant& value) { return QVariant(value.toPointF() + QPointF(1, 1)); }));
    // The handler's result comes back as the answer: (2, 3) plus (1, 1) is (3, 4). A key without a
    // handler answers with an invalid QVariant, which a caller can tell from every real value.
    EXPECT_EQ(registry.handleID(QGraphicsItem::ItemPositionChange, QPointF(2, 3)), QVariant(QPointF(3, 4)));
    EXPECT_FALSE(registry.handleID(QGraphicsItem::ItemSelectedChange, true).isValid());

    // False here means that the key was already known, not that the call was refused: the next
    // check gets the key itself back, which only the second handler returns.
    EXPECT_FALSE(registry.registerID(
        QGraphicsItem::ItemPositionChange, [](const int& key, const QVariant&) { return QVariant(key); }));
    EXPECT_EQ(registry.handleID(QGraphicsItem::ItemPositionChange, QPointF()),
        QVariant(int(QGraphicsItem::ItemPositionChange)));
}

} // namespace
