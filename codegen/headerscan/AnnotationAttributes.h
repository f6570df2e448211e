#pragma once

#include <QLatin1String>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

class TextPool;

// The keys written after an annotation's name, with their values: a text, or
// an invalid QVariant for a key written without a value. The rules that
// build meta objects take the keys they know out of the table; whatever is
// left was never understood and is reported. Keys keep the order in which
// they were written.
//
// Keys and unquoted values are kept as views into the header's text, which
// outlives the table; a value becomes a string of its own only when it is
// taken, through the pool, so that texts repeated over a header share one
// copy.
class AnnotationAttributes
{
public:
    explicit AnnotationAttributes(TextPool* pool = nullptr);

    // Stores a key; a repeated key replaces the earlier value.
    void insertView(QStringView key, QStringView value);
    void insertText(QStringView key, QString const& value);
    void insertBare(QStringView key);

    // A text key: the default when absent, an empty text when bare.
    QString takeText(QLatin1String key, QString const& defaultValue);
    // The same for a text that is each object's own (a display name):
    // kept out of the pool, where it would only be looked up in vain.
    QString takeOwnText(QLatin1String key, QString const& defaultValue);
    // A flag key: the default when absent, true when bare, otherwise the
    // value read as a boolean (true unless empty, "0" or "false").
    bool takeFlag(QLatin1String key, bool defaultValue);
    // An int key: 0 when absent or not a number.
    int takeInt(QLatin1String key);
    // The value as written: invalid when absent or bare.
    QVariant takeValue(QLatin1String key);

    bool isEmpty() const { return m_Entries.isEmpty(); }
    // The keys no rule took, in the order they were written.
    QVector<QPair<QString, QVariant>> leftovers() const;

private:
    struct Entry
    {
        QStringView key;
        // The unquoted value as written, when `hasText` is false.
        QStringView view;
        // A quoted value, read.
        QString text;
        bool hasValue = false;
        bool hasText = false;
    };

    Entry* find(QStringView key);
    bool take(QLatin1String key, Entry& entry);
    QString valueText(Entry const& entry, bool pooled = true) const;

    TextPool* m_Pool;
    QVarLengthArray<Entry, 8> m_Entries;
};
