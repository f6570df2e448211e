/*
 * Builds a project in a temporary folder and fills it with documents that the editors can open.
 * The constructor sets up the root link and root folder object that later calls reach through
 * projectRoot(). Each document maker creates an object from the library and hands it to link(),
 * which puts a file link into the project tree and saves it. The static helpers then change
 * documents in memory only, so saveAll() has to follow before those changes can be read back from
 * disk.
 */
#include "PanelDocuments.h"

#include "ActorDocument.h"
#include "ApplicationDocument.h"
#include "LogicDocument.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

PanelDocuments::PanelDocuments(MetaLibrary* library)
    : m_Library(library)
{
    m_ProjectLink = m_Library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    m_ProjectLink->setFileName(projectFile());
    m_ProjectLink->setObject(m_Library->createObject(QStringLiteral("_ProjectRoot")));
}

// Members are destroyed in reverse order of declaration, so this object lets go of the project
// link before QTemporaryDir removes the folder. The library is a borrowed pointer and is not
// deleted here.
PanelDocuments::~PanelDocuments() = default;

QString PanelDocuments::path(const QString& relative) const
{
    // Cleaning folds ".." and doubled separators, so "screens/../Page.kro" ends up as "Page.kro"
    // directly in the project folder. QTemporaryDir refuses an absolute argument and returns an
    // empty string for it.
    return QDir::cleanPath(m_Dir.filePath(relative));
}

QString PanelDocuments::projectFile() const
{
    return path(QStringLiteral("Project.kro"));
}

QSharedPointer<ProjectFolder> PanelDocuments::projectRoot() const
{
    return m_ProjectLink->getObject().dynamicCast<ProjectFolder>();
}

QSharedPointer<ProjectFileLink> PanelDocuments::link(
    const QSharedPointer<BaseObject>& document, const QString& fileName)
{
    const QString absolute = path(fileName);
    // The directory must exist on disk before save() can write into it. For "screens/Widget.kro"
    // this makes "screens" under the project folder, and buildFolder() gets the same absolute path
    // for the tree.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QSharedPointer<ProjectFolder> folder = projectRoot()->buildFolder(QFileInfo(absolute).absolutePath());
    auto link = m_Library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
    link->setFileName(folder, absolute);
    folder->add(link);
    link->setObject(document);
    // Saving comes last, once the link has its file name, its place in the tree and its document.
    link->save();
    return link;
}

// Gives null when the library's object is not a T, and in that case neither a link nor a file is
// made.
template <class T>
QSharedPointer<T> PanelDocuments::make(const QString& type, const QString& fileName)
{
    QSharedPointer<T> document = m_Library->createObject(type).template dynamicCast<T>();
    if (!document)
        return document;
    document->validate();
    link(document, fileName);
    return document;
}

QSharedPointer<LogicDocument> PanelDocuments::logic(const QString& fileName)
{
    return make<LogicDocument>(QStringLiteral("_LogicDocument"), fileName);
}

QSharedPointer<ActorDocument> PanelDocuments::actor(const QString& fileName)
{
    return make<ActorDocument>(QStringLiteral("_ActorDocument"), fileName);
}

QSharedPointer<WidgetDocument> PanelDocuments::widget(const QString& fileName)
{
    return make<WidgetDocument>(QStringLiteral("_WidgetDocument"), fileName);
}

QSharedPointer<WidgetDocument> PanelDocuments::page(const QString& fileName)
{
    // Spelled out instead of calling make(), because "purpose" has to be set before link() saves
    // the document. Otherwise the first file on disk would lack it.
    QSharedPointer<WidgetDocument> document
        = m_Library->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
    document->validate();
    document->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    link(document, fileName);
    return document;
}

QSharedPointer<ApplicationDocument> PanelDocuments::application(const QString& fileName)
{
    return make<ApplicationDocument>(QStringLiteral("_ApplicationDocument"), fileName);
}

bool PanelDocuments::saveAll()
{
    bool ok = true;
    projectRoot()->recurse(
        [&](QSharedPointer<BaseObject> object) {
            // save() stands on the left so that it runs even after an earlier failure. With the
            // operands swapped, the first false would skip the writing of all later links.
            if (auto link = object.dynamicCast<ProjectFileLink>())
                ok = link->save() && ok;
            return true;
        },
        false);
    // The project file is written last and regardless of ok, for the same reason.
    return m_ProjectLink->save() && ok;
}

void PanelDocuments::setTarget(const QString& target)
{
    m_ProjectLink->setProperty(QStringLiteral("_target"), target);
}

QSharedPointer<BaseObject> PanelDocuments::addNode(
    const QSharedPointer<LogicDocument>& document, const QString& type, const QString& name, int x, int y)
{
    QSharedPointer<BaseObject> node = document->getMetaLibrary()->createObjectEx(type, QString());
    node->setName(name);
    node->setX(x);
    node->setY(y);
    QSharedPointer<ContainerObject> container = document->getNodeContainer();
    // The choice goes by these two exact type names. Another type meant for the actor container
    // has to be added here, or it lands among the nodes.
    if (type == QLatin1String("TestActor") || type == QLatin1String("TestUpdate")) {
        // A document without an actor container keeps the node container as the fallback.
        if (QSharedPointer<ContainerObject> actors = childContainer(document, QStringLiteral("_ActorContainer")))
            container = actors;
    }
    container->add(node);
    return node;
}

QSharedPointer<BaseObject> PanelDocuments::addWidget(const QSharedPointer<ContainerObject>& parent, const QString& type,
    const QString& name, int x, int y, int width, int height)
{
    QSharedPointer<BaseObject> widget = parent->getMetaLibrary()->createObjectEx(type, QStringLiteral("_Widget"));
    widget->setName(name);
    widget->setProperty(QStringLiteral("_widgetX"), x);
    widget->setProperty(QStringLiteral("_widgetY"), y);
    widget->setProperty(QStringLiteral("_widgetWidth"), width);
    widget->setProperty(QStringLiteral("_widgetHeight"), height);
    // Name and geometry are set before this call, so the parent receives a finished widget.
    parent->add(widget);
    return widget;
}

QSharedPointer<ContainerObject> PanelDocuments::childContainer(
    const QSharedPointer<BaseObject>& document, const QString& type)
{
    // Null both when no child of the type is found and when the child is not a container.
    return document->findChildByType(type).dynamicCast<ContainerObject>();
}

QUndoStack* PanelDocuments::undoStackOf(const QSharedPointer<BaseObject>& object)
{
    return object ? object->getUndoStack() : nullptr;
}
