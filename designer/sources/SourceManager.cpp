/*
 * Keeps the source files derived from a project in step with its tree. A watched change ends in
 * updateObject(), which chooses by type: documents go through the code generator, resources
 * through the converter queue, and hand-written sources are passed on as they are. Documents whose
 * types are not ready wait in waitingFiles. When no conversion is outstanding, processWaiting()
 * retries them and schedules doApplyChanges(), which hands the collected changedFiles and
 * removedFiles to the sink in one call. The busy flag, isIdle() and pendingNames keep these steps
 * in order.
 */
#include "SourceManager.h"

#include "ConverterEntry.h"
#include "ConverterQueue.h"
#include "SettingsConverter.h"
#include "SourceSink.h"

#include <BaseObjectSignals.h>
#include <BuildTargetName.h>
#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaParser.h>
#include <ProblemLog.h>
#include <ProjectFile.h>
#include <ProjectFileResource.h>
#include <ProjectFileSignals.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString kWaitingGroup = QStringLiteral("SOURCESWAITING");
constexpr qint64 kFileClockSlackMs = 50;

// These types take the generation route in updateDocument(). A type missing here falls through to
// the converter table in updateObject().
bool isDocumentType(const QString& type)
{
    return type == QLatin1String("_LogicDocument") || type == QLatin1String("_ActorDocument")
        || type == QLatin1String("_WidgetDocument") || type == QLatin1String("_PageDocument")
        || type == QLatin1String("_ApplicationDocument");
}

// The time of a file on disk; invalid when it does not exist.
QDateTime fileTime(const QString& path)
{
    // A new QFileInfo is built for each call because the class caches what it has read; a reused
    // one could give the time from before a file was rewritten.
    QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

// Decides whether a property change can affect the outputs. A change on the proxy itself counts
// unless its type marks that property internal, so a property unknown to the type counts too. Any
// other sender counts only if it is the object the proxy currently holds.
bool passesChangeTest(ProjectFile* file, BaseObject* sender, const QString& name)
{
    if (sender == file) {
        auto type = file->getSafeType();
        return !(type && type->properties.contains(name) && type->properties.value(name).internal);
    }
    return sender && sender == file->getObject().data();
}

} // namespace

// The library is used without a null test and must be given. The log, the sink and the converter
// settings may be null; their work is then left out.
SourceManager::SourceManager(MetaLibrary* library, ProblemLog* problemLog, SourceSink* simulation,
    const SettingsConverter* converterSettings, QObject* parent)
    : QObject(parent)
    , library(library)
    , problemLog(problemLog)
    , simulation(simulation)
    , converterSettings(converterSettings)
{
    parser = new MetaParser(library, this);
    connect(parser, &MetaParser::log, this,
        [this](const QString& file, ErrorType type, const QString& message, int line, int column) {
            if (!this->problemLog)
                return;
            QMap<QString, QVariant> data;
            data.insert(QStringLiteral("file"), file);
            data.insert(QStringLiteral("line"), line);
            data.insert(QStringLiteral("column"), column);
            this->problemLog->add(type, QStringLiteral("MetaParser::") + file,
                message + QStringLiteral("<br>(file '") + file + QStringLiteral("', line ") + QString::number(line)
                    + QStringLiteral(", column ") + QString::number(column) + QLatin1Char(')'),
                data);
        });
    // The group must be built exactly as in the log handler above, or the old messages of a file
    // would stay after it is parsed again.
    connect(parser, &MetaParser::clearLog, this, [this](const QString& file) {
        if (this->problemLog)
            this->problemLog->clear(QStringLiteral("MetaParser::") + file);
    });
    connect(parser, &MetaParser::applicationChanged, this, &SourceManager::applicationChanged);

    generator = new LogicCodesmith(library, this);
    connect(generator, &LogicCodesmith::log, this, [this](const QString& file, ErrorType type, const QString& message) {
        if (!this->problemLog)
            return;
        QMap<QString, QVariant> data;
        data.insert(QStringLiteral("file"), file);
        this->problemLog->add(type, QStringLiteral("LogicCodesmith::") + file,
            message + QStringLiteral("<br>(file '") + file + QStringLiteral("')"), data);
    });
    connect(generator, &LogicCodesmith::clearLog, this, [this](const QString& file) {
        if (this->problemLog)
            this->problemLog->clear(QStringLiteral("LogicCodesmith::") + file);
    });

    // A newer generator makes every output out of date.
    generatorTime = fileTime(QCoreApplication::applicationDirPath() + QStringLiteral("/libCodesmith.so"));

    converters = new ConverterQueue(this);
}

