/*
 * Keeps an application's logic together with its page container and registers the types both need.
 * validate() lets the base class finish, makes sure the container exists and then hands documents
 * older than version 30101 to ApplicationConversion. iterateNodes() walks the logic first and the
 * pages second. registerMetaObjects() has to run before validate() can create a container, because
 * the library builds it from the type added there.
 */
#include "ApplicationDocument.h"

#include "ApplicationConversion.h"
#include "ZSortedContainerObject.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "ProxyObject.h"

#include <QIcon>

ApplicationDocument::ApplicationDocument(
    const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : LogicDocument(library, typeName, superTypeName)
{ }

ApplicationDocument::~ApplicationDocument() = default;

void ApplicationDocument::iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visit)
{
    LogicDocument::iterateNodes(visit);
    QSharedPointer<ContainerObject> pages
        = findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>();
    if (!pages)
        return;
    pages->recurse(
        [&visit](QSharedPointer<BaseObject> object) {
            visit(object);
            return true;
        },
        false);
}

void ApplicationDocument::validate()
{
    LogicDocument::validate();

    const QString pageContainer = QStringLiteral("_PageContainer");
    // An existing container is kept, so repeated calls add nothing. If the library cannot create
    // one, iterateNodes() visits the logic only.
    if (!findChildByType(pageContainer)) {
        if (QSharedPointer<BaseObject> pages = getMetaLibrary()->createObject(pageContainer))
            add(pages);
    }

    // A document without a version reads as 0 and counts as old; 30100 is converted, 30101 is not.
    if (getProperty(QStringLiteral("_version")).toInt() >= 30101)
        return;
    // The conversion puts a page document into the folder that holds this document's link, so
    // without a link or a parent there is no place for it.
    QSharedPointer<ProxyObject> link = getRootProxy();
    if (!link || !link->getParent())
        return;
    ApplicationConversion(this).run();
}

void ApplicationDocument::registerMetaObjects(MetaLibrary* library)
{
    const QString documentName = QStringLiteral("_ApplicationDocument");
    if (!library->get(documentName)) {
        QSharedPointer<MetaObject> meta = library->clone(QStringLiteral("_LogicDocument"));
        meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
            QSharedPointer<BaseObject> object = (new ApplicationDocument(lib, type, super))->getSharedPointer();
            object.staticCast<ApplicationDocument>()->init();
            return object;
        };
        meta->icon = QIcon(QStringLiteral(":/icons/sitemap-application-blue.png"));
        meta->properties[QStringLiteral("simulation")].defaultValue = true;
        library->add(documentName, documentName, meta);
    }

    const QString containerName = QStringLiteral("_PageContainer");
    if (!library->get(containerName)) {
        QSharedPointer<MetaObject> meta(new MetaObject());
        meta->displayName = QStringLiteral("User Interface");
        meta->icon = QIcon(QStringLiteral(":/icons/ui-layered-pane.png"));
        meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
            return (new ZSortedContainerObject(lib, type, super))->getSharedPointer();
        };
        library->add(containerName, containerName, meta);
    }
}
