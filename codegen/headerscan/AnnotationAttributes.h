#pragma once

#include <QLatin1String>
#include <QPair>
#include <QString>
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
// Keys and unquoted values are kept as views into the header line's bytes
// (ASCII), which outlive the table; a value becomes a string of its own only
// when it is taken, through the pool, so that texts repeated over a header
// share one copy. Values of lines with other characters are kept as texts.
class AnnotationAttributes
{
public:
    explicit AnnotationAttributes(TextPool* pool = nullptr);

    // Stores a key; a repeated key replaces the earlier value.
    void insertView(QLatin1String key, QLatin1String value);
    void insertText(QLatin1String key, QString const& value);
    void insertBare(QLatin1String key);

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
    // A C type key (or the default when absent, an empty text when bare),
    // through the catalogue's type standardisation.
    QString takeType(QLatin1String key, QString const& defaultValue);

    // Every key was taken.
    bool isEmpty() const { return m_Left == 0; }
    // The keys no rule took, in the order they were written.
    QVector<QPair<QString, QVariant>> leftovers() const;

private:
    struct Entry
    {
        QLatin1String key;
        // The unquoted value as written, when `hasText` is false.
        QLatin1String view;
        // A quoted value, read, or a value of a line that is not ASCII.
        QString text;
        bool hasValue = false;
        bool hasText = false;
        // A rule took the key: it is no longer there.
        bool taken = false;
    };

    Entry* find(QLatin1String key);
    // The entry of a key not taken yet, now marked taken; null when absent.
    Entry const* take(QLatin1String key);
    QString valueText(Entry const& entry, bool pooled = true) const;

    TextPool* m_Pool;
    QVarLengthArray<Entry, 8> m_Entries;
    // Keys not taken yet.
    int m_Left = 0;
};
