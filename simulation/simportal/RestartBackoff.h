#pragma once

#include "simportal_export.h"

#include <QtGlobal>

// How long to wait before starting the runner again after it ended. A
// runner that dies soon after its start is restarted with growing delays
// (so a runner that cannot live does not spin the designer), capped; a run
// that lasted long enough counts as healthy and starts the sequence over.
// An end the designer asked for (a kill) restarts at once and leaves the
// sequence alone.
class SIMPORTAL_EXPORT RestartBackoff
{
public:
    struct Policy
    {
        int firstDelayMs = 250;
        int maxDelayMs = 8000;
        int healthyRunMs = 10000;
    };

    RestartBackoff() = default;
    explicit RestartBackoff(Policy const& policy)
        : m_policy(policy)
        , m_next(policy.firstDelayMs)
    { }

    // The delay before the next start, given how long the ended run lasted
    // and whether the designer ended it itself.
    int delayAfter(qint64 ranMs, bool requested);

private:
    Policy m_policy;
    int m_next = Policy().firstDelayMs;
};
