#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The keys written after an annotation's name, with their values: a text, or
// an invalid QVariant for a key written without a value. The rules that
// build meta objects take the keys they know out of the table; whatever is
// left was never understood and is reported. Keys keep the order in which
// they were written.
class AnnotationAttributes
{
public:
    // Stores a key; a repeated key replaces the earlier value.
    void insert(QString const& key, QVariant const& value);

    // A text key: the default when absent, an empty text when bare.
    QString takeText(QString const& key, QString const& defaultValue);
    // A flag key: the default when absent, true when bare, otherwise the
    // value read as a boolean (true unless empty, "0" or "false").
    bool takeFlag(QString const& key, bool defaultValue);
    // An int key: 0 when absent or not a number.
    int takeInt(QString const& key);
    // The value as written: invalid when absent or bare.
    QVariant takeValue(QString const& key);

    bool isEmpty() const { return m_Entries.isEmpty(); }
    // The keys no rule took, in the order they were written.
    QVector<QPair<QString, QVariant>> const& leftovers() const { return m_Entries; }

private:
    bool take(QString const& key, QVariant& value);

    QVector<QPair<QString, QVariant>> m_Entries;
};
