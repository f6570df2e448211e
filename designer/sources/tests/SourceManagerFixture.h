#pragma once

#include <SettingsConverter.h>
#include <SourceManager.h>
#include <SourceSink.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(", ").toStdString() << " }";
}

class BaseObject;
class LogicDocument;
class MetaLibrary;
class ProblemLog;
class ProjectFileLink;
class ProjectFileResource;
class ProjectFolder;

// Records what the source manager hands to the simulation.
class RecordingSink : public SourceSink
{
public:
    struct Update
    {
        QStringList added;
        QStringList removed;
    };
    void updateSourceFiles(const QStringList& added, const QStringList& removed) override
    {
        updates.append({added, removed});
    }
    void setDataPath(const QString& path) override { dataPaths.append(path); }
    void stopAndEmpty() override { ++stops; }

    QList<Update> updates;
    QStringList dataPaths;
    int stops = 0;
};

// A source manager that can pretend a resource conversion runs.
class TestSourceManager : public SourceManager
{
public:
    using SourceManager::beginConversion;
    using SourceManager::endConversion;
    using SourceManager::SourceManager;

    bool holdConversions = false;

protected:
    void updateResource(const QSharedPointer<ProjectFile>& file, const ConverterEntry& entry) override
    {
        if (holdConversions)
            beginConversion(file);
        else
            SourceManager::updateResource(file, entry);
    }
};

// The catalogue as the designer has it (project model, document models, the
// widget framework's headers), a problem log, a recording host and a project
// in a temporary folder.
class SourceManagerFixture : public ::testing::Test
{
protected:
    SourceManagerFixture();
    ~SourceManagerFixture() override;

    // A saved project file `Demo.kro` with an empty root.
    QSharedPointer<ProjectFileLink> newProject(const QString& name = QStringLiteral("Demo"));
    QSharedPointer<ProjectFolder> rootOf(const QSharedPointer<ProjectFileLink>& project) const;
    // A logic document saved as `fileName` in the project folder, linked
    // into the root; `nodeTypes` become nodes of the document.
    QSharedPointer<ProjectFileLink> addDocument(
        const QSharedPointer<ProjectFileLink>& project, const QString& fileName, const QStringList& nodeTypes = {});
    // A user source written with `text` and linked into the root.
    QSharedPointer<ProjectFileResource> addSource(
        const QSharedPointer<ProjectFileLink>& project, const QString& fileName, const QString& text);

    QString path(const QString& relative) const;
    static void writeText(const QString& path, const QString& text);
    static void setTime(const QString& path, const QDateTime& time);
    static QDateTime timeOf(const QString& path);
    // Runs queued zero-delay steps.
    static void settle();

    // Entries of the problem log in one group.
    QStringList entries(const QString& group) const;
    QStringList allAdded() const;
    QStringList allRemoved() const;

    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<ProblemLog> problems;
    SettingsConverter converters;
    RecordingSink sink;
    std::unique_ptr<TestSourceManager> manager;
    QTemporaryDir dir;
};
