#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// The texts of one header's meta objects, each kept once. The thousands of
// objects of a large header repeat a few categories, include files, icons
// and types; sharing one copy of each spares an allocation per object and
// the memory of every repetition. Texts are looked up by views into the
// header's text, so a text met again costs no allocation at all.
class TextPool
{
public:
    QString intern(QStringView text);

    // The text through the type standardisation of the catalogue
    // (MetaVariable::standardizeType), interned; a text that is standard
    // already, as nearly every type is, is not worked through again.
    QString standardType(QStringView text);

private:
    void grow();

    // Open addressing with linear probing; a null string is a free slot.
    QVector<QString> m_Slots;
    int m_Count = 0;
};
