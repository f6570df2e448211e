#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVector>

// The texts of one header's meta objects, each kept once. The thousands of
// objects of a large header repeat a few categories, include files, icons
// and types; sharing one copy of each spares an allocation per object and
// the memory of every repetition. Texts are looked up by views into the
// header's lines (ASCII bytes, or UTF-16 for lines of other characters), so
// a text met again costs no allocation at all; a text gives the same string
// whichever way it was read.
class TextPool
{
public:
    QString intern(QLatin1String text);
    QString intern(QStringView text);

    // The text through the type standardisation of the catalogue
    // (MetaVariable::standardizeType), interned; a text that is standard
    // already, as nearly every type is, is not worked through again.
    QString standardType(QLatin1String text);
    QString standardType(QStringView text);

private:
    template <class Text>
    QString internText(Text text);
    template <class Text>
    QString standardText(Text text);
    void grow();

    // Open addressing with linear probing; a null string is a free slot.
    QVector<QString> m_Slots;
    int m_Count = 0;
};
