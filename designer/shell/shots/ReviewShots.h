#pragma once

#include <QRect>
#include <QString>

// What the designer's review programs share (pictures for a person to look
// at, not tests): the folder the pictures go to, the designer's look, and
// pictures of the screen taken once the event loop has settled.
class ReviewShots
{
public:
    // The folder named by the program's first argument, else the working
    // folder; made when missing.
    static QString folder(int argc, char* argv[]);
    // The designer's style, palette and data folder (the program's own
    // folder unless one is given), under an organization of its own so that
    // a review run leaves the user's settings alone.
    static void useDesignerLook(QString const& applicationName, QString const& dataFolder = QString());
    // Lets queued events, repaints and window-manager replies run for about
    // rounds × 25 ms.
    static void settle(int rounds = 20);
    // Settles, then saves the whole screen, or the area of it when one is
    // given, as `name` in `folder`.
    static void shoot(QString const& folder, QString const& name, QRect const& area = QRect());
};
