/*
 * Sets up and inspects the project the tests work on. The constructor fills the type catalogue
 * before creating objects from it by type name, then saves "Demo/Demo.kro" in a temporary folder.
 * The helpers look at the tree in memory and at the files on disk, and sort the names they list so
 * that tests do not depend on their order.
 */
#include "CreationFixture.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SourceFile.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <functional>

CreationFixture::CreationFixture()
    : library(std::make_unique<MetaLibrary>())
{
    registerWorkcoreMetaObjects(library.get());
    LogicDocument::registerMetaObjects(library.get());
    SourceFile::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    ApplicationDocument::registerMetaObjects(library.get());
    // Set before load(), and for the whole process, so it also holds for later tests.
    qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
    converters.load(library.get());

    project = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    project->setFileName(path(QStringLiteral("Demo/Demo.kro")));
    project->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
    QDir().mkpath(path(QStringLiteral("Demo")));
    // EXPECT, since an ASSERT returns from its function and cannot be used in a constructor.
    EXPECT_TRUE(project->save());
}

// Defined here because destroying the unique_ptr needs the complete MetaLibrary, which the header
// only declares.
CreationFixture::~CreationFixture() = default;

QString CreationFixture::path(const QString& relative) const
{
    return QDir::cleanPath(dir.filePath(relative));
}

QSharedPointer<ProjectFolder> CreationFixture::root() const
{
    return project->getObject().dynamicCast<ProjectFolder>();
}

QStringList CreationFixture::childNames(const QSharedPointer<BaseObject>& container)
{
    QStringList names;
    if (auto folder = container.dynamicCast<ContainerObject>()) {
        for (const QSharedPointer<BaseObject>& child : folder->getChildren())
            names.append(child->getName());
    }
    names.sort();
    return names;
}

void CreationFixture::writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray CreationFixture::readAll(const QString& path)
{
    QFile file(path);
    // A missing file reads like an empty one; a test that must tell them apart also checks that
    // the file exists.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList CreationFixture::storedFileNames() const
{
    QDomDocument document;
    document.setContent(readAll(project->getFileName()));
    QStringList names;
    // A std::function, as a plain lambda cannot call itself by name. A project file that cannot be
    // read gives no names.
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& element) {
        if (element.hasAttribute(QStringLiteral("fileName")))
            names.append(element.attribute(QStringLiteral("fileName")));
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            walk(child);
    };
    walk(document.documentElement());
    names.sort();
    return names;
}
