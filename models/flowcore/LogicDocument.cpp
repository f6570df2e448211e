#include "LogicDocument.h"

#include "Connection.h"
#include "LogicNodeCatalogue.h"
#include "YSortedContainerObject.h"

#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaProperty.h>
#include <UuidLookup.h>

#include <QIcon>

namespace {

const QString kVersion = QStringLiteral("_version");
const QString kUpgrade = QStringLiteral("_upgrade");
const QString kFuture = QStringLiteral("_future");
const QString kNodeContainer = QStringLiteral("_NodeContainer");
const QString kConnectionContainer = QStringLiteral("_ConnectionContainer");

// Documents below this version are marked for resaving.
constexpr int kUpgradeBelow = 30106;
// Documents below this version name the bitmap cell type with a pointer.
constexpr int kBitmapCellBelow = 30108;

MetaProperty& addProperty(MetaObject& meta, const QString& name, const QString& displayName, const QString& type,
    const QVariant& defaultValue, MetaProperty::PropertyRole role, const QString& description = QString())
{
    MetaProperty& p = meta.properties[name];
    p.displayName = displayName;
    p.type = type;
    p.defaultValue = defaultValue;
    p.role = role;
    p.description = description;
    p.isStatic = true;
    p.attribute = true;
    return p;
}

// A run-time flag: neither shown nor saved.
void makeFlag(MetaProperty& p)
{
    p.internal = true;
    p.hidden = true;
}

void addContainerType(
    MetaLibrary* library, const QString& name, const QString& displayName, const QString& icon, bool ySorted)
{
    if (library->get(name))
        return;
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = displayName;
    meta->icon = QIcon(icon);
    if (ySorted) {
        meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
            return (new YSortedContainerObject(lib, typeName, superTypeName))->getSharedPointer();
        };
    } else {
        meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
            return (new ContainerObject(lib, typeName, superTypeName))->getSharedPointer();
        };
    }
    library->add(name, name, meta);
}

} // namespace

LogicDocument::LogicDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ContainerObject(library, typeName, superTypeName)
{ }

LogicDocument::LogicDocument(const LogicDocument& other)
    : ContainerObject(other)
{ }

LogicDocument& LogicDocument::operator=(const LogicDocument& other)
{
    ContainerObject::operator=(other);
    return *this;
}

LogicDocument::~LogicDocument()
{
    delete uuidLookup;
}

void LogicDocument::init()
{
    renewUuidLookup();
    setProperty(kVersion, CurrentVersion);
    validate();
}

void LogicDocument::internalise(XmlElement& element)
{
    // A file without a version reads as version 0; the flags describe the
    // file being read, not one read before.
    setPropertyDefault(kVersion);
    setPropertyDefault(kUpgrade);
    setPropertyDefault(kFuture);
    ContainerObject::internalise(element);
    validate();
    // A loaded document is saved back in the current format; one that a
    // newer designer wrote keeps its version, so it is never passed off as
    // a current file.
    if (!isNewerVersion())
        setProperty(kVersion, CurrentVersion);
}

bool LogicDocument::externaliseFile(const QString& path)
{
    if (isNewerVersion()) {
        if (!overwriteNewerVersion) {
            const QString message = QStringLiteral("Not saved: the document was written by a newer version (%1) of "
                                                   "the designer, and saving it here would drop what that version "
                                                   "stored.")
                                        .arg(getProperty(kVersion).toInt());
            log(ErrorTypeError, message);
            return false;
        }
        // The caller accepted the loss: the file is written in this
        // designer's format and from now on is an ordinary document.
        const QVariant newerVersion = getProperty(kVersion);
        setProperty(kVersion, CurrentVersion);
        if (!ContainerObject::externaliseFile(path)) {
            setProperty(kVersion, newerVersion);
            return false;
        }
        setProperty(kFuture, QVariant());
        overwriteNewerVersion = false;
        return true;
    }
    return ContainerObject::externaliseFile(path);
}

bool LogicDocument::isNewerVersion() const
{
    return getProperty(kFuture).toBool();
}

