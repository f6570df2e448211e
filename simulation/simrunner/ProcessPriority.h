#pragma once

#include <QString>

// Keeps the runner from competing with the designer: on machines with more
// than two processors the process gets the lowest scheduling priority; on
// one or two it is confined to the first processor it may use. Best effort:
// returns what was done, or why it was refused.
class ProcessPriority
{
public:
    static bool apply(QString& report);
    static int usableProcessors();
};
