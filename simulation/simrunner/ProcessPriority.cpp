/*
 * Makes the process yield to others by a high nice value when it has processors to spare, and
 * otherwise by leaving it a single one.
 */
#include "ProcessPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int ProcessPriority::usableProcessors()
{
    // The processors this process may run on (a container may allow fewer
    // than the machine has).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed);
    // Reached when the set cannot be read, for instance because the machine has more processors
    // than cpu_set_t holds.
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

bool ProcessPriority::apply(QString& report)
{
    if (usableProcessors() > 2) {
        // On Linux the nice value and the affinity belong to the calling thread and pass to
        // threads it creates later, so this has to come before other threads start.
        if (setpriority(PRIO_PROCESS, 0, 19) != 0) {
            report = QStringLiteral("lowering the priority was refused: ") + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        report = QStringLiteral("running at the lowest priority");
        return true;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        report = QStringLiteral("reading the processor set was refused: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Takes the lowest allowed number: a set of 2 and 3 confines to 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            report
                = QStringLiteral("confining to one processor was refused: ") + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        report = QStringLiteral("confined to processor %1").arg(cpu);
        return true;
    }
    report = QStringLiteral("no processor in the process's set");
    return false;
}