void LogicDocument::setOverwriteNewerVersion(bool allow)
{
    overwriteNewerVersion = allow;
}

void LogicDocument::validate()
{
    getNodeContainer();
    getConnectionContainer();

    const int version = getProperty(kVersion).toInt();
    if (version < kUpgradeBelow)
        setProperty(kUpgrade, true);
    if (version > CurrentVersion)
        setProperty(kFuture, true);
    if (version < kBitmapCellBelow) {
        // The bitmap cell type lost its pointer star.
        const QString oldName = QStringLiteral("Vx_Kro_BitmapCell *");
        const QString newName = QStringLiteral("Vx_Kro_BitmapCell");
        for (const QSharedPointer<BaseObject>& object : recursive(false, false)) {
            const QString* typeProperty = object->getSafeType()->findEditRole(MetaProperty::RoleType);
            if (typeProperty && object->getProperty(*typeProperty).toString() == oldName)
                object->setProperty(*typeProperty, newName);
        }
    }
}

QSharedPointer<ContainerObject> LogicDocument::findContainer(const QString& typeName)
{
    // The first match of a depth-first walk in sorted order, this document
    // included, found through the counts of containers the tree keeps: the
    // nodes and wires are never walked, so asking for a container on every
    // node added costs the same in a document of any size. An object that
    // merely carries the type name without being a container is passed
    // over, so it never causes a new container on every call.
    return findContainerByType(typeName);
}

QSharedPointer<ContainerObject> LogicDocument::findOrCreateContainer(const QString& typeName)
{
    if (auto found = findContainer(typeName))
        return found;
    auto created = getMetaLibrary()->createObject(typeName).dynamicCast<ContainerObject>();
    if (!created) {
        // Only when the catalogue lacks the container types: the document
        // still gets the container it needs.
        ContainerObject* container = typeName == kConnectionContainer
            ? new ContainerObject(getMetaLibrary(), typeName, QString())
            : new YSortedContainerObject(getMetaLibrary(), typeName, QString());
        created = container->getSharedPointer().staticCast<ContainerObject>();
        created->disconnectSignals();
    }
    add(created);
    return created;
}

QSharedPointer<ContainerObject> LogicDocument::getNodeContainer()
{
    return findOrCreateContainer(kNodeContainer);
}

QSharedPointer<ContainerObject> LogicDocument::getConnectionContainer()
{
    return findOrCreateContainer(kConnectionContainer);
}

UuidLookup* LogicDocument::getUuidLookup() const
{
    return uuidLookup;
}

QSet<QUuid> LogicDocument::getUuids(const QSet<QSharedPointer<BaseObject>>& objects)
{
    QSet<QUuid> uuids;
    for (const QSharedPointer<BaseObject>& object : objects)
        uuids.insert(object->getUuid());
    return uuids;
}

void LogicDocument::iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visitor)
{
    visitBelow(findContainer(kNodeContainer), visitor);
}

void LogicDocument::visitBelow(
    const QSharedPointer<ContainerObject>& container, const std::function<void(QSharedPointer<BaseObject>)>& visitor)
{
    if (!container)
        return;
    if (auto sorted = container.dynamicCast<YSortedContainerObject>()) {
        sorted->visitBelow([&visitor](const QSharedPointer<BaseObject>& object) { visitor(object); });
        return;
    }
    container->recurse(
        [&visitor](QSharedPointer<BaseObject> object) {
            visitor(object);
            return true;
        },
        false);
}

void LogicDocument::iterateConnections(
    QSharedPointer<BaseObject> node, std::function<void(QSharedPointer<Connection>)> visitor)
{
    auto wires = findContainer(kConnectionContainer);
    if (!wires || !node)
        return;
    const QUuid uuid = node->getUuid();
    wires->recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (auto connection = object.dynamicCast<Connection>()) {
                if (connection->getTargetObject() == uuid || connection->getSourceObject() == uuid)
                    visitor(connection);
            }
            return true;
        },
        false);
}