// Counts conversions that run, conversions that are queued and the queue's own state. While this
// is false, waiting documents are not retried and nothing is handed to the sink.
bool SourceManager::isIdle() const
{
    return runningConverters == 0 && queuedConversions == 0 && converters->isIdle();
}

SourceManager::~SourceManager() = default;

void SourceManager::logError(const QString& group, const QString& message, const QString& file)
{
    if (!problemLog)
        return;
    QMap<QString, QVariant> data;
    data.insert(QStringLiteral("file"), file);
    problemLog->add(ErrorTypeError, group, message + QStringLiteral("<br>(file '") + file + QStringLiteral("')"), data);
}

// Both caches go together: typeCache is keyed by a document's address, and an entry that outlived
// its document could match a new one at the same address.
void SourceManager::dropCaches()
{
    documentCache.clear();
    typeCache.clear();
    // File times come from a coarser clock that lags this one by up to a
    // tick: a file written just after this moment can carry a time just
    // before it, and must still count as newer than the caches.
    lastStamp = QDateTime::currentDateTime().addMSecs(-kFileClockSlackMs);
}

void SourceManager::setProject(const QSharedPointer<BaseObject>& newProject)
{
    // Set before any watching or unwatching below, since both can end in processWaiting().
    processWaiting = [this]() { reportMissingTypes(); };

    if (project) {
        QSharedPointer<ProjectFile> old = project;
        // Unwatching moves the outputs of each visited file into removedFiles, which the hand-over
        // below then reports.
        old->recurse(
            [this](QSharedPointer<BaseObject> object) {
                unwatchObject(object);
                return true;
            },
            true);
        disconnect(old->getSignals(), nullptr, this, nullptr);
        // doApplyChanges() returns at once without this flag. It is called directly rather than by
        // timer so that the removals reach the sink before it is emptied; it still holds back
        // while conversions are outstanding.
        applyPending = true;
        doApplyChanges();
        if (simulation)
            simulation->stopAndEmpty();
        target = QStringLiteral("Default");
        generatedFiles.clear();
        typeDependencies.clear();
        waitingFiles.clear();
        dropCaches();
    }

    // A null object, or one that is no ProjectFile, gives a null project: the old one is closed
    // and nothing new is watched.
    project = newProject.dynamicCast<ProjectFile>();
    if (!project)
        return;
    // The project must already be set, as usableTarget() names its log group after it, and the
    // target must be known before the children are watched, because their output folders contain
    // it.
    target = usableTarget(project->getProperty(QStringLiteral("_target")).toString());
    project->watchProperty(QStringLiteral("_target"), this,
        [this](BaseObject*, const QString&, const QVariant& value) { projectTargetChanged(value); });
    project->watchChildren(
        this, [this](QSharedPointer<BaseObject> object) { watchObject(object); },
        [this](QSharedPointer<BaseObject> object) { unwatchObject(object); }, true);
    // A document that waits from the start (the last one watched, say) is
    // reported now rather than at some later, unrelated update.
    if (!busy && isIdle() && !waitingFiles.isEmpty())
        processWaiting();
}

