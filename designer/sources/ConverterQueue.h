#pragma once

#include "ConverterEntry.h"
#include "designersources_export.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include <deque>
#include <memory>

class BaseObject;
class ProjectFile;
class SourceManager;

// The resource conversions of a source manager. A resource whose converter
// inputs or outputs are out of date gets its properties written to
// `<name>.properties` in its cache folder and its converter program started
// on them; the `<name>.files` list the program leaves names what it made.
// One converter runs at a time, the others wait in order. While any runs or
// waits the source manager is not idle: nothing is handed to the simulation
// and documents using the resource's type wait for it.
//
// Converter programs are started by absolute path from the program folder
// (the designer's own folder unless set otherwise), never through PATH.
// A program that cannot be started, crashes or leaves an incomplete output
// counts as a failed conversion and is reported in the problem log.
class DESIGNERSOURCES_EXPORT ConverterQueue : public QObject
{
    Q_OBJECT

public:
    // A conversion running longer than this is stopped and counts as failed.
    static constexpr int DefaultTimeoutMs = 5 * 60 * 1000;

    explicit ConverterQueue(SourceManager* manager);
    ~ConverterQueue() override;

    void setProgramFolder(const QString& folder);
    QString programFolder() const { return folder; }
    void setTimeout(int milliseconds) { timeoutMs = milliseconds; }

    // Converts the resource when needed, else takes over its last outputs.
    void updateResource(const QSharedPointer<ProjectFile>& file, const ConverterEntry& entry);

    // A resource that leaves the project: its waiting conversion is dropped
    // when its turn comes, and a running one's outputs are not taken over.
    void forget(const QSharedPointer<ProjectFile>& file);

    // Conversions started and not finished, and those waiting their turn.
    int running() const { return runningCount; }
    int waiting() const { return int(queue.size()); }
    bool isIdle() const { return running() == 0 && waiting() == 0; }

    // The absolute path of a converter program, or empty when the entry's
    // Tool is not a plain file name.
    QString programPath(const ConverterEntry& entry) const;

    // True, with the reason, when the resource must be converted.
    static bool checkConverterCache(const QSharedPointer<BaseObject>& object, const QString& propertiesPath,
        const QString& filesPath, const QString& programPath, QString& reason);
    static bool compareProperties(const QSharedPointer<BaseObject>& object, const QString& propertiesPath);
    static bool filesListUpToDate(const QString& filesPath, const QString& propertiesPath);
    static bool writeResourceProperties(
        const QSharedPointer<BaseObject>& object, const QString& propertiesPath, const QString& resourceFile);

private:
    struct Conversion;
    using ConversionPtr = std::shared_ptr<Conversion>;

    void startConverter(ConversionPtr conversion);
    void startNext();
    void setPaths(const ConversionPtr& conversion, const QSharedPointer<ProjectFile>& file);
    void converterFinished(const ConversionPtr& conversion);
    void reportFailure(const ConversionPtr& conversion, const QString& reason);

    SourceManager* manager;
    QString folder;
    int timeoutMs = DefaultTimeoutMs;
    // Waiting conversions; the first stays here until it starts.
    std::deque<ConversionPtr> queue;
    ConversionPtr current;
    // Conversions by resource name from the decision until they start.
    QHash<QString, ConversionPtr> queued;
    int runningCount = 0;
};
