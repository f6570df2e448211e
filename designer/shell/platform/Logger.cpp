/*
 * Sends Qt's log messages to stderr through a single global logger. install() creates it and hooks
 * the message handler, which passes each message to log(); uninstall() undoes this in reverse
 * order. One mutex guards the creation and release of the logger, another the exit flag and the
 * writing of a line.
 */
#include "Logger.h"

#include <QDateTime>

#include <cstdio>
#include <memory>

namespace {

std::mutex g_LoggerMutex;
std::unique_ptr<Logger> g_Logger;
QString g_LoggerName;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (Logger* logger = Logger::getLogger(g_LoggerName))
        logger->log(type, context, text);
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

} // namespace

Logger::Logger(const QString& name)
    : m_Name(name)
{ }

Logger* Logger::getLogger(const QString& name)
{
    // The name counts only while no logger exists; later calls get the existing one whatever they
    // ask for.
    std::lock_guard<std::mutex> lock(g_LoggerMutex);
    if (!g_Logger) {
        g_Logger.reset(new Logger(name));
        g_LoggerName = name;
    }
    return g_Logger.get();
}

void Logger::freeLogger(const QString& name)
{
    std::lock_guard<std::mutex> lock(g_LoggerMutex);
    if (g_Logger && g_LoggerName == name)
        g_Logger.reset();
}

QString Logger::formatLine(QtMsgType type, const QString& name, const QString& text)
{
    return QStringLiteral("%1 [%2] %3").arg(name, QLatin1String(levelName(type)), text);
}

void Logger::log(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + formatLine(type, m_Name, text) + (goingToExit() ? QStringLiteral(" (exiting)") : QString());
    const QByteArray bytes = line.toUtf8() + '\n';
    // Taken only after the line is built: goingToExit() locks the same mutex, which one thread
    // cannot lock twice.
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void Logger::setGoingToExit(bool goingToExit)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GoingToExit = goingToExit;
}

bool Logger::goingToExit() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_GoingToExit;
}

void Logger::install(const QString& name)
{
    getLogger(name);
    qInstallMessageHandler(messageHandler);
}

void Logger::uninstall()
{
    // The handler goes first, since a message after the release would create the logger again
    // through getLogger.
    qInstallMessageHandler(nullptr);
    QString name;
    {
        // Copied in a scope of its own, as freeLogger takes this mutex itself.
        std::lock_guard<std::mutex> lock(g_LoggerMutex);
        name = g_LoggerName;
    }
    freeLogger(name);
}
