#include "QtAbstractEditorFactory.h"

#include "QtAbstractPropertyManager.h"

QtAbstractEditorFactory::QtAbstractEditorFactory(QObject* parent)
    : QObject(parent)
{
}

QtAbstractEditorFactory::~QtAbstractEditorFactory() = default;

void QtAbstractEditorFactory::addPropertyManager(QtAbstractPropertyManager* manager)
{
    if (!manager || m_Managers.contains(manager))
        return;
    m_Managers.insert(manager);
    connectPropertyManager(manager);
    connect(manager, &QObject::destroyed, this, [this](QObject* gone) {
        m_Managers.remove(static_cast<QtAbstractPropertyManager*>(gone));
    });
}

void QtAbstractEditorFactory::removePropertyManager(QtAbstractPropertyManager* manager)
{
    if (!m_Managers.remove(manager))
        return;
    disconnectPropertyManager(manager);
    disconnect(manager, nullptr, this, nullptr);
}
