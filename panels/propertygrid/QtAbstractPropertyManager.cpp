/*
 * Tracks the rows a manager owns and relays their end to browsers. A row enters the set through
 * adopt() and leaves it through forget(), which its own destructor calls.
 */
#include "QtAbstractPropertyManager.h"

#include "QtProperty.h"

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* parent)
    : QObject(parent)
{ }

QtAbstractPropertyManager::~QtAbstractPropertyManager()
{
    // The subclass part is already gone here, so rows still left reach the empty
    // uninitializeProperty() of this class.
    clear();
}

void QtAbstractPropertyManager::clear()
{
    // Each deleted row removes itself from the set, so begin() is fetched anew every time.
    while (!m_Properties.isEmpty())
        delete *m_Properties.begin();
}

bool QtAbstractPropertyManager::waitFinished(const QtProperty*) const
{
    return false;
}

QLineEdit::EchoMode QtAbstractPropertyManager::echoMode(const QtProperty*) const
{
    return QLineEdit::Normal;
}

QString QtAbstractPropertyManager::displayText(const QtProperty*) const
{
    return QString();
}

void QtAbstractPropertyManager::adopt(QtProperty* property)
{
    m_Properties.insert(property);
}

void QtAbstractPropertyManager::uninitializeProperty(QtProperty*)
{ }

void QtAbstractPropertyManager::announceDestroyed(QtProperty* property)
{
    if (m_Properties.contains(property))
        emit propertyDestroyed(property);
}

void QtAbstractPropertyManager::forget(QtProperty* property)
{
    if (m_Properties.remove(property))
        uninitializeProperty(property);
}
