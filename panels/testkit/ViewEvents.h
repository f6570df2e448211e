#pragma once

#include <QMimeData>
#include <QPoint>
#include <QVector>
#include <Qt>

class QAbstractScrollArea;
class QWidget;

// Events as a user makes them, sent straight to the widget that takes them
// (for a graphics view: its viewport). Positions are in that widget's
// coordinates. Every helper sends synchronously and returns whether the
// event ended accepted.
class ViewEvents
{
public:
    // The widget that receives mouse events of `widget`: the viewport of a
    // scroll area, else the widget itself.
    static QWidget* target(QWidget* widget);

    static bool press(
        QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A move with the given buttons held.
    static bool move(QWidget* widget, QPoint to, Qt::MouseButtons held = Qt::NoButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static bool release(
        QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Press at the first point, moves through the others holding the button,
    // release at the last.
    static void drag(QWidget* widget, const QVector<QPoint>& path, Qt::MouseButton button,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static bool doubleClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);

    // One wheel event; 120 is one notch up, -120 one notch down. `vertical`
    // false turns the wheel sideways (the vertical delta is then 0).
    static bool wheel(
        QWidget* widget, QPoint at, int delta, bool vertical = true, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    static bool keyPress(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static bool keyRelease(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key struck as on a keyboard: the shortcuts of the widget's window get
    // it first, as they do for the user (an action's shortcut needs its
    // window to be the active one), else the widget gets the press and the
    // release. True when a shortcut took it or the press was accepted.
    static bool keyStroke(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Text typed into the widget, one press and release per character.
    static void type(QWidget* widget, const QString& text);

    // A drag from outside entering, moving over and dropping on the widget
    // at `at`, carrying `data` (not taken). Returns whether the drop was
    // accepted; `enterAccepted` tells whether the enter event was.
    static bool dropMime(QWidget* widget, QPoint at, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction,
        bool* enterAccepted = nullptr);
};