void SourceManager::watchObject(const QSharedPointer<BaseObject>& object)
{
    QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>();
    if (!file) {
        watchOpenDocument(object);
        return;
    }
    // The handlers hold a weak pointer. A strong one would sit in a connection on the file's own
    // signals and keep the file alive for as long as that connection exists.
    QWeakPointer<BaseObject> weak = object;
    connect(file->getSignals(), &ProjectFileSignals::fileChanged, this, [this, weak]() {
        if (auto f = weak.toStrongRef().dynamicCast<ProjectFile>())
            updateObject(f, false);
    });
    connect(file->getSignals(), &BaseObjectSignals::propertyChanged, this,
        [this, weak](BaseObject* sender, const QString& name, const QVariant&) {
            auto f = weak.toStrongRef().dynamicCast<ProjectFile>();
            if (!f)
                return;
            // Rewatching waits for the next turn of the event loop, so the edited object is looked
            // up after the handlers of this change have finished.
            if (sender == f.data() && name == QLatin1String("opened"))
                QTimer::singleShot(0, this, [this, weak]() { rewatchResourceObject(weak); });
            if (passesChangeTest(f.data(), sender, name))
                updateObject(f, false);
        });
    watchResourceObject(file);
    // This is the root of a linked library, whose own target matters to its files. The main
    // project's target is watched in setProject().
    if (file->getObjectTypeName() == QLatin1String("_ProjectRoot") && file != project)
        file->watchProperty(QStringLiteral("_target"), this,
            [this, weak](BaseObject*, const QString&, const QVariant&) { libraryTargetChanged(weak); });
    updateObject(file, false);
}

// The object whose property edits a resource proxy follows.
static QSharedPointer<BaseObject> editedObjectOf(const QSharedPointer<ProjectFile>& file)
{
    if (file.dynamicCast<ProjectFileResource>())
        return file->getHiddenObject();
    return QSharedPointer<BaseObject>();
}

void SourceManager::watchOpenDocument(const QSharedPointer<BaseObject>& object)
{
    // A document opened in an editor becomes its link's object; its property
    // edits are announced on its own carrier only, so they are watched there.
    QSharedPointer<ProjectFile> link = object->getParent().dynamicCast<ProjectFile>();
    // Resource proxies are left out because watchResourceObject() already follows their object; a
    // second connection would run the update twice for one edit.
    if (!link || link.dynamicCast<ProjectFileResource>() || link->getObject() != object)
        return;
    QWeakPointer<BaseObject> weak = link;
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this,
        [this, weak](BaseObject* sender, const QString& name, const QVariant&) {
            auto f = weak.toStrongRef().dynamicCast<ProjectFile>();
            if (f && passesChangeTest(f.data(), sender, name))
                updateObject(f, false);
        });
}

void SourceManager::watchResourceObject(const QSharedPointer<ProjectFile>& file)
{
    // Property changes of the object are announced on its own carrier only,
    // so edits of a resource's properties and of an open document are
    // watched there.
    QSharedPointer<BaseObject> object = editedObjectOf(file);
    if (!object)
        return;
    QWeakPointer<BaseObject> weak = file;
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this,
        [this, weak](BaseObject* sender, const QString& name, const QVariant&) {
            auto f = weak.toStrongRef().dynamicCast<ProjectFile>();
            if (f && passesChangeTest(f.data(), sender, name))
                updateObject(f, false);
        });
}

void SourceManager::rewatchResourceObject(const QWeakPointer<BaseObject>& weak)
{
    auto file = weak.toStrongRef().dynamicCast<ProjectFile>();
    if (!file)
        return;
    QSharedPointer<BaseObject> object = editedObjectOf(file);
    if (!object)
        return;
    // Qt does not merge equal connections, so the earlier one is dropped first. Otherwise each
    // opening of the resource would add one more update per edit.
    disconnect(object->getSignals(), &BaseObjectSignals::propertyChanged, this, nullptr);
    watchResourceObject(file);
}

void SourceManager::unwatchObject(const QSharedPointer<BaseObject>& object)
{
    if (!object)
        return;
    disconnect(object->getSignals(), nullptr, this, nullptr);
    QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>();
    if (!file)
        return;
    if (QSharedPointer<BaseObject> edited = editedObjectOf(file))
        disconnect(edited->getSignals(), nullptr, this, nullptr);
    // The file leaves the waiting set and the converter queue before its outputs are withdrawn, so
    // neither brings it back.
    waitingFiles.remove(file);
    converters->forget(file);
    removeFiles(file);
    // removeFiles() may have put documents that used this file's type back into the waiting set;
    // they are retried now if nothing is running.
    if (!busy && isIdle() && processWaiting)
        processWaiting();
}

