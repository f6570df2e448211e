/*
 * Keeps a document that is stored inside the project file in one of two places: the attached
 * object while the resource is open, `m_HiddenObject` while it is closed. `open` and `close` move
 * it from one to the other, and the queries for the object or its type look in both. Because
 * `setObject` empties the hidden place, code that wants to keep the object there has to fill it
 * after that call.
 */
#include "ProjectFileResource.h"

#include "ProjectFileSignals.h"

#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QIcon>
#include <QUndoStack>
#include <QXmlStreamWriter>

ProjectFileResource::ProjectFileResource(
    const MetaLibrary* library, const QString& typeName, const QString& superTypeName)
    : ProjectFile(library, typeName, superTypeName)
{ }

ProjectFileResource::~ProjectFileResource()
{
    // Only a stack the object owns is cleared; one borrowed from its surroundings still holds the
    // edits of others.
    if (m_HiddenObject) {
        if (m_HiddenObject->ownsUndoStack()) {
            if (QUndoStack* stack = m_HiddenObject->getUndoStack())
                stack->clear();
        }
        m_HiddenObject->disconnectSignals();
        m_HiddenObject.reset();
    }
}

void ProjectFileResource::internalise(XmlElement& element)
{
    ProjectFile::internalise(element);
    // The loaded object is held aside without an announcement: a loaded
    // resource is closed.
    BaseObjectSignals* carrier = ProjectFile::getSignals();
    // The earlier blocked state is restored afterwards instead of plain false, so a caller that
    // had already blocked the carrier keeps it blocked.
    const bool wasBlocked = carrier->blockSignals(true);
    m_HiddenObject = m_Object;
    m_Object.reset();
    carrier->blockSignals(wasBlocked);
    if (isOpened()) {
        // The stored flag may say opened while the object has just been set aside. `open` returns
        // at once when the flag is set, so it is cleared first.
        setProperty(QStringLiteral("opened"), false);
        open();
    }
}

void ProjectFileResource::externalise(QXmlStreamWriter& writer)
{
    // The object goes into the project file whether the resource is open or
    // not.
    const bool lend = !m_Object;
    // Assigned directly because `setObject` would drop the hidden reference. The loan ends right
    // after the base class has written the object.
    if (lend)
        m_Object = m_HiddenObject;
    ProjectFile::externalise(writer);
    if (lend)
        m_Object.reset();
}

bool ProjectFileResource::save()
{
    // Without a save function the call fails silently; a function that reports failure also puts
    // an error on the log.
    if (!m_SaveFunction)
        return false;
    if (!m_SaveFunction()) {
        log(ErrorTypeError,
            QStringLiteral("<h1>Unable to save file</h1><p><b>Path: </b>") + getFileName().toHtmlEscaped()
                + QStringLiteral("</p>"));
        return false;
    }
    // A resource that shares the project's stack must not mark it clean, since the project's other
    // edits are still unsaved.
    if (ownsUndoStack())
        m_UndoStack->setClean();
    emit getSignals()->fileChanged();
    return true;
}

void ProjectFileResource::setObject(QSharedPointer<BaseObject> object)
{
    // The parameter is a copy of the pointer, so `open` can pass `m_HiddenObject` itself and the
    // object outlives this reset.
    m_HiddenObject.reset();
    ProjectFile::setObject(object);
}

QString ProjectFileResource::getObjectTypeName()
{
    if (QSharedPointer<BaseObject> object = getObject())
        return object->getTypeName();
    if (m_HiddenObject)
        return m_HiddenObject->getTypeName();
    return QString();
}

void ProjectFileResource::open()
{
    if (isOpened())
        return;
    ProjectFile::open();
    setObject(m_HiddenObject);
}

void ProjectFileResource::close()
{
    if (!isOpened())
        return;
    ProjectFile::close();
    // The reference is taken before detaching and stored only afterwards, as `setObject` clears
    // `m_HiddenObject`.
    QSharedPointer<BaseObject> object = getObject();
    setObject(QSharedPointer<BaseObject>());
    m_HiddenObject = object;
}

QSharedPointer<BaseObject> ProjectFileResource::getHiddenObject()
{
    if (QSharedPointer<BaseObject> object = getObject())
        return object;
    return m_HiddenObject;
}

void ProjectFileResource::targetChanged(const QString& target)
{
    if (!processTargetChanged(target))
        return;
    if (QSharedPointer<BaseObject> object = getObject())
        targetChangedStatic(object.data(), target);
    if (m_HiddenObject)
        targetChangedStatic(m_HiddenObject.data(), target);
}

void ProjectFileResource::registerMetaObjects(MetaLibrary* library)
{
    const QString name = QStringLiteral("_ProjectFileResource");
    if (library->get(name))
        return;
    // Cloning needs `_ProjectFile` in the library already, so ProjectFile has to register first.
    QSharedPointer<MetaObject> meta = library->clone(QStringLiteral("_ProjectFile"));
    meta->displayName = QStringLiteral("Resource File Proxy");
    meta->icon = QIcon(QStringLiteral(":/icons/zodiac-pisces.png"));
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ProjectFileResource(lib, type, super))->getSharedPointer();
    };
    library->add(name, name, meta);
}
