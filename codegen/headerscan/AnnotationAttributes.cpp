#include "AnnotationAttributes.h"

void AnnotationAttributes::insert(QString const& key, QVariant const& value)
{
    for (auto& entry : m_Entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_Entries.append(qMakePair(key, value));
}

bool AnnotationAttributes::take(QString const& key, QVariant& value)
{
    for (int i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].first == key) {
            value = m_Entries[i].second;
            m_Entries.remove(i);
            return true;
        }
    }
    return false;
}

QString AnnotationAttributes::takeText(QString const& key, QString const& defaultValue)
{
    QVariant value;
    if (!take(key, value))
        return defaultValue;
    return value.isValid() ? value.toString() : QString(QLatin1String(""));
}

bool AnnotationAttributes::takeFlag(QString const& key, bool defaultValue)
{
    QVariant value;
    if (!take(key, value))
        return defaultValue;
    return value.isValid() ? value.toBool() : true;
}

int AnnotationAttributes::takeInt(QString const& key)
{
    QVariant value;
    if (!take(key, value))
        return 0;
    return value.toInt();
}

QVariant AnnotationAttributes::takeValue(QString const& key)
{
    QVariant value;
    take(key, value);
    return value;
}
