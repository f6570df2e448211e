/*
 * Turns the content of an application document into a separate page document and puts a single
 * screen widget in its place. run() finds the project folder, lets choosePageFile() settle the
 * file name and whether an existing entry can be used, then hands widgets, nodes and connections
 * to the new page and retargets connections that drive pages. The members m_Folder, m_PageFile,
 * m_Existing and m_ReuseExisting carry these decisions between the methods, so m_Folder must be
 * set before the helpers are called.
 */
#include "ApplicationConversion.h"

#include "ApplicationDocument.h"
#include "WidgetDocument.h"

#include "Connection.h"
#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "ProxyObject.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUndoStack>

namespace {

// Also decides the type name of the screen widget, which is taken from the chosen file name
// without its suffix.
const QString kPageBaseName = QStringLiteral("AppScreen");
const QString kWidgetSuper = QStringLiteral("_Widget");

// Collects the objects in a list first, so callers can add them to other containers while looping
// without walking a tree that is changing. A null root gives an empty list, which turns the loops
// in run() into no-ops for absent containers.
QList<QSharedPointer<BaseObject>> below(const QSharedPointer<BaseObject>& root)
{
    QList<QSharedPointer<BaseObject>> result;
    if (!root)
        return result;
    for (const QSharedPointer<BaseObject>& object : root->recursive(false, false))
        result.append(object);
    return result;
}

} // namespace

ApplicationConversion::ApplicationConversion(ApplicationDocument* application)
    : m_Application(application)
{ }

// An empty result means that the location is unknown, and callers test for that before they use
// the path.
QString ApplicationConversion::absoluteFileName(const QSharedPointer<BaseObject>& proxy)
{
    // File proxies publish their resolved file name on their signal carrier.
    if (!proxy || !proxy->getSignals())
        return QString();
    return proxy->getSignals()->property("absoluteFileName").toString();
}

// Derived from the file of the root proxy above m_Folder. Empty when that file name is not known.
QString ApplicationConversion::projectDirectory() const
{
    const QString projectFile = absoluteFileName(m_Folder->getRootProxy());
    if (projectFile.isEmpty())
        return QString();
    return QFileInfo(projectFile).absolutePath();
}

// An entry claims a name either through its own name or through its fileName property, compared
// exactly. Returns null when neither matches in the project.
QSharedPointer<BaseObject> ApplicationConversion::findEntry(const QString& fileName) const
{
    QSharedPointer<BaseObject> found;
    m_Folder->recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (object->getName() == fileName
                || object->getProperty(QStringLiteral("fileName")).toString() == fileName) {
                found = object;
                return false;
            }
            return true;
        },
        true);
    return found;
}

// Tries AppScreen.page, AppScreen2.page, AppScreen3.page and so on. If AppScreen.page lies on disk
// but is not in the project, the loop moves on to AppScreen2.page. With no known project directory
// the disk is not consulted, and the first name is taken.
void ApplicationConversion::choosePageFile()
{
    const QString projectDir = projectDirectory();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? kPageBaseName + QStringLiteral(".page")
                                         : kPageBaseName + QString::number(n) + QStringLiteral(".page");
        // The project is asked before the disk, so a known entry wins even if its file exists.
        // After the loop, a null m_Existing means that a new entry is needed.
        m_Existing = findEntry(candidate);
        if (m_Existing) {
            m_PageFile = candidate;
            break;
        }
        // A file of that name that the project does not know is someone
        // else's: never overwrite it.
        if (projectDir.isEmpty() || !QFileInfo::exists(QDir(projectDir).filePath(candidate))) {
            m_PageFile = candidate;
            break;
        }
    }

    // An entry left by an earlier conversion whose page was never saved gets
    // the page now; otherwise its file already holds the converted content.
    QSharedPointer<ProxyObject> proxy = m_Existing.dynamicCast<ProxyObject>();
    // An entry that already holds an object, or that is no proxy at all, is not marked for reuse.
    if (proxy && !proxy->getObject()) {
        const QString path = absoluteFileName(proxy);
        m_ReuseExisting = !path.isEmpty() && !QFileInfo::exists(path);
    }
}

