/*
 * Routes Qt's messages into one list shared by the process while an object lives; the constructor
 * and the destructor both empty it, so two captures must not overlap.
 */
#include "MessageCapture.h"

namespace {
QStringList& captured()
{
    static QStringList lines;
    return lines;
}
} // namespace

MessageCapture::MessageCapture()
{
    captured().clear();
    m_Previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    // Hands later messages back to the handler found at construction.
    qInstallMessageHandler(m_Previous);
    captured().clear();
}

QStringList MessageCapture::lines() const
{
    return captured();
}

QStringList MessageCapture::linesContaining(const QString& text) const
{
    return captured().filter(text);
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    captured().append(message);
}
