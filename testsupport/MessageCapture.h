#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the lines written to Qt's message handler while it lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();

    QStringList lines() const;
    QStringList linesContaining(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_Previous;
};
