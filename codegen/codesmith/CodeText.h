#pragma once

#include "codesmith_export.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

// Makes user text safe to stand in generated C: inside comments, and as the
// values of the annotations that the header parser reads back.
class CODESMITH_EXPORT CodeText
{
public:
    // Text for a block comment: "*/" and "/*" lose their meaning, so the
    // comment cannot end early or nest.
    static QString blockComment(QString const& text);
    // Text for a line comment: line breaks become blanks and a trailing
    // backslash cannot splice the next line into the comment.
    static QString lineComment(QString const& text);
    // Whether a value must be quoted to be read back whole: it holds a
    // character that ends or splits an annotation value or a C token, a
    // comment marker, or a control character.
    static bool needsQuotes(QString const& text);
    // The value quoted (as AnnotationText quotes it) when it needs it, else
    // unchanged.
    static QString value(QString const& text);
    // A plain identifier made from the text (blanks and other characters
    // become '_'), for keys the parser reads as words.
    static QString identifier(QString const& text);
    // The stem, the separator and the decimal digits of a number that is not
    // negative, made at their length in one piece: the names of list
    // elements ("variables:0") and of the members and locals made for them.
    static QString numbered(QStringView stem, QLatin1String separator, int number);
    static QString numbered(QLatin1String prefix, int number) { return numbered(QStringView(), prefix, number); }
};
