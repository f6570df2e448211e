#pragma once

#include <ErrorType.h>

#include <QString>

#include <functional>

// The messages of reading one header: each goes out with the line being
// read and a column; any error marks the reading as failed.
class ScanLog
{
public:
    using Sink = std::function<void(ErrorType type, QString const& message, int line, int column)>;

    explicit ScanLog(Sink sink);

    void setLine(int line) { m_Line = line; }
    int line() const { return m_Line; }

    void error(QString const& message, int column);
    void warning(QString const& message, int column);
    void errorAt(QString const& message, int line, int column);
    void warningAt(QString const& message, int line, int column);

    // No error was reported.
    bool ok() const { return m_Ok; }

private:
    Sink m_Sink;
    int m_Line = 0;
    bool m_Ok = true;
};