// Together with markRemoved() this keeps the two sets disjoint, and the last call wins: a path
// removed and then written again before the hand-over is reported as changed only.
void SourceManager::markChanged(const QString& path)
{
    removedFiles.remove(path);
    changedFiles.insert(path);
}

void SourceManager::markRemoved(const QString& path)
{
    changedFiles.remove(path);
    removedFiles.insert(path);
    // The parser is told at once, not at the hand-over, so it does not keep a file that has
    // already been withdrawn.
    parser->removeFile(path);
}

// Dependencies are matched by base name, which serves as the type name: if the file Door changes
// or goes, each document with "Door" among its recorded types is queued. This only queues; the
// caller has to start the retry.
void SourceManager::requeueDependants(const QString& baseName)
{
    for (auto it = typeDependencies.constBegin(); it != typeDependencies.constEnd(); ++it)
        if (it.value().contains(baseName))
            waitingFiles.insert(it.key());
}

void SourceManager::removeFiles(const QSharedPointer<ProjectFile>& file)
{
    auto it = generatedFiles.find(file);
    if (it != generatedFiles.end()) {
        for (const QString& path : it->second)
            markRemoved(path);
        generatedFiles.erase(it);
    }
    // Dropped before the dependants are queued, so a document that lists its own name does not
    // queue itself.
    typeDependencies.remove(file);
    QString const name = file->getBaseName();
    // A name left pending would hold back its users for a file that is gone.
    pendingNames.remove(name);
    requeueDependants(name);
}

bool SourceManager::hasFilesFor(const QSharedPointer<BaseObject>& file) const
{
    return generatedFiles.find(file) != generatedFiles.end();
}

// Routes one file by its type. Only documents heed force; the other routes do the same work either
// way.
void SourceManager::updateObject(const QSharedPointer<ProjectFile>& file, bool force)
{
    if (!project || !file)
        return;
    // A file newer than the caches empties them before it is read. With the 50 ms slack, caches
    // dropped at 10:00:01.000 carry the stamp 10:00:00.950, so a file time of 10:00:00.990 still
    // counts as newer.
    QDateTime const time = fileTime(file->getFileName());
    if (!lastStamp.isValid() || (time.isValid() && lastStamp < time))
        dropCaches();
    // Marked pending before any work starts, so that a document using this name waits until its
    // outputs are settled.
    pendingNames.insert(file->getBaseName());

    QStringList files;
    QString const type = file->getObjectTypeName();
    // A file without a type takes no route and goes on with an empty list, as does one whose type
    // has no converter entry.
    if (type.isEmpty()) {
    } else if (type == QLatin1String("_ProjectRoot")) {
        // The root of a linked library comes here too. The folder is derived from the main
        // project, so the path is the same for both.
        if (simulation)
            simulation->setDataPath(buildDataDir(true));
    } else if (type == QLatin1String("_SourceFile")) {
        files.append(file->getFileName());
    } else if (isDocumentType(type)) {
        updateDocument(file, force);
        return;
    } else if (converterSettings) {
        // The first entry with this type is used and later ones are ignored. The return skips the
        // hand-over below, because endConversion() makes it when the converter's files are there.
        for (const ConverterEntry& entry : converterSettings->converters) {
            if (entry.MetaType == type) {
                updateResource(file, entry);
                return;
            }
        }
    }
    generateSimulation(file, files);
    if (!busy && isIdle() && processWaiting)
        processWaiting();
}

