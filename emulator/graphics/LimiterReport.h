#pragma once

namespace qb2xxemu {

// The line-0 record of the debug limiter.
struct LimiterReport
{
    int index = 0; // the last entry started on line 0
    bool effective = false; // the limiter stopped line 0
};

} // namespace qb2xxemu
