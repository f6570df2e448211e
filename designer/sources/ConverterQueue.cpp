/*
 * Brings the outputs of project resources up to date by running external converter programs one
 * after another. updateResource first compares the files in the cache folder with the object's
 * properties and hands current outputs straight to the manager; otherwise the conversion waits in
 * a queue, indexed by base name so that a name waits at most once. startConverter writes the
 * properties file and launches the process, and converterFinished applies the same cache check to
 * decide whether the run succeeded. Each end starts the next conversion from the event loop or,
 * when nothing is left, lets the manager go on.
 */
#include "ConverterQueue.h"

#include "EnvironmentExpander.h"
#include "SourceManager.h"
#include "SourceSink.h"

#include <BaseObject.h>
#include <MetaObject.h>
#include <ProblemLog.h>
#include <ProjectFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTimer>

// One resource on its way through a converter. The queue, the index and the callbacks of its
// process share it, so it lives until the last of them lets go.
struct ConverterQueue::Conversion
{
    QString name;
    // Weak, so that waiting does not keep a removed resource alive; null at the start or the end
    // of a run means there is nobody left to convert for.
    QWeakPointer<BaseObject> proxy;
    QString resourceFile;
    QString propertiesPath;
    QString filesPath;
    ConverterEntry entry;
    QString cacheFolder;
    QString program;
    // A child object of the queue, set when the run starts and handed to deleteLater when it ends.
    QProcess* process = nullptr;
    QString output;
    QString errors;
    // Why the run itself went wrong (not started, stopped); empty when the
    // outputs alone decide.
    QString runFailure;
    bool timedOut = false;
    // Set by the first converterFinished, so that a second call for the same run cannot lower
    // runningCount again.
    bool done = false;
};

namespace {

// The properties written for a converter: the type's, in declaration order,
// without hidden and internal ones.
template <class Visit>
void forEachConverterProperty(const QSharedPointer<BaseObject>& object, Visit visit)
{
    // An object without a type gets no visits: compareProperties then finds no difference in a
    // readable file, and writeResourceProperties writes the resource's file name alone.
    QSharedPointer<MetaObject const> type = object ? object->getSafeType() : QSharedPointer<MetaObject const>();
    if (!type)
        return;
    for (auto it = type->properties.begin(); it != type->properties.end(); ++it) {
        const MetaProperty& property = it.value();
        if (property.hidden || property.internal)
            continue;
        visit(it.key(), property, object->getProperty(it.key()));
    }
}

// An array property holding neither kind of list is written as an empty element and compared only
// by the presence of that element.
bool isListValue(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList;
}

// A missing file gives an invalid time, so callers test isValid before they rely on a comparison.
QDateTime timeOf(const QString& path)
{
    QFileInfo const info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

// False both for a file that cannot be opened and for one that is not well-formed XML; the cache
// checks treat either as out of date.
bool readXml(const QString& path, QDomDocument& document)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && document.setContent(&file);
}

// Text of the program that goes into the problem log's rich text.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// The manager is also the QObject parent, so it owns the queue. Converters are looked for beside
// the application until setProgramFolder names another folder.
ConverterQueue::ConverterQueue(SourceManager* manager)
    : QObject(manager)
    , manager(manager)
    , folder(QCoreApplication::applicationDirPath())
{ }

ConverterQueue::~ConverterQueue()
{
    // A converter still running dies with its process object; its end is
    // of no interest any more.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Disconnected before the kill, or the end of the process would call converterFinished on
        // a queue that is being destroyed.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(5000);
    }
}

void ConverterQueue::setProgramFolder(const QString& programFolder)
{
    // Made absolute here because the converter runs with the cache folder as its working
    // directory. With /opt as the current directory, "tools/../bin" becomes "/opt/bin".
    folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
}

