#pragma once

namespace qb2xxemu {

// How the frame loop keeps up when frames take too long to render: first
// alternate-line fields (half the work per tick), then, still late, only
// every other tick renders. The modes end again with hysteresis once the
// work fits the frame period comfortably.
struct DegradeState
{
    bool halfField = false;
    bool skip = false; // only together with halfField
    int skipPhase = 0; // 0 or 1; a tick in phase 1 renders and delivers nothing
    int fieldParity = 0; // the first line of the next field, 0 or 1
};

} // namespace qb2xxemu
