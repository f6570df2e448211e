#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <mutex>

// Lets each distinct log line through once per frame: one display-list
// mistake is logged for every line of every frame by the emulator, and
// would otherwise flood the designer. At the end of a frame the lines that
// came more than once are handed back with their counts.
class RepeatedLineFilter
{
public:
    // True when the line is the first of its kind in this frame.
    bool offer(int type, QString const& line);
    // Ends the frame: the repeated lines (type, line, count), first first.
    QList<QPair<QPair<int, QString>, int>> endFrame();

private:
    std::mutex m_mutex;
    QList<QPair<QPair<int, QString>, int>> m_lines;
};