QString ConverterQueue::programPath(const ConverterEntry& entry) const
{
    const QString& tool = entry.Tool;
    // The tool has to be a plain name inside the program folder: "conv" gives folder/conv, while
    // "../conv" gives an empty path, which startConverter reports as a failure.
    if (tool.isEmpty() || tool.contains(QLatin1Char('/')) || tool == QLatin1String(".") || tool == QLatin1String(".."))
        return QString();
    return folder + QLatin1Char('/') + tool;
}

// Needs conversion->name to be set already. No separator is put between folder and name, so the
// folder from cacheDir has to end with one; "logo" then gives logo.properties and logo.files in
// it.
void ConverterQueue::setPaths(const ConversionPtr& conversion, const QSharedPointer<ProjectFile>& file)
{
    conversion->proxy = file;
    conversion->resourceFile = file->getFileName();
    conversion->cacheFolder = manager->cacheDir(file, true);
    conversion->propertiesPath = conversion->cacheFolder + conversion->name + QStringLiteral(".properties");
    conversion->filesPath = conversion->cacheFolder + conversion->name + QStringLiteral(".files");
}

void ConverterQueue::updateResource(const QSharedPointer<ProjectFile>& file, const ConverterEntry& entry)
{
    QSharedPointer<BaseObject> const object = file->getHiddenObject();
    QString const name = file->getBaseName();

    // A waiting conversion reads the object's properties only when it starts, so further changes
    // until then are covered by the one run.
    auto waiting = queued.constFind(name);
    if (waiting != queued.constEnd()) {
        // Already waiting its turn. When the proxy it was for has left the
        // project (and this one has its name, or is the same one back in
        // other folders), it converts this one instead.
        ConversionPtr const conversion = waiting.value();
        // forget clears the proxy, so this also differs for the same file coming back, and its
        // paths are worked out afresh.
        if (conversion->proxy.toStrongRef() != file) {
            setPaths(conversion, file);
            conversion->entry = entry;
        }
        return;
    }

    if (manager->problemLog)
        manager->problemLog->clear(QStringLiteral("CONVERTER::") + file->getFileName());
    auto conversion = std::make_shared<Conversion>();
    conversion->name = name;
    conversion->entry = entry;
    setPaths(conversion, file);

    QString reason;
    // The reason is not used here; it matters only after a run, when the same check explains a
    // failure.
    if (!checkConverterCache(object, conversion->propertiesPath, conversion->filesPath, programPath(entry), reason)) {
        manager->generateSimulation(file, SourceManager::readFilesList(conversion->filesPath));
        if (!manager->busy && manager->processWaiting)
            manager->processWaiting();
        return;
    }

    // Asked before the conversion is inserted, so that it does not count itself. If others are
    // active, the end of one of them starts it later.
    bool const idle = isIdle();
    queued.insert(name, conversion);
    queue.push_back(conversion);
    if (idle)
        startConverter(conversion);
}

// Entries stay in the queue with an empty proxy: startConverter skips them, and a running one ends
// without a report or simulation. A new file of the same name can still take over a waiting entry.
void ConverterQueue::forget(const QSharedPointer<ProjectFile>& file)
{
    for (const ConversionPtr& conversion : queue)
        if (conversion->proxy.toStrongRef() == file)
            conversion->proxy.clear();
    if (current && current->proxy.toStrongRef() == file)
        current->proxy.clear();
}

void ConverterQueue::startNext()
{
    // The next one starts on the next turn of the event loop; it counts as
    // waiting until then, so nothing is handed over in between.
    QTimer::singleShot(0, this, [this]() {
        // The queue is looked at when the timer fires, not when it was set, so it is tested again
        // here.
        if (!queue.empty())
            startConverter(queue.front());
    });
}

