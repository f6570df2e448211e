/*
 * Sets up a source manager on real project files in a temporary folder. The constructor fills the
 * type library, then creates the problem log and the manager, which is given both along with the
 * recording sink and the converter settings. A test creates a project first, since the add helpers
 * put documents and sources into its root, and hands it to the manager. It then calls settle() to
 * let queued work run and reads the outcome from the sink, the problem log or the disk.
 */
#include "SourceManagerFixture.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <SourceFile.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>

SourceManagerFixture::SourceManagerFixture()
    : library(std::make_unique<MetaLibrary>())
{
    registerWorkcoreMetaObjects(library.get());
    LogicDocument::registerMetaObjects(library.get());
    SourceFile::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    ApplicationDocument::registerMetaObjects(library.get());
    {
        // The parser lives in this block and is gone before the manager is created. The headers
        // are taken in name order, so the sequence does not depend on the file system.
        MetaParser parser(library.get());
        QDir const framework(QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR));
        for (const QString& name : framework.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
            parser.parseFile(framework.filePath(name));
    }
    problems = std::make_unique<ProblemLog>();
    manager = std::make_unique<TestSourceManager>(library.get(), problems.get(), &sink, &converters);
}

SourceManagerFixture::~SourceManagerFixture()
{
    // Goes first, while everything it was given is still alive. Left to the members, which are
    // destroyed in reverse order, `dir` would delete the project folder before the manager is
    // gone.
    manager.reset();
}

QString SourceManagerFixture::path(const QString& relative) const
{
    // Gives each path one spelling, as the tests compare paths as plain texts.
    return QDir::cleanPath(dir.filePath(relative));
}

// The name may hold folders, as in "up/up/Demo", but this helper does not create them.
QSharedPointer<ProjectFileLink> SourceManagerFixture::newProject(const QString& name)
{
    auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(path(name + QStringLiteral(".kro")));
    link->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
    // EXPECT, because ASSERT returns without a value and does not compile in a function that has a
    // result.
    EXPECT_TRUE(link->save());
    return link;
}

QSharedPointer<ProjectFolder> SourceManagerFixture::rootOf(const QSharedPointer<ProjectFileLink>& project) const
{
    return project->getObject().dynamicCast<ProjectFolder>();
}

QSharedPointer<ProjectFileLink> SourceManagerFixture::addDocument(
    const QSharedPointer<ProjectFileLink>& project, const QString& fileName, const QStringList& nodeTypes)
{
    auto document = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
    // The types may be unknown to the library; a test passes such a name to see it reported.
    for (const QString& type : nodeTypes)
        document->getNodeContainer()->add(library->createObjectEx(type, QString()));
    auto link = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(rootOf(project), path(fileName));
    rootOf(project)->add(link);
    link->setObject(document);
    EXPECT_TRUE(link->save());
    // Lets go of the document once it is on disk, so the link no longer holds the object built
    // here. A test that wants it open calls open() itself.
    link->setObject(QSharedPointer<BaseObject>());
    return link;
}

QSharedPointer<ProjectFileResource> SourceManagerFixture::addSource(
    const QSharedPointer<ProjectFileLink>& project, const QString& fileName, const QString& text)
{
    writeText(path(fileName), text);
    auto resource = library->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
    resource->setFileName(rootOf(project), path(fileName));
    rootOf(project)->add(resource);
    resource->open();
    resource->setObject(library->createObject(QStringLiteral("_SourceFile")));
    return resource;
}

void SourceManagerFixture::writeText(const QString& path, const QString& text)
{
    // Missing folders are made, so tests can place files under Generated or Build before the
    // manager does.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failing ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void SourceManagerFixture::setTime(const QString& path, const QDateTime& time)
{
    // ReadWrite keeps the contents, and setFileTime() needs an open file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime)) << path.toStdString();
}

QDateTime SourceManagerFixture::timeOf(const QString& path)
{
    return QFileInfo(path).lastModified();
}

void SourceManagerFixture::settle()
{
    // A step may queue another one, so the loop goes round several times. The number is fixed and
    // does not wait for idleness; a longer chain of steps would need more rounds.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QStringList SourceManagerFixture::entries(const QString& group) const
{
    QStringList found;
    // Reads the log through its list widget. Without one the result is empty, just as for a group
    // with no entries, so a test for an empty group cannot tell the two apart.
    auto* list = problems->findChild<QListWidget*>();
    if (!list)
        return found;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->data(ProblemLog::GroupRole).toString() == group)
            found.append(item->data(ProblemLog::MessageRole).toString());
    }
    return found;
}

// Joins all updates recorded so far, with repeats for files handed over more than once. Clear
// sink.updates to count from a later point.
QStringList SourceManagerFixture::allAdded() const
{
    QStringList all;
    for (const auto& update : sink.updates)
        all += update.added;
    return all;
}

QStringList SourceManagerFixture::allRemoved() const
{
    QStringList all;
    for (const auto& update : sink.updates)
        all += update.removed;
    return all;
}
