#include "AnnotationAttributes.h"

#include "TextPool.h"

#include <utility>

AnnotationAttributes::AnnotationAttributes(TextPool* pool)
    : m_Pool(pool)
{ }

AnnotationAttributes::Entry* AnnotationAttributes::find(QStringView key)
{
    for (Entry& entry : m_Entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void AnnotationAttributes::insertView(QStringView key, QStringView value)
{
    Entry* entry = find(key);
    if (!entry) {
        m_Entries.append(Entry());
        entry = &m_Entries.last();
        entry->key = key;
    }
    entry->view = value;
    entry->text.clear();
    entry->hasValue = true;
    entry->hasText = false;
}

void AnnotationAttributes::insertText(QStringView key, QString const& value)
{
    insertView(key, QStringView());
    Entry* entry = find(key);
    entry->text = value;
    entry->hasText = true;
}

void AnnotationAttributes::insertBare(QStringView key)
{
    insertView(key, QStringView());
    find(key)->hasValue = false;
}

bool AnnotationAttributes::take(QLatin1String key, Entry& entry)
{
    // Rules ask for every key they know, and most are not there: lengths
    // tell most keys apart before their characters are compared.
    for (int i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].key.size() == key.size() && m_Entries[i].key == key) {
            entry = std::move(m_Entries[i]);
            m_Entries.remove(i);
            return true;
        }
    }
    return false;
}

QString AnnotationAttributes::valueText(Entry const& entry, bool pooled) const
{
    if (entry.hasText)
        return m_Pool && pooled ? m_Pool->intern(QStringView(entry.text)) : entry.text;
    if (m_Pool && pooled)
        return m_Pool->intern(entry.view);
    // A value is never a null text, even when it is empty.
    return entry.view.isEmpty() ? QString(QLatin1String("")) : entry.view.toString();
}

QString AnnotationAttributes::takeText(QLatin1String key, QString const& defaultValue)
{
    Entry entry;
    if (!take(key, entry))
        return defaultValue;
    return entry.hasValue ? valueText(entry) : QString(QLatin1String(""));
}

QString AnnotationAttributes::takeOwnText(QLatin1String key, QString const& defaultValue)
{
    Entry entry;
    if (!take(key, entry))
        return defaultValue;
    return entry.hasValue ? valueText(entry, false) : QString(QLatin1String(""));
}

bool AnnotationAttributes::takeFlag(QLatin1String key, bool defaultValue)
{
    Entry entry;
    if (!take(key, entry))
        return defaultValue;
    if (!entry.hasValue)
        return true;
    // QVariant's reading of a text as a boolean.
    QStringView const text = entry.hasText ? QStringView(entry.text) : entry.view;
    return !(
        text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int AnnotationAttributes::takeInt(QLatin1String key)
{
    Entry entry;
    if (!take(key, entry) || !entry.hasValue)
        return 0;
    return QVariant(entry.hasText ? entry.text : entry.view.toString()).toInt();
}

QVariant AnnotationAttributes::takeValue(QLatin1String key)
{
    Entry entry;
    if (!take(key, entry) || !entry.hasValue)
        return QVariant();
    return valueText(entry);
}

QVector<QPair<QString, QVariant>> AnnotationAttributes::leftovers() const
{
    QVector<QPair<QString, QVariant>> result;
    result.reserve(m_Entries.size());
    for (Entry const& entry : m_Entries) {
        QVariant value;
        if (entry.hasValue)
            value = valueText(entry);
        result.append(qMakePair(entry.key.toString(), value));
    }
    return result;
}