void LogicDocument::connectSignals()
{
    ContainerObject::connectSignals();
    // A new carrier leaves the tree as it was: the lookup keeps its entries
    // and only follows the new carrier, so handing a large document to a
    // file link or taking it back costs no walk over it.
    if (!uuidLookup || !uuidLookup->reconnect())
        renewUuidLookup();
}

void LogicDocument::renewUuidLookup()
{
    delete uuidLookup;
    uuidLookup = new UuidLookup(getSharedPointerProtected());
}

void LogicDocument::registerMetaObjects(MetaLibrary* library)
{
    Connection::registerMetaObjects(library);

    const QString documentName = QStringLiteral("_LogicDocument");
    if (!library->get(documentName)) {
        auto meta = QSharedPointer<MetaObject>::create();
        meta->displayName = QStringLiteral("Logic");
        meta->icon = QIcon(QStringLiteral(":/icons/blueprint.png"));
        meta->factory = [](const MetaLibrary* lib, const QString& typeName, const QString& superTypeName) {
            auto* document = new LogicDocument(lib, typeName, superTypeName);
            QSharedPointer<BaseObject> shared = document->getSharedPointer();
            document->init();
            return shared;
        };
        // The name comes from the document's file.
        MetaProperty& name = meta->properties["_name"];
        name.hidden = true;
        name.internal = true;

        const QString text = QStringLiteral("char *");
        const QString boolean = QStringLiteral("_Bool");
        makeFlag(addProperty(*meta, QStringLiteral("simulation"), QStringLiteral("Simulation Mode"), boolean, false,
            MetaProperty::RoleNone));
        addProperty(*meta, QStringLiteral("displayName"), QStringLiteral("Display Name"), text, QVariant(),
            MetaProperty::RoleNone);
        addProperty(*meta, QStringLiteral("comment"), QStringLiteral("Comment"), text, QVariant(),
            MetaProperty::RoleNone, QStringLiteral("Comment shown as tooltip in the Library Browser."));
        addProperty(*meta, QStringLiteral("category"), QStringLiteral("Category"), text, QVariant(),
            MetaProperty::RoleCategory,
            QStringLiteral("Category in the Library Browser. See KRO_CATEGORY documentation on how to create "
                           "additional categories in an KRO project."))
            .waitFinished
            = true;
        addProperty(*meta, QStringLiteral("defaultSignal"), QStringLiteral("Default Signal"), text, QVariant(),
            MetaProperty::RoleNone,
            QStringLiteral("The signal for which a user code function will be created when the node is "
                           "double clicked in the Logic Editor."));
        addProperty(*meta, QStringLiteral("icon"), QStringLiteral("Icon"), text, QVariant(), MetaProperty::RoleNone);
        MetaProperty& version = addProperty(*meta, kVersion, QStringLiteral("Version"), QStringLiteral("int"),
            QVariant(), MetaProperty::RoleNone, QStringLiteral("Application version used to save the document"));
        version.hidden = true;
        version.readOnly = true;
        MetaProperty& revision = addProperty(*meta, QStringLiteral("_revision"), QStringLiteral("Revision"),
            QStringLiteral("int"), 0, MetaProperty::RoleRevision,
            QStringLiteral("Document revision. Incremented automatically every time it is saved"));
        revision.hidden = true;
        revision.readOnly = true;
        makeFlag(addProperty(*meta, kUpgrade, QStringLiteral("Require Document Upgrade"), boolean, false,
            MetaProperty::RoleNone,
            QStringLiteral("May be set to true if the upgrade mechanism recommends or requires resaving all files")));
        makeFlag(addProperty(*meta, kFuture, QStringLiteral("Software Upgrade Required"), boolean, false,
            MetaProperty::RoleNone,
            QStringLiteral("May be set to true if the file is saved by a future version of the "
                           "software")));
        library->add(documentName, documentName, meta);
    }

    addContainerType(library, kNodeContainer, QStringLiteral("Nodes"), QStringLiteral(":/icons/block.png"), true);
    addContainerType(
        library, kConnectionContainer, QStringLiteral("Connections"), QStringLiteral(":/icons/arrow-split.png"), false);

    LogicNodeCatalogue::registerBuiltins(library);
}
