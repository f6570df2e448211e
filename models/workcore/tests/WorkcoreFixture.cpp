/*
 * Gives the tests a fresh object library, a temporary directory and helpers that build projects,
 * links, resources and documents in it. SetUp() registers the types before anything is created,
 * since the helpers make their objects by type name through m_Library. The library root is passed
 * in an environment variable shared by the whole process, so it is cleared at the start and
 * restored in TearDown().
 */
#include "WorkcoreFixture.h"

#include "ProjectFileLink.h"
#include "ProjectFileResource.h"
#include "ProjectFolder.h"
#include "WorkcoreMetaObjects.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace {

// Registers a small document type built on ContainerObject, so tests can both set its text and add
// children to it.
void registerTestDocument(MetaLibrary* library)
{
    QSharedPointer<MetaObject> meta(new MetaObject());
    meta->displayName = QStringLiteral("Test Document");
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    MetaProperty& text = meta->properties[QStringLiteral("text")];
    text.type = QStringLiteral("char *");
    text.attribute = true;
    MetaProperty& revision = meta->properties[QStringLiteral("_revision")];
    revision.type = QStringLiteral("int");
    revision.defaultValue = 0;
    revision.role = MetaProperty::RoleRevision;
    revision.attribute = true;
    library->add(QStringLiteral("TestDocument"), QStringLiteral("TestDocument"), meta);
}

} // namespace

void WorkcoreFixture::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    // An unset variable and an empty one read the same through qgetenv(), so a separate flag
    // remembers which of the two to restore.
    m_HadLibraries = qEnvironmentVariableIsSet("KRO30_LIBRARIES");
    m_SavedLibraries = qgetenv("KRO30_LIBRARIES");
    qunsetenv("KRO30_LIBRARIES");
    m_Library.reset(new MetaLibrary());
    registerWorkcoreMetaObjects(m_Library.get());
    registerTestDocument(m_Library.get());
}

void WorkcoreFixture::TearDown()
{
    if (m_HadLibraries)
        qputenv("KRO30_LIBRARIES", m_SavedLibraries);
    else
        qunsetenv("KRO30_LIBRARIES");
}

QString WorkcoreFixture::path(const QString& relative) const
{
    // Cleaning removes "..", doubled and trailing slashes, so results can be compared as plain
    // strings.
    return QDir::cleanPath(m_Dir.filePath(relative));
}

void WorkcoreFixture::setLibraryRoot(const QString& directory)
{
    qputenv("KRO30_LIBRARIES", directory.toUtf8());
}

QSharedPointer<ProjectFileLink> WorkcoreFixture::newProject(const QString& projectFile)
{
    QSharedPointer<ProjectFileLink> link
        = m_Library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    // The project exists in memory with an empty root; nothing is written until a test saves it.
    link->setFileName(projectFile);
    link->setObject(m_Library->createObject(QStringLiteral("_ProjectRoot")));
    return link;
}

QSharedPointer<ProjectFileLink> WorkcoreFixture::openProject(const QString& projectFile)
{
    QSharedPointer<ProjectFileLink> link
        = m_Library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(projectFile);
    // Reads the contents from disk, so the file must have been saved before.
    link->open();
    return link;
}

QSharedPointer<ProjectFolder> WorkcoreFixture::rootOf(const QSharedPointer<ProjectFileLink>& link)
{
    // The result is null when the link holds no object or one that is not a folder.
    return link->getObject().dynamicCast<ProjectFolder>();
}

QSharedPointer<BaseObject> WorkcoreFixture::newDocument(const QString& text)
{
    QSharedPointer<BaseObject> document = m_Library->createObject(QStringLiteral("TestDocument"));
    document->setProperty(QStringLiteral("text"), text);
    return document;
}

QSharedPointer<ProjectFileLink> WorkcoreFixture::addLink(
    const QSharedPointer<ProjectFolder>& folder, const QString& fileName, const QSharedPointer<BaseObject>& document)
{
    QSharedPointer<ProjectFileLink> link
        = m_Library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
    // The link has no parent yet, so the folder is passed along to resolve the name against.
    link->setFileName(folder, fileName);
    folder->add(link);
    if (document)
        link->setObject(document);
    return link;
}

QSharedPointer<ProjectFileResource> WorkcoreFixture::addResource(
    const QSharedPointer<ProjectFolder>& folder, const QString& fileName, const QSharedPointer<BaseObject>& object)
{
    QSharedPointer<ProjectFileResource> resource
        = m_Library->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
    resource->setFileName(folder, fileName);
    folder->add(resource);
    // Opened before the object is set, so callers receive an open resource that shows its object
    // at once.
    resource->open();
    resource->setObject(object);
    return resource;
}

QByteArray WorkcoreFixture::readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void WorkcoreFixture::writeFile(const QString& path, const QByteArray& contents)
{
    // Opening a file for writing does not create its directories, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}
