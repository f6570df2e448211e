#pragma once

#include <string>

namespace qb2xxemu {

// Operations on the calling thread.
class CurrentThread
{
public:
    // Names the calling thread. The kernel keeps at most 15 bytes of a
    // thread name; the full name is kept here for log lines.
    static void setName(const std::string& name);
    // The full name given by setName, empty when none was given.
    static std::string name();

    static void sleepMillis(int ms);
    static void yield();
};

} // namespace qb2xxemu
