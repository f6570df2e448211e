/*
 * Passes each message to the sink, if there is one, with the current line or a line the caller
 * names; an error also clears the ok flag, which a warning leaves alone.
 */
#include "ScanLog.h"

#include <utility>

ScanLog::ScanLog(Sink sink)
    : m_Sink(std::move(sink))
{ }

void ScanLog::error(QString const& message, int column)
{
    errorAt(message, m_Line, column);
}

void ScanLog::errorAt(QString const& message, int line, int column)
{
    m_Ok = false;
    if (m_Sink)
        m_Sink(ErrorTypeError, message, line, column);
}

void ScanLog::warning(QString const& message, int column)
{
    warningAt(message, m_Line, column);
}

void ScanLog::warningAt(QString const& message, int line, int column)
{
    if (m_Sink)
        m_Sink(ErrorTypeWarning, message, line, column);
}
