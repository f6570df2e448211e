/*
 * Builds Qt input events by hand and delivers them synchronously. Mouse, wheel and drop events go
 * to the widget that target() picks, while key events go to the given widget itself, whether or
 * not it has the focus. The events built here pass through send(), whose result tells whether a
 * handler accepted them. Drags, double clicks and key strokes are put together from the single
 * steps.
 */
#include "ViewEvents.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// Exported by Qt's GUI library for its test library: runs a key press through
// the shortcut map of the object's window, as a key from the platform is.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* object, ulong timestamp, int key,
    Qt::KeyboardModifiers modifiers, const QString& text = QString(), bool autoRepeat = false, ushort count = 1);

namespace {

bool send(QWidget* widget, QEvent* event)
{
    // Mouse and key events start out accepted. Without this reset, an event whose handler leaves
    // the flag alone would count as accepted.
    event->setAccepted(false);
    QApplication::sendEvent(widget, event);
    return event->isAccepted();
}

QPointF global(QWidget* widget, QPoint at)
{
    return QPointF(widget->mapToGlobal(at));
}

} // namespace

QWidget* ViewEvents::target(QWidget* widget)
{
    if (auto area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

bool ViewEvents::press(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QWidget* to = target(widget);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(at), global(to, at), button, button, modifiers);
    return send(to, &event);
}

bool ViewEvents::move(QWidget* widget, QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    QWidget* receiver = target(widget);
    // No single button causes a move, so the button is NoButton and the held ones go into the
    // buttons state.
    QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(to), global(receiver, to), Qt::NoButton, held, modifiers);
    return send(receiver, &event);
}

bool ViewEvents::release(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QWidget* to = target(widget);
    // The buttons state is empty because the released button no longer counts as held.
    QMouseEvent event(
        QEvent::MouseButtonRelease, QPointF(at), QPointF(at), global(to, at), button, Qt::NoButton, modifiers);
    return send(to, &event);
}

void ViewEvents::drag(
    QWidget* widget, const QVector<QPoint>& path, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // A path of one point gives a press and a release at the same place, without a move between
    // them.
    if (path.isEmpty())
        return;
    press(widget, path.first(), button, modifiers);
    for (int i = 1; i < path.size(); ++i)
        move(widget, path.at(i), button, modifiers);
    release(widget, path.last(), button, modifiers);
}

bool ViewEvents::doubleClick(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    // Qt reports a double click as press, release, double click, release. Widgets that track the
    // button state need the whole sequence, but only the double click's own result is returned.
    press(widget, at, button);
    release(widget, at, button);
    QWidget* to = target(widget);
    QMouseEvent event(
        QEvent::MouseButtonDblClick, QPointF(at), QPointF(at), global(to, at), button, button, Qt::NoModifier);
    const bool accepted = send(to, &event);
    release(widget, at, button);
    return accepted;
}

bool ViewEvents::wheel(QWidget* widget, QPoint at, int delta, bool vertical, Qt::KeyboardModifiers modifiers)
{
    QWidget* to = target(widget);
    // Only the angle delta is filled and the pixel delta stays null. A delta of -120 gives (0,
    // -120) vertically and (-120, 0) sideways.
    const QPoint angle = vertical ? QPoint(0, delta) : QPoint(delta, 0);
    QWheelEvent event(QPointF(at), global(to, at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    return send(to, &event);
}

bool ViewEvents::keyPress(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return send(widget, &event);
}

bool ViewEvents::keyRelease(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    return send(widget, &event);
}

bool ViewEvents::keyStroke(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    // What the platform does before it delivers a key press (and what Qt's
    // own test library calls): the shortcut map of the window sees it first.
    if (qt_sendShortcutOverrideEvent(widget, 0, key, modifiers))
        return true;
    // Reached only when no shortcut took the key. The release follows even if the press was
    // refused, and its result is dropped.
    const bool accepted = keyPress(widget, key, modifiers);
    keyRelease(widget, key, modifiers);
    return accepted;
}

void ViewEvents::type(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        // Qt's codes for Latin letters are those of the capitals, so "a" is sent with key 0x41
        // (Key_A) while the text stays "a". Capitals are sent without a Shift modifier, so the
        // text is what tells the case.
        const int key = character.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        send(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        send(widget, &release);
    }
}

bool ViewEvents::dropMime(
    QWidget* widget, QPoint at, const QMimeData& data, Qt::DropActions actions, bool* enterAccepted)
{
    QWidget* to = target(widget);
    QDragEnterEvent enter(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    const bool entered = send(to, &enter);
    // Written before the early return, so the caller learns of a refused enter as well.
    if (enterAccepted)
        *enterAccepted = entered;
    if (!entered)
        return false;
    QDragMoveEvent moveEvent(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    // Since send() clears the flag, the move handler has to accept for itself; an accepted enter
    // does not carry over. A refusal here ends the sequence without a drop.
    if (!send(to, &moveEvent))
        return false;
    QDropEvent drop(QPointF(at), actions, &data, Qt::NoButton, Qt::NoModifier);
    return send(to, &drop);
}