void SourceManager::updateDocument(const QSharedPointer<ProjectFile>& file, bool force)
{
    QString const dir = generatedDir(file, false);
    // baseName() stops at the first dot, so "Door.v2.xml" gives "Door__Generated.c" and "Door.h".
    QString const base = QFileInfo(file->getFileName()).baseName();
    QString const source = dir + base + QStringLiteral("__Generated.c");
    QString const header = dir + base + QStringLiteral(".h");

    QSharedPointer<LogicDocument> document = documentOf(file).dynamicCast<LogicDocument>();
    QSet<QString> types;
    QSet<QString> missing;
    bool const ready = document && resolveTypeDependencies(document, types, missing);
    // Recorded even when the document is not ready: requeueDependants() and the report of missing
    // types both read this entry.
    typeDependencies.insert(file, types);
    if (!ready) {
        generateSimulation(file, QStringList());
        // No retry is started from here, since it would find the same state. The file waits for a
        // later update, removal or finished conversion.
        waitingFiles.insert(file);
        return;
    }

    QStringList files;
    // A folder that cannot be made leaves the document without outputs: say
    // so under the generator's group of its source and hand nothing over.
    if (makeFolder(dir, QStringLiteral("LogicCodesmith::") + source)) {
        QDateTime const documentTime = fileTime(file->getFileName());
        QDateTime const sourceTime = fileTime(source);
        QDateTime const headerTime = fileTime(header);
        // Both outputs must exist and be no older than the document and the generator; equal times
        // count as current. With a document from 12:00:05, a source from 12:00:06 and a header
        // from 12:00:04, the header is stale and both files are generated again.
        bool regenerate = force || !sourceTime.isValid() || !headerTime.isValid()
            || (documentTime.isValid() && (sourceTime < documentTime || headerTime < documentTime))
            || (generatorTime.isValid() && (sourceTime < generatorTime || headerTime < generatorTime));
        if (!regenerate) {
            // The outputs of the types this document uses count as inputs as well. If the header
            // of Door was written at 12:00:10, a user of Door generated at 12:00:06 is stale
            // although its own document has not changed.
            for (const auto& entry : generatedFiles) {
                auto producer = entry.first.dynamicCast<ProjectFile>();
                if (!producer || !types.contains(producer->getBaseName()))
                    continue;
                for (const QString& path : entry.second) {
                    QDateTime const t = fileTime(path);
                    if (t.isValid() && (t > sourceTime || t > headerTime)) {
                        regenerate = true;
                        break;
                    }
                }
                if (regenerate)
                    break;
            }
        }
        QSet<QString> failed;
        if (regenerate) {
            // The generator writes each file atomically and reports a file it
            // cannot write; such a file is not handed over.
            auto watch = connect(generator, &LogicCodesmith::log, this,
                [&failed, &source, &header](const QString&, ErrorType type, const QString& message) {
                    if (type != ErrorTypeError)
                        return;
                    // This depends on the exact start of the generator's message. If the wording
                    // changed, a failed write would go unnoticed and an older file still on disk
                    // would be handed over as current.
                    for (const QString& path : {source, header})
                        if (message.startsWith(QStringLiteral("Unable to write file '") + path + QLatin1Char('\'')))
                            failed.insert(path);
                });
            generator->generate(document, file->getBaseName(), source, header);
            // The handler refers to local variables of this call, so it must be disconnected
            // before they go out of scope.
            disconnect(watch);
        }
        // Outputs that were already current are listed too, so the list is complete even when
        // nothing was generated.
        for (const QString& path : {source, header})
            if (!failed.contains(path) && QFileInfo::exists(path))
                files.append(path);
    }
    generateSimulation(file, files);
    if (!busy && isIdle() && processWaiting)
        processWaiting();
}

bool SourceManager::makeFolder(const QString& path, const QString& logGroup)
{
    QString const clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir() || QDir().mkpath(clean))
        return true;
    logError(logGroup, QStringLiteral("Unable to make folder '") + clean + QLatin1Char('\''), clean);
    return false;
}

QSharedPointer<BaseObject> SourceManager::documentOf(const QSharedPointer<ProjectFile>& file)
{
    // The document loaded into the proxy is the one the user edits: it wins
    // over a copy read from disk before it was loaded. A file that has no
    // document yet (added to the tree before its object is set, or not yet
    // saved) is not remembered as having none.
    QSharedPointer<BaseObject> const loaded = file->getObject();
    auto it = documentCache.constFind(file.data());
    if (it != documentCache.constEnd() && (!loaded || it.value() == loaded))
        return it.value();
    QSharedPointer<BaseObject> object = loaded ? loaded : file->getHiddenObject();
    if (object)
        documentCache.insert(file.data(), object);
    else
        documentCache.remove(file.data());
    return object;
}

