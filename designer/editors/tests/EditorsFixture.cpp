/*
 * Gives the editor tests a project on disk with tabs over it, and a preview host that only writes
 * its requests down. Each request becomes one line in calls, in the order it came, so a test can
 * compare whole sequences as text. Sources are written to disk first and then joined to the
 * project tree, and reopening saves before a second link reads the same project file.
 */
#include "EditorsFixture.h"

#include "EditorTabs.h"

#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <SourceFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void RecordingPreviewHost::setRunState(RunState state)
{
    // Indexed by the state's number, so the names must stay in the order of RunState's values.
    static const char* const names[] = {"Stopped", "Running", "Previewing"};
    calls << QStringLiteral("run %1").arg(QLatin1String(names[int(state)]));
}

void RecordingPreviewHost::setPreviewContainer(QSharedPointer<ContainerObject> container)
{
    calls << (container ? QStringLiteral("container %1").arg(container->getTypeName()) : QStringLiteral("container -"));
}

void RecordingPreviewHost::addPreviewInstance(QSharedPointer<BaseObject> instance)
{
    calls << QStringLiteral("instance %1").arg(instance->getTypeName());
}

void RecordingPreviewHost::setGlobalInt(const QString& name, int value)
{
    calls << QStringLiteral("global %1=%2").arg(name).arg(value);
}

void RecordingPreviewHost::suppressSyncInt()
{
    calls << QStringLiteral("suppress");
}
void RecordingPreviewHost::resumeSyncInt()
{
    calls << QStringLiteral("resume");
}

// The comma expression registers the C source types before documents is built from the same
// library.
EditorsFixture::EditorsFixture()
    : documents((SourceFile::registerMetaObjects(catalogue.library()), catalogue.library()))
    , tabWidget(new QTabWidget(&window))
{
    window.resize(1200, 700);
    tabs = std::make_unique<EditorTabs>(tabWidget, library(), &window);
    // The unique_ptr is to be the one owner, so the window must not keep the tabs as a child.
    tabs->setParent(nullptr);
}

EditorsFixture::~EditorsFixture()
{
    tabs.reset();
}

QSharedPointer<ProjectFileResource> EditorsFixture::addSource(const QString& fileName, const QByteArray& text)
{
    const QString absolute = documents.path(fileName);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    auto resource = library()->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
    QSharedPointer<ProjectFolder> folder = documents.projectRoot()->buildFolder(QFileInfo(absolute).absolutePath());
    resource->setFileName(folder, absolute);
    folder->add(resource);
    resource->open();
    resource->setObject(library()->createObject(SourceFile::kTypeName));
    resource->close();
    return resource;
}

QSharedPointer<ProjectFileLink> EditorsFixture::reopen()
{
    EXPECT_TRUE(documents.saveAll());
    auto link = library()->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(documents.projectFile());
    link->open();
    return link;
}

QByteArray EditorsFixture::readFile(const QString& path)
{
    QFile file(path);
    // A marker instead of empty bytes lets a comparison tell a missing file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void EditorsFixture::settle()
{
    // A handled event may post others, so a single pass may not be enough.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
