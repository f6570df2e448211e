#pragma once

#include "designershell_export.h"

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that a
// designer asked to end by the session or a terminal closes its window like
// a user would: local state saved, the simulation runner ended. One watch
// at a time; the default handling comes back when it is destroyed.
class DESIGNERSHELL_EXPORT TerminationRequest : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequest(QObject* parent = nullptr);
    ~TerminationRequest() override;

signals:
    void requested();

private:
    QSocketNotifier* m_Notifier = nullptr;
};
