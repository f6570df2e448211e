#pragma once

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <chrono>
#include <ctime>

// The yardstick of the document loading benchmarks: a bare QXmlStreamReader
// pass over a file, every token read and nothing kept, timed in the same
// iterations as the load it is compared with.

// Wall-clock and processor time of the calling thread since it was made.
class Stopwatch
{
public:
    Stopwatch()
        : m_Wall(std::chrono::steady_clock::now())
        , m_Cpu(cpuSeconds())
    { }
    double wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Wall).count(); }
    double cpu() const { return cpuSeconds() - m_Cpu; }

private:
    static double cpuSeconds()
    {
        timespec now = {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    std::chrono::steady_clock::time_point m_Wall;
    double m_Cpu;
};

// The number of elements of the file; -1 when it does not read.
inline qint64 plainReaderPass(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader reader(&file);
    qint64 elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return reader.hasError() ? -1 : elements;
}

// Load and pass times summed over the iterations of one benchmark, and the
// counters made of them: `reader_ms` (the pass), `ratio` (load over pass)
// and `cpu_ratio` (the same in processor time, which a busy machine
// disturbs less).
struct LoadAgainstReader
{
    double loadWall = 0;
    double loadCpu = 0;
    double readWall = 0;
    double readCpu = 0;

    // Times one reader pass; false when the file did not read.
    bool timeReaderPass(QString const& path)
    {
        Stopwatch const watch;
        bool const read = plainReaderPass(path) >= 0;
        readWall += watch.wall();
        readCpu += watch.cpu();
        return read;
    }
    // Adds one load timed by `watch`; gives its wall-clock time.
    double addLoad(Stopwatch const& watch)
    {
        double const wall = watch.wall();
        loadWall += wall;
        loadCpu += watch.cpu();
        return wall;
    }
    template <class State>
    void report(State& state) const
    {
        state.counters["reader_ms"] = 1e3 * readWall / double(state.iterations());
        state.counters["ratio"] = readWall > 0 ? loadWall / readWall : 0;
        state.counters["cpu_ratio"] = readCpu > 0 ? loadCpu / readCpu : 0;
    }
};
