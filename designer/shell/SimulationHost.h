#pragma once

#include "designershell_export.h"

#include <ErrorType.h>

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

// What the shell uses of the live-simulation host link. The shell talks only
// to this interface; the host link that starts the simulation runner and
// speaks to it plugs in through SimPortalHost. This base class is the host
// of a designer without a runner (the tests' fakes derive from it): it
// reports nothing and accepts every request.
class DESIGNERSHELL_EXPORT SimulationHost : public QObject
{
    Q_OBJECT

public:
    explicit SimulationHost(QObject* parent = nullptr);
    ~SimulationHost() override;

    // Listens and starts the runner; failures go to log().
    virtual void start();
    virtual void forceBuild();
    virtual void softReset();
    virtual void hardReset();
    virtual void setToolchainDefinitions(const QStringList& definitions);
    virtual void setProjectDefinitions(const QStringList& definitions);
    virtual void stopAndEmpty();
    // The source manager's hand-over: changed and removed C files, and the
    // folder of the converted data.
    virtual void updateSourceFiles(const QStringList& added, const QStringList& removed);
    virtual void setDataPath(const QString& path);
    // Whether a runner is connected, so that a request will be answered by
    // a build; a host without a runner never is.
    virtual bool isConnected() const;

    // The host the designer program uses: the host link, not yet started.
    static SimulationHost* createDefault(QObject* parent);

signals:
    void log(const QString& source, ErrorType type, const QString& message);
    void beginLog(const QString& source);
    void endLog(const QString& source);
    void clearLog(const QString& source);
    void buildStatus(uint status);
    void buildProgress(int complete, int total);
    void gpuAllocTotals(int used, int total);
    void handleTotals(int used, int total);
    void displayList(quint16 chipMode, const quint32* words);
    void graphics(const QPixmap& pixmap, bool changed, bool swapped);
    void stdOut(const QString& text);
    void emulatorVersion(const QString& version);
};