void SourceManager::cachedTypeDependencies(const QSharedPointer<BaseObject>& document, QSet<QString>& types)
{
    auto it = typeCache.constFind(document.data());
    if (it != typeCache.constEnd()) {
        types = it.value();
        return;
    }
    QSharedPointer<LogicDocument> logic = document.dynamicCast<LogicDocument>();
    // Any other kind of object leaves types untouched and is not cached.
    if (!logic)
        return;
    QSet<QString> listed;
    // The same set is given for both results, which merges the two kinds of dependency into one
    // list.
    generator->listTypeDependencies(logic, listed, listed);
    typeCache.insert(document.data(), listed);
    types = listed;
}

// Ready means that each remaining name is known to the library and not pending. Names starting
// with an underscore are dropped from types and never awaited. For {_Base, Door, Lamp} with Door
// unknown and Lamp pending, types becomes {Door, Lamp}, missing becomes {Door} and the result is
// false.
bool SourceManager::resolveTypeDependencies(
    const QSharedPointer<BaseObject>& document, QSet<QString>& types, QSet<QString>& missing)
{
    cachedTypeDependencies(document, types);
    bool ready = true;
    // The loop runs over a copy because it removes names from types.
    QSet<QString> const copy = types;
    for (const QString& name : copy) {
        if (name.startsWith(QLatin1Char('_'))) {
            types.remove(name);
        } else if (!library->get(name)) {
            missing.insert(name);
            ready = false;
        } else if (pendingNames.contains(name)) {
            ready = false;
        }
    }
    return ready;
}

// Retries the waiting files until a pass leaves exactly the set it began with, since one
// document's outputs can make another ready. If a pass starts with {A, B} and only A waits again,
// {A} gets another pass; if A then still waits, the loop ends and A is reported.
void SourceManager::reportMissingTypes()
{
    QSet<QSharedPointer<ProjectFile>> batch;
    do {
        // Keeps updateObject() from calling processWaiting() again from inside this loop.
        busy = true;
        batch = waitingFiles;
        waitingFiles.clear();
        for (const auto& file : batch)
            updateObject(file, false);
        busy = false;
    } while (waitingFiles != batch);

    // While conversions are outstanding, types may still turn up, so nothing is reported yet. Once
    // idle, an empty batch adds no message.
    if (isIdle() && problemLog) {
        problemLog->markClear(kWaitingGroup);
        for (const auto& file : batch) {
            QString text = QStringLiteral("Unable to generate source files for '") + file->getFileName()
                + QStringLiteral("'. Missing one or more object types\n<ul>\n");
            auto it = typeDependencies.constFind(file);
            if (it == typeDependencies.constEnd()) {
                text += QStringLiteral("<li>Project file already removed</li>\n");
            } else {
                QStringList names(it.value().begin(), it.value().end());
                // The order of a set is not fixed; sorting keeps the message text the same from
                // one run to the next.
                names.sort();
                for (const QString& name : names)
                    if (!library->get(name))
                        text += QStringLiteral("<li>") + name + QStringLiteral("</li>\n");
            }
            text += QStringLiteral("</ul>\n");
            problemLog->add(ErrorTypeError, kWaitingGroup, text);
        }
        problemLog->clearMarked();
    }

    // The flag stays set if conversions are still running; endConversion() comes back here once
    // they are done. Several timers may be started in one turn, but the first to run clears the
    // flag and the others return at once.
    applyPending = true;
    if (isIdle())
        QTimer::singleShot(0, this, &SourceManager::doApplyChanges);
}

void SourceManager::doApplyChanges()
{
    if (!applyPending || !isIdle())
        return;
    applyPending = false;
    if (!changedFiles.isEmpty() || !removedFiles.isEmpty()) {
        QStringList changed(changedFiles.begin(), changedFiles.end());
        QStringList removed(removedFiles.begin(), removedFiles.end());
        changed.sort();
        removed.sort();
        // Both sets are emptied before the sink is called, so paths marked during that call are
        // kept for the next hand-over.
        changedFiles.clear();
        removedFiles.clear();
        if (simulation)
            simulation->updateSourceFiles(changed, removed);
    }
    // Done even when no path has changed, so the next round reads documents and their types anew.
    dropCaches();
}

