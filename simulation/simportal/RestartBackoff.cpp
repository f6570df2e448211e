/*
 * Doubles the delay after each short, unrequested run; the default policy gives 250, 500, 1000 and
 * so on up to 8000.
 */
#include "RestartBackoff.h"

#include <algorithm>

int RestartBackoff::delayAfter(qint64 ranMs, bool requested)
{
    if (ranMs >= m_policy.healthyRunMs)
        m_next = m_policy.firstDelayMs;
    if (requested || ranMs >= m_policy.healthyRunMs)
        return 0;
    int const delay = m_next;
    // Doubling in 64 bits cannot overflow before the cap applies.
    m_next = int(std::min<qint64>(qint64(m_next) * 2, m_policy.maxDelayMs));
    return delay;
}
