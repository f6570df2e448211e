#include "RepeatedLineFilter.h"

bool RepeatedLineFilter::offer(int type, QString const& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_lines) {
        if (entry.first.first == type && entry.first.second == line) {
            ++entry.second;
            return false;
        }
    }
    // A frame has few distinct lines; past this the oldest ones are not
    // recognised again, which only costs a repeated line.
    if (m_lines.size() >= 64)
        m_lines.removeFirst();
    m_lines.append(qMakePair(qMakePair(type, line), 1));
    return true;
}

QList<QPair<QPair<int, QString>, int>> RepeatedLineFilter::endFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<QPair<QPair<int, QString>, int>> repeated;
    for (auto const& entry : m_lines)
        if (entry.second > 1)
            repeated.append(entry);
    m_lines.clear();
    return repeated;
}