void SourceManager::projectTargetChanged(const QVariant& value)
{
    // The usable names are compared: going from an empty name to an unusable one gives "Default"
    // both times and changes nothing.
    QString const next = usableTarget(value.toString());
    if (next == target)
        return;
    // The files are collected first because unwatching erases entries from generatedFiles. The
    // project is left out, so the watches set in setProject() stay in place.
    QList<QSharedPointer<BaseObject>> files;
    for (const auto& entry : generatedFiles)
        if (entry.first != project)
            files.append(entry.first);
    // All old outputs are withdrawn before any file is watched under the new target, whose name is
    // part of the output folders.
    for (const auto& file : files)
        unwatchObject(file);
    target = next;
    for (const auto& file : files)
        watchObject(file);
}

void SourceManager::libraryTargetChanged(const QWeakPointer<BaseObject>& weak)
{
    QSharedPointer<BaseObject> linked = weak.toStrongRef();
    if (!linked || !project)
        return;
    dropCaches();
    linked->recurse(
        [this](QSharedPointer<BaseObject> object) {
            // The update is forced because a new target alters none of the file times that
            // updateDocument() compares. Files without an entry in generatedFiles are passed over.
            if (auto file = object.dynamicCast<ProjectFile>())
                if (hasFilesFor(file))
                    updateObject(file, true);
            return true;
        },
        false);
}

QString SourceManager::usableTarget(const QString& named)
{
    // The target names folders below the project: a name that would lead
    // elsewhere (or break the folder) is not used.
    QString const group = QStringLiteral("LogicCodesmith::") + (project ? project->getFileName() : QString());
    // Cleared on each call, so the message goes away once the name is usable.
    if (problemLog)
        problemLog->clear(group);
    if (named.isEmpty())
        return QStringLiteral("Default");
    QString const problem = BuildTargetName::problem(named);
    if (problem.isEmpty())
        return named;
    if (problemLog)
        problemLog->add(ErrorTypeError, group,
            problem.toHtmlEscaped()
                + QStringLiteral(" The sources are kept in the folders of the target \"Default\"."));
    return QStringLiteral("Default");
}

QString SourceManager::projectFolder() const
{
    return project ? QFileInfo(project->getFileName()).absolutePath() : QString();
}

QString SourceManager::ownerName(const QSharedPointer<ProjectFile>& file) const
{
    QSharedPointer<ProjectFile> owner = file->getRootProxy().dynamicCast<ProjectFile>();
    // The null string, unlike an empty one, tells the callers that there is no owner; they use the
    // folder "__" instead.
    return owner ? QFileInfo(owner->getFileName()).baseName() : QString();
}

QString SourceManager::generatedDir(const QSharedPointer<ProjectFile>& file, bool create)
{
    QString owner = ownerName(file);
    if (owner.isNull())
        owner = QStringLiteral("__");
    // The folder lies below the main project even for files of a linked library. For a project in
    // /work/Game, target Default and a file owned by Lamp it is
    // /work/Game/Generated/Default/Lamp/.
    QString const path
        = projectFolder() + QStringLiteral("/Generated/") + target + QLatin1Char('/') + owner + QLatin1Char('/');
    if (create)
        makeFolder(path, QStringLiteral("LogicCodesmith::") + path);
    return path;
}

QString SourceManager::cacheDir(const QSharedPointer<ProjectFile>& file, bool create)
{
    QString owner = ownerName(file);
    if (owner.isNull())
        owner = QStringLiteral("__");
    QString const path
        = projectFolder() + QStringLiteral("/Cache/") + target + QLatin1Char('/') + owner + QLatin1Char('/');
    if (create)
        makeFolder(path, QStringLiteral("LogicCodesmith::") + path);
    return path;
}