// The conversion must be the front of the queue, since pop_front removes whatever stands there. It
// is taken by value, which keeps it alive once the queue has dropped it.
void ConverterQueue::startConverter(ConversionPtr conversion)
{
    queue.pop_front();
    queued.remove(conversion->name);
    QSharedPointer<ProjectFile> const file = conversion->proxy.toStrongRef().dynamicCast<ProjectFile>();
    if (!file) {
        // The resource went while it waited: go on with the next one, or
        // end the conversions as a finished one would.
        emit manager->convertingResources(QString(), int(queue.size()));
        if (!queue.empty()) {
            startNext();
        } else if (isIdle()) {
            manager->dropCaches();
            if (!manager->busy && manager->processWaiting)
                manager->processWaiting();
        }
        return;
    }

    // Running from here on, whatever the slots of the report below do.
    ++runningCount;
    current = conversion;
    QSharedPointer<BaseObject> const object = file->getHiddenObject();
    QString const generated = manager->generatedDir(file, true);
    QString const data = manager->buildDataDir(true);
    if (manager->simulation)
        manager->simulation->setDataPath(data);
    // The count includes this conversion: with three waiting, one is popped and 2 + 1 = 3 is
    // reported, then 2 when it ends.
    emit manager->convertingResources(conversion->resourceFile, int(queue.size()) + 1);

    writeResourceProperties(object, conversion->propertiesPath, conversion->resourceFile);
    // Removed after the new properties are written, so that a converter that produces nothing
    // leaves no old list behind that could pass the check at its end.
    QFile::remove(conversion->filesPath);

    // Folders of the converter entry go in front of PATH, the last one
    // first; only absolute ones, so that nothing is looked up relative to
    // wherever the converter runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList path = environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // With entries /a and /b and a PATH of /usr/bin, the converter gets /b, /a, /usr/bin.
    for (const QString& entry : conversion->entry.EnvironmentPath) {
        QString const expanded = expandEnvironmentStrings(entry);
        if (QDir::isAbsolutePath(expanded))
            path.prepend(QDir::cleanPath(expanded));
    }
    environment.insert(QStringLiteral("PATH"), path.join(QDir::listSeparator()));

    QStringList const arguments{QStringLiteral("--generatedDir"), generated, QStringLiteral("--dataDir"), data,
        QStringLiteral("--cacheDir"), conversion->cacheFolder, QStringLiteral("--name"), conversion->name};

    auto* process = new QProcess(this);
    conversion->process = process;
    conversion->program = programPath(conversion->entry);
    connect(process, &QProcess::readyReadStandardOutput, this,
        [conversion, process]() { conversion->output += QString::fromUtf8(process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, this,
        [conversion, process]() { conversion->errors += QString::fromUtf8(process->readAllStandardError()); });
    // The exit code is not looked at: converterFinished judges by the files written and by
    // runFailure. The captured pointer keeps the conversion alive during the run.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this, conversion](int, QProcess::ExitStatus) { converterFinished(conversion); });
    connect(process, &QProcess::errorOccurred, this, [this, conversion, process](QProcess::ProcessError error) {
        // Other errors, such as the crash reported after a kill, are followed by the finished
        // signal and are handled there.
        if (error != QProcess::FailedToStart)
            return;
        conversion->runFailure = QStringLiteral("Unable to start the converter program '%1': %2")
                                     .arg(conversion->program, process->errorString());
        // No end follows a failed start: it is brought to one here, after
        // the start has returned.
        QTimer::singleShot(0, this, [this, conversion]() { converterFinished(conversion); });
    });

    if (conversion->program.isEmpty() || !QFileInfo(conversion->program).isFile()) {
        conversion->runFailure = conversion->program.isEmpty()
            ? QStringLiteral("The converter program name '%1' is not a file name").arg(conversion->entry.Tool)
            : QStringLiteral("The converter program '%1' does not exist").arg(conversion->program);
        // Deferred like a failed start, so that the end of this conversion is not handled inside
        // the call that starts it.
        QTimer::singleShot(0, this, [this, conversion]() { converterFinished(conversion); });
        return;
    }

    if (timeoutMs > 0) {
        // A child of the process, so it goes with it and cannot fire for a later run.
        auto* timer = new QTimer(process);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [conversion, process, this]() {
            conversion->timedOut = true;
            // Set before the kill, so the run counts as failed even if its outputs happen to be
            // complete. The seconds are whole: 1500 ms is shown as 1.
            conversion->runFailure = QStringLiteral("The converter was stopped after %1 seconds").arg(timeoutMs / 1000);
            process->kill();
        });
        timer->start(timeoutMs);
    }

    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(conversion->cacheFolder);
    process->setProgram(conversion->program);
    process->setArguments(arguments);
    process->start(QIODevice::ReadWrite);
}

void ConverterQueue::converterFinished(const ConversionPtr& conversion)
{
    if (conversion->done)
        return;
    conversion->done = true;
    if (conversion->process) {
        // A process that was never started is not open and has nothing to read. For others this
        // fetches output that arrived after the last ready signal.
        if (conversion->process->isOpen()) {
            conversion->output += QString::fromUtf8(conversion->process->readAllStandardOutput());
            conversion->errors += QString::fromUtf8(conversion->process->readAllStandardError());
        }
        conversion->process->disconnect(this);
        // Not deleted at once, because this may be running inside one of the process's own
        // signals.
        conversion->process->deleteLater();
        conversion->process = nullptr;
    }
    --runningCount;
    // Callers pass the copy captured by their callback, so dropping this reference does not
    // destroy the conversion in use here.
    current.reset();

    QSharedPointer<ProjectFile> const file = conversion->proxy.toStrongRef().dynamicCast<ProjectFile>();
    if (file) {
        QString reason;
        // The cache check doubles as the test of success: if a conversion would still be needed,
        // the run did not deliver, and the reason says why.
        bool const needed = checkConverterCache(
            file->getHiddenObject(), conversion->propertiesPath, conversion->filesPath, conversion->program, reason);
        if (!needed && conversion->runFailure.isEmpty()) {
            manager->generateSimulation(file, SourceManager::readFilesList(conversion->filesPath));
        } else {
            reportFailure(conversion, conversion->runFailure.isEmpty() ? reason : conversion->runFailure);
            // The simulation is generated after a failure too, with an empty list of files.
            manager->generateSimulation(file, QStringList());
        }
    }

    emit manager->convertingResources(QString(), int(queue.size()));
    if (queue.empty()) {
        // Asked again because slots of the signal above may have queued or started something.
        if (isIdle()) {
            manager->dropCaches();
            if (!manager->busy && manager->processWaiting)
                manager->processWaiting();
        }
    } else {
        startNext();
    }
}

void ConverterQueue::reportFailure(const ConversionPtr& conversion, const QString& reason)
{
    if (!manager->problemLog)
        return;
    // The converter's output is shown as it was printed, never as markup.
    QString const text = QStringLiteral("Resource converter '") + escaped(conversion->entry.Name)
        + QStringLiteral("' for '") + escaped(conversion->resourceFile) + QStringLiteral("' failed<br><b>Reason</b>: ")
        + escaped(reason) + QStringLiteral("<br><pre>") + escaped(conversion->output)
        + QStringLiteral("</pre><br><pre>") + escaped(conversion->errors) + QStringLiteral("</pre>");
    QMap<QString, QVariant> data;
    data.insert(QStringLiteral("file"), conversion->resourceFile);
    // The same key that updateResource clears, so the next update of this resource removes the
    // message first.
    manager->problemLog->add(ErrorTypeError, QStringLiteral("CONVERTER::") + conversion->resourceFile, text, data);
}

// Returns true when a conversion is needed. The order of times must be properties, then program or
// outputs list last: properties at 10:00, list at 10:05 and a program replaced at 10:10 means
// converting again. Equal times pass, and a program that does not exist is left out of the
// comparison.
bool ConverterQueue::checkConverterCache(const QSharedPointer<BaseObject>& object, const QString& propertiesPath,
    const QString& filesPath, const QString& programPath, QString& reason)
{
    QDateTime const filesTime = timeOf(filesPath);
    QDateTime const propertiesTime = timeOf(propertiesPath);
    QDateTime const programTime = programPath.isEmpty() ? QDateTime() : timeOf(programPath);
    if (!filesTime.isValid() || !propertiesTime.isValid() || filesTime < propertiesTime
        || (programTime.isValid() && filesTime < programTime)) {
        reason = tr("Cache invalid");
        return true;
    }
    if (!compareProperties(object, propertiesPath)) {
        reason = tr("Properties not equal");
        return true;
    }
    if (!filesListUpToDate(filesPath, propertiesPath)) {
        reason = tr("Output files missing or outdated");
        return true;
    }
    return false;
}

// Walks the type's properties, not the file's elements, so elements without a property, such as
// ResourceFile, are not compared. Values are compared as text, the form in which they were
// written.
bool ConverterQueue::compareProperties(const QSharedPointer<BaseObject>& object, const QString& propertiesPath)
{
    QDomDocument document;
    if (!readXml(propertiesPath, document))
        return false;
    QDomElement const root = document.documentElement();
    bool equal = true;
    forEachConverterProperty(object, [&](const QString& name, const MetaProperty& property, const QVariant& value) {
        // The walk cannot be stopped from inside, so the remaining visits return at once after the
        // first difference.
        if (!equal)
            return;
        QDomElement const element = root.firstChildElement(name);
        if (element.isNull()) {
            equal = false;
        } else if (!property.array) {
            equal = element.text() == value.toString();
        } else if (isListValue(value)) {
            QVariantList const items = value.toList();
            QDomNodeList const children = element.childNodes();
            // Three items against two stored li elements differ here already; otherwise they are
            // compared pairwise, so a changed order counts as a difference.
            if (children.count() != items.size()) {
                equal = false;
                return;
            }
            for (int i = 0; i < items.size() && equal; ++i) {
                QDomNode const child = children.at(i);
                equal = child.isElement() && child.toElement().text() == items.at(i).toString();
            }
        }
    });
    return equal;
}

// Checks the files named in the list, not the list itself. One missing or older than the
// properties fails it, while a list that names none passes.
bool ConverterQueue::filesListUpToDate(const QString& filesPath, const QString& propertiesPath)
{
    QDomDocument document;
    if (!readXml(filesPath, document))
        return false;
    QDateTime const propertiesTime = timeOf(propertiesPath);
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("SourceFile") && child.tagName() != QLatin1String("DataFile"))
            continue;
        QDateTime const time = timeOf(child.text());
        if (!time.isValid() || (propertiesTime.isValid() && time < propertiesTime))
            return false;
    }
    return true;
}

