#pragma once

#include "designersources_export.h"

#include <ErrorType.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>

class BaseObject;
class ConverterQueue;
class LogicCodesmith;
class LogicDocument;
class MetaLibrary;
class MetaParser;
class ProblemLog;
class ProjectFile;
class ProxyObject;
class SettingsConverter;
class SourceSink;
struct ConverterEntry;

// Keeps the C sources of the open project current and hands every change to
// the live simulation. For each file proxy it produces the generated source
// and header of a document, records a user C source as it is (parsed into
// the catalogue), or takes over a resource's converted files; for every such
// file that declares render functions it writes a simulation wrapper. The
// paths added, changed or removed since the last hand-over go to the
// simulation in one batch once nothing is converting.
//
// Everything runs on the GUI thread, driven by the project model's signals;
// deferred steps use zero-delay single-shot timers.
class DESIGNERSOURCES_EXPORT SourceManager : public QObject
{
    Q_OBJECT

public:
    SourceManager(MetaLibrary* library, ProblemLog* problemLog, SourceSink* simulation,
        const SettingsConverter* converterSettings, QObject* parent = nullptr);
    ~SourceManager() override;

    // The project's root file proxy, or null when the project is closed.
    void setProject(const QSharedPointer<BaseObject>& project);

    QString getBuildDataDir();
    QString getGeneratedDir(const QSharedPointer<ProjectFile>& file);
    QStringList getGeneratedSources() const;
    QList<QPair<QString, QString>> getGeneratedSourcesByDocument() const;
    bool isConverterResource(const QSharedPointer<ProxyObject>& proxy) const;
    bool hasGeneratedSources(const QSharedPointer<ProjectFile>& file) const;

    // The build target whose folders are used now.
    QString currentTarget() const { return target; }

    // The resource conversions (where their programs are found).
    ConverterQueue* converterQueue() const { return converters; }

signals:
    void convertingResources(const QString& file, int remaining);
    void applicationChanged(bool has);

protected slots:
    void doApplyChanges();

protected:
    // A resource of a converter type is handed to updateResource, which
    // passes it to the converter queue. Tests that stand in for a running
    // conversion override it and bracket the pretended run with
    // beginConversion and endConversion: while any conversion runs or waits
    // nothing is handed over, and documents using the resource's type wait
    // for it.
    virtual void updateResource(const QSharedPointer<ProjectFile>& file, const ConverterEntry& entry);
    void beginConversion(const QSharedPointer<ProjectFile>& file);
    void endConversion(const QSharedPointer<ProjectFile>& file, const QStringList& files);
    static QStringList readFilesList(const QString& filesPath);

    QString generatedDir(const QSharedPointer<ProjectFile>& file, bool create);
    QString cacheDir(const QSharedPointer<ProjectFile>& file, bool create);
    QString buildDataDir(bool create);
    bool isIdle() const;

    // Records a file proxy's files and writes its simulation wrapper.
    void generateSimulation(const QSharedPointer<ProjectFile>& file, QStringList files);

private:
    friend class ConverterQueue;

    struct PointerLess
    {
        bool operator()(const QSharedPointer<BaseObject>& a, const QSharedPointer<BaseObject>& b) const
        {
            return a.data() < b.data();
        }
    };
    using FileMap = std::map<QSharedPointer<BaseObject>, QStringList, PointerLess>;

    void watchObject(const QSharedPointer<BaseObject>& object);
    void unwatchObject(const QSharedPointer<BaseObject>& object);
    void watchOpenDocument(const QSharedPointer<BaseObject>& object);
    void watchResourceObject(const QSharedPointer<ProjectFile>& file);
    void updateObject(const QSharedPointer<ProjectFile>& file, bool force);
    void reportMissingTypes();
    void removeFiles(const QSharedPointer<ProjectFile>& file);
    void requeueDependants(const QString& baseName);
    bool resolveTypeDependencies(
        const QSharedPointer<BaseObject>& document, QSet<QString>& types, QSet<QString>& missing);
    void cachedTypeDependencies(const QSharedPointer<BaseObject>& document, QSet<QString>& types);
    QSharedPointer<BaseObject> documentOf(const QSharedPointer<ProjectFile>& file);
    void projectTargetChanged(const QVariant& value);
    void libraryTargetChanged(const QWeakPointer<BaseObject>& library);
    void rewatchResourceObject(const QWeakPointer<BaseObject>& file);
    void dropCaches();
    bool makeFolder(const QString& path, const QString& logGroup);
    void updateDocument(const QSharedPointer<ProjectFile>& file, bool force);
    QString ownerName(const QSharedPointer<ProjectFile>& file) const;
    QString projectFolder() const;
    // The folder name for a build target: "Default" for an empty name and,
    // reported in the problem log, for a name no folder may have.
    QString usableTarget(const QString& named);
    void logError(const QString& group, const QString& message, const QString& file);
    void markChanged(const QString& path);
    void markRemoved(const QString& path);
    bool hasFilesFor(const QSharedPointer<BaseObject>& file) const;

    MetaLibrary* library;
    ProblemLog* problemLog;
    SourceSink* simulation;
    const SettingsConverter* converterSettings;
    MetaParser* parser;
    LogicCodesmith* generator;
    QSharedPointer<ProjectFile> project;
    FileMap generatedFiles;
    QHash<QSharedPointer<ProjectFile>, QSet<QString>> typeDependencies;
    QSet<QString> changedFiles;
    QSet<QString> removedFiles;
    bool applyPending = false;
    QSet<QSharedPointer<ProjectFile>> waitingFiles;
    QSet<QString> pendingNames;
    std::function<void()> processWaiting;
    bool busy = false;
    QDateTime generatorTime;
    int runningConverters = 0;
    int queuedConversions = 0;
    ConverterQueue* converters = nullptr;
    QString target = QStringLiteral("Default");
    QHash<BaseObject*, QSharedPointer<BaseObject>> documentCache;
    QHash<BaseObject*, QSet<QString>> typeCache;
    QDateTime lastStamp;
};
