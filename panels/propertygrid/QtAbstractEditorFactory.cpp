#include "QtAbstractEditorFactory.h"

#include "QtAbstractPropertyManager.h"

QtAbstractEditorFactory::QtAbstractEditorFactory(QObject* parent)
    : QObject(parent)
{ }

QtAbstractEditorFactory::~QtAbstractEditorFactory() = default;

void QtAbstractEditorFactory::addPropertyManager(QtAbstractPropertyManager* manager)
{
    if (!manager || m_Managers.contains(manager))
        return;
    m_Managers.insert(manager);
    connectPropertyManager(manager);
    // By the time destroyed() is sent the object is a bare QObject: keep the
    // typed pointer as the key instead of casting it back.
    connect(manager, &QObject::destroyed, this, [this, manager] { m_Managers.remove(manager); });
}

void QtAbstractEditorFactory::removePropertyManager(QtAbstractPropertyManager* manager)
{
    if (!m_Managers.remove(manager))
        return;
    disconnectPropertyManager(manager);
    disconnect(manager, nullptr, this, nullptr);
}
