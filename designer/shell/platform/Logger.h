#pragma once

#include "designershell_export.h"

#include <QString>
#include <QtGlobal>

#include <mutex>

// The process-wide log: every Qt message of the designer and the libraries
// it loads ends here, one line each on standard error, stamped with the time
// and the level.
class DESIGNERSHELL_EXPORT Logger
{
public:
    static Logger* getLogger(const QString& name);
    static void freeLogger(const QString& name);

    void log(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Tells the log that the program is on its way out; lines written from
    // now on carry a mark.
    void setGoingToExit(bool goingToExit);
    bool goingToExit() const;

    // Formats one line (no time stamp), for tests.
    static QString formatLine(QtMsgType type, const QString& name, const QString& text);

    // Installs the message handler that feeds the logger; uninstall() puts
    // Qt's own handler back and frees the logger.
    static void install(const QString& name);
    static void uninstall();

private:
    explicit Logger(const QString& name);

    QString m_Name;
    bool m_GoingToExit = false;
    mutable std::mutex m_Mutex;
};