QString SourceManager::buildDataDir(bool create)
{
    // Tidy the build folder: targets other than the current one go when they
    // hold nothing but an empty data folder.
    QDir build(projectFolder() + QStringLiteral("/Build"));
    if (build.exists()) {
        for (const QString& entry : build.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry == target)
                continue;
            QDir folder(build.filePath(entry));
            // rmdir() removes only empty folders, and its failure is ignored on purpose. A target
            // whose Data holds a file fails both calls and stays whole; one with other contents
            // loses at most its empty Data folder.
            folder.rmdir(QStringLiteral("Data"));
            build.rmdir(entry);
        }
    }
    QString const path = projectFolder() + QStringLiteral("/Build/") + target + QStringLiteral("/Data/");
    if (create)
        makeFolder(path, QStringLiteral("LogicCodesmith::") + path);
    return path;
}

QString SourceManager::getBuildDataDir()
{
    return buildDataDir(true);
}

QString SourceManager::getGeneratedDir(const QSharedPointer<ProjectFile>& file)
{
    return generatedDir(file, true);
}

QStringList SourceManager::getGeneratedSources() const
{
    QStringList all;
    for (const auto& entry : generatedFiles)
        all += entry.second;
    return all;
}

QList<QPair<QString, QString>> SourceManager::getGeneratedSourcesByDocument() const
{
    QList<QPair<QString, QString>> all;
    for (const auto& entry : generatedFiles) {
        // Stays null for an entry whose object is no ProjectFile.
        QString owner;
        if (auto file = entry.first.dynamicCast<ProjectFile>())
            owner = ownerName(file);
        for (const QString& path : entry.second)
            all.append(qMakePair(path, owner));
    }
    return all;
}

bool SourceManager::isConverterResource(const QSharedPointer<ProxyObject>& proxy) const
{
    QSharedPointer<ProjectFile> file = proxy.dynamicCast<ProjectFile>();
    if (!file || !converterSettings)
        return false;
    QString const type = file->getObjectTypeName();
    // The same test picks the converter in updateObject(), so a change to the matching has to be
    // made in both places.
    for (const ConverterEntry& entry : converterSettings->converters)
        if (entry.MetaType == type)
            return true;
    return false;
}

bool SourceManager::hasGeneratedSources(const QSharedPointer<ProjectFile>& file) const
{
    auto it = generatedFiles.find(file);
    // An entry with an empty list counts as having no sources, whereas hasFilesFor() is satisfied
    // by the entry alone.
    return it != generatedFiles.end() && !it->second.isEmpty();
}

void SourceManager::updateResource(const QSharedPointer<ProjectFile>& file, const ConverterEntry& entry)
{
    converters->updateResource(file, entry);
}

// Each call needs a matching endConversion(). Without it isIdle() stays false, and waiting
// documents and collected changes are held back for good.
void SourceManager::beginConversion(const QSharedPointer<ProjectFile>& file)
{
    ++runningConverters;
    pendingNames.insert(file->getBaseName());
}

// With two conversions running, the first end only passes on its files; the second brings the
// count to zero and starts the retry. A null file lowers the count and passes nothing on.
void SourceManager::endConversion(const QSharedPointer<ProjectFile>& file, const QStringList& files)
{
    if (runningConverters > 0)
        --runningConverters;
    if (file)
        generateSimulation(file, files);
    if (isIdle()) {
        // The caches go first, so that the retried documents are judged by what the converters
        // have just written.
        dropCaches();
        // When this is reached from inside reportMissingTypes(), busy is set and the running loop
        // does the retry itself.
        if (!busy && processWaiting)
            processWaiting();
    }
}

// Reads the direct SourceFile children of the root element and skips other tags. Relative paths
// are resolved against the working directory, not the folder of the list. A list that is absent,
// unreadable or malformed gives an empty result without a message.
QStringList SourceManager::readFilesList(const QString& filesPath)
{
    QStringList files;
    QFile file(filesPath);
    QDomDocument list;
    if (!file.open(QIODevice::ReadOnly) || !list.setContent(&file))
        return files;
    for (QDomElement child = list.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        if (child.tagName() == QLatin1String("SourceFile"))
            files.append(QFileInfo(child.text()).absoluteFilePath());
    return files;
}