// Returns silently when the folder, the link or the page cannot be obtained. All these exits come
// before any content is moved, so the application document keeps its pages, nodes and connections.
void ApplicationConversion::run()
{
    QSharedPointer<ProxyObject> applicationLink = m_Application->getRootProxy();
    // The folder is the parent of the application's own link, so a new page entry ends up beside
    // it.
    m_Folder = applicationLink ? applicationLink->getParent() : QSharedPointer<BaseObject>();
    QSharedPointer<ContainerObject> folder = m_Folder.dynamicCast<ContainerObject>();
    if (!folder)
        return;
    const MetaLibrary* library = m_Application->getMetaLibrary();

    choosePageFile();

    // Stays null when an entry exists but is not to be reused. The page is then built without
    // being attached to the project.
    QSharedPointer<ProxyObject> link;
    if (!m_Existing) {
        link = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProxyObject>();
        if (!link)
            return;
        link->setProperty(QStringLiteral("opened"), true);
        link->setProperty(QStringLiteral("fileName"), m_PageFile);
    } else if (m_ReuseExisting) {
        link = m_Existing.dynamicCast<ProxyObject>();
    }

    QSharedPointer<WidgetDocument> page
        = library->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
    if (!page)
        return;
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    page->setProperty(QStringLiteral("_upgrade"), true);
    if (link)
        link->setObject(page);

    QSharedPointer<ContainerObject> widgets = page->getWidgetContainer();
    QSharedPointer<BaseObject> switcher = library->createObjectEx(QStringLiteral("Vx_Kro_Layout_Switch"), kWidgetSuper);
    switcher->setName(QStringLiteral("Switch Page"));
    widgets->add(switcher);

    QSharedPointer<ContainerObject> pageContainer
        = m_Application->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>();

    // Connections name their target by UUID, so this map is what tells whether a connection drives
    // one of the moved pages.
    QHash<QUuid, QSharedPointer<BaseObject>> pages;
    for (const QSharedPointer<BaseObject>& object : below(pageContainer)) {
        pages.insert(object->getUuid(), object);
        widgets->add(object);
        // Carries the page's active state over to the property that retargeted connections will
        // drive.
        object->setProperty(QStringLiteral("_widgetActive"), object->getProperty(QStringLiteral("_active")));
        const bool persistent = object->getProperty(QStringLiteral("_persistence")).toBool();
        object->setProperty(
            QStringLiteral("_allocation"), persistent ? QStringLiteral("Lazy Persistent") : QStringLiteral("Lazy"));
    }

    QSharedPointer<ContainerObject> pageNodes = page->getNodeContainer();
    // Widgets and nodes go first, so they are already in the page when the connections that may
    // refer to them are added.
    for (const QSharedPointer<BaseObject>& object : below(m_Application->getNodeContainer()))
        pageNodes->add(object);

    QSharedPointer<ContainerObject> pageConnections = page->getConnectionContainer();
    QSharedPointer<ContainerObject> switchLayout = switcher.dynamicCast<ContainerObject>();
    for (const QSharedPointer<BaseObject>& object : below(m_Application->getConnectionContainer())) {
        pageConnections->add(object);
        QSharedPointer<Connection> connection = object.dynamicCast<Connection>();
        // Other objects in the container are still moved, but have no target to adjust.
        if (!connection)
            continue;
        // Connections to anything but a page keep their connector and type.
        QSharedPointer<BaseObject> target = pages.value(connection->getTargetObject());
        if (!target)
            continue;
        // After this rewrite the connector reads "_widgetActive", so the "_switch" test below
        // cannot match the same connection.
        if (connection->getTargetConnector() == QLatin1String("_active")) {
            connection->setTargetConnector(QStringLiteral("_widgetActive"));
            connection->setConnectionType(static_cast<Connection::ConnectionType>(7));
        }
        // Pages reached by a switch connection move into the switch layout. They start inactive,
        // which overrides the state copied from _active above, and are then turned on through
        // _activate.
        if (connection->getTargetConnector() == QLatin1String("_switch")) {
            if (switchLayout)
                switchLayout->add(target);
            target->setProperty(QStringLiteral("_widgetActive"), false);
            connection->setTargetConnector(QStringLiteral("_activate"));
        }
    }

    // A reused link is already part of the project tree, so only a new one is added to the folder.
    if (link) {
        if (!m_Existing)
            folder->add(link);
        // Nothing is written now; the page shows as unsaved until the user
        // saves it.
        if (QUndoStack* stack = link->getUndoStack())
            stack->resetClean();
    }

    // AppScreen2.page gives the type name "AppScreen2", which ties the screen to the page file. It
    // is created after the pages were collected, so it is not moved along with them.
    QSharedPointer<BaseObject> screen = library->createObjectEx(QFileInfo(m_PageFile).completeBaseName(), kWidgetSuper);
    screen->setName(QStringLiteral("App Screen"));
    screen->setX(300);
    // Without a page container the screen is created but attached nowhere.
    if (pageContainer)
        pageContainer->add(screen);
    screen->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
}