// Writes the layout that compareProperties reads: one element per property, with an li child for
// each item of an array. A change to one needs the same change in the other.
bool ConverterQueue::writeResourceProperties(
    const QSharedPointer<BaseObject>& object, const QString& propertiesPath, const QString& resourceFile)
{
    QDomDocument document(QStringLiteral("Properties"));
    QDomElement root = document.createElement(QStringLiteral("Properties"));
    document.appendChild(root);
    QDomElement resource = document.createElement(QStringLiteral("ResourceFile"));
    resource.appendChild(document.createTextNode(resourceFile));
    root.appendChild(resource);
    forEachConverterProperty(object, [&](const QString& name, const MetaProperty& property, const QVariant& value) {
        QDomElement element = document.createElement(name);
        if (!property.array) {
            element.appendChild(document.createTextNode(value.toString()));
        } else if (isListValue(value)) {
            for (const QVariant& item : value.toList()) {
                QDomElement li = document.createElement(QStringLiteral("li"));
                li.appendChild(document.createTextNode(item.toString()));
                element.appendChild(li);
            }
        }
        root.appendChild(element);
    });
    // UTF-8 without a declaration, which is what the converters read.
    QSaveFile file(propertiesPath);
    QByteArray const bytes = document.toByteArray(2);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the previous
    // properties file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
