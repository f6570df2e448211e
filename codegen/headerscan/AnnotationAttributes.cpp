/*
 * Holds an annotation's keys in a short list and hands each of them out once. The insert functions
 * all store through insertView, and the take functions all go through take, which marks the entry
 * and lowers the count behind isEmpty and leftovers. Fill the table before taking from it: a key
 * that was taken stays taken even if it is inserted again.
 */
#include "AnnotationAttributes.h"

#include "TextPool.h"

#include <MetaVariable.h>

#include <utility>

// The pool may be null; values then become strings of their own.
AnnotationAttributes::AnnotationAttributes(TextPool* pool)
    : m_Pool(pool)
{ }

// Also finds keys already taken. The pointer holds only until the next append, which may move the
// entries.
AnnotationAttributes::Entry* AnnotationAttributes::find(QLatin1String key)
{
    for (Entry& entry : m_Entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void AnnotationAttributes::insertView(QLatin1String key, QLatin1String value)
{
    // A repeated key reuses its entry, so it keeps its first position and is counted once.
    Entry* entry = find(key);
    if (!entry) {
        m_Entries.append(Entry());
        entry = &m_Entries.last();
        entry->key = key;
        ++m_Left;
    }
    entry->view = value;
    // An earlier quoted value must go, or it would outlive its replacement.
    entry->text.clear();
    entry->hasValue = true;
    entry->hasText = false;
}

void AnnotationAttributes::insertText(QLatin1String key, QString const& value)
{
    insertView(key, QLatin1String());
    // Cannot be null, since insertView has just made sure of the entry.
    Entry* entry = find(key);
    entry->text = value;
    entry->hasText = true;
}

void AnnotationAttributes::insertBare(QLatin1String key)
{
    insertView(key, QLatin1String());
    find(key)->hasValue = false;
}

// Marks the entry instead of removing it, so the order and the other entries stay put. A second
// request for the same key finds nothing.
AnnotationAttributes::Entry const* AnnotationAttributes::take(QLatin1String key)
{
    // Rules ask for every key they know, and most are not there: lengths
    // tell most keys apart before their characters are compared.
    for (Entry& entry : m_Entries) {
        if (entry.key.size() == key.size() && !entry.taken && entry.key == key) {
            entry.taken = true;
            --m_Left;
            return &entry;
        }
    }
    return nullptr;
}

// Must not be asked about a bare key; the callers check hasValue first.
QString AnnotationAttributes::valueText(Entry const& entry, bool pooled) const
{
    if (entry.hasText)
        return m_Pool && pooled ? m_Pool->intern(QStringView(entry.text)) : entry.text;
    if (m_Pool && pooled)
        return m_Pool->intern(entry.view);
    // A value is never a null text, even when it is empty.
    return entry.view.isEmpty() ? QString(QLatin1String("")) : QString(entry.view);
}

QString AnnotationAttributes::takeText(QLatin1String key, QString const& defaultValue)
{
    Entry const* entry = take(key);
    if (!entry)
        return defaultValue;
    return entry->hasValue ? valueText(*entry) : QString(QLatin1String(""));
}

QString AnnotationAttributes::takeOwnText(QLatin1String key, QString const& defaultValue)
{
    Entry const* entry = take(key);
    if (!entry)
        return defaultValue;
    return entry->hasValue ? valueText(*entry, false) : QString(QLatin1String(""));
}

// The default is standardised as well, so callers may pass a type as it was written.
QString AnnotationAttributes::takeType(QLatin1String key, QString const& defaultValue)
{
    Entry const* entry = take(key);
    if (!m_Pool)
        return MetaVariable::standardizeType(!entry ? defaultValue : entry->hasValue ? valueText(*entry) : QString());
    if (!entry)
        return m_Pool->standardType(QStringView(defaultValue));
    if (!entry->hasValue)
        return m_Pool->standardType(QLatin1String(""));
    return entry->hasText ? m_Pool->standardType(QStringView(entry->text)) : m_Pool->standardType(entry->view);
}

// Words such as "no" or "off" count as true; "FALSE" counts as false.
bool AnnotationAttributes::takeFlag(QLatin1String key, bool defaultValue)
{
    Entry const* entry = take(key);
    if (!entry)
        return defaultValue;
    if (!entry->hasValue)
        return true;
    // QVariant's reading of a text as a boolean.
    if (entry->hasText) {
        QString const& text = entry->text;
        return !(text.isEmpty() || text == QLatin1String("0")
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    QLatin1String const text = entry->view;
    return !(
        text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int AnnotationAttributes::takeInt(QLatin1String key)
{
    Entry const* entry = take(key);
    if (!entry || !entry->hasValue)
        return 0;
    return QVariant(entry->hasText ? entry->text : QString(entry->view)).toInt();
}

// A key written with an empty value gives a valid, empty text, which differs from the invalid
// result of a bare key.
QVariant AnnotationAttributes::takeValue(QLatin1String key)
{
    Entry const* entry = take(key);
    if (!entry || !entry->hasValue)
        return QVariant();
    return valueText(*entry);
}

// Takes nothing, so isEmpty answers the same afterwards.
QVector<QPair<QString, QVariant>> AnnotationAttributes::leftovers() const
{
    QVector<QPair<QString, QVariant>> result;
    result.reserve(m_Left);
    for (Entry const& entry : m_Entries) {
        if (entry.taken)
            continue;
        QVariant value;
        if (entry.hasValue)
            value = valueText(entry);
        result.append(qMakePair(QString(entry.key), value));
    }
    return result;
}
