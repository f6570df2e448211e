#pragma once

#include "codesmith_export.h"

#include <QSet>
#include <QString>
#include <QStringView>

// The rules for the C identifiers the generator makes from user text.
class CODESMITH_EXPORT CIdentifiers
{
public:
    // Every character that is not an ASCII letter, and not an ASCII digit
    // after the first position, becomes '_'.
    static QString sanitize(QString const& text);
    // An identifier that begins with an ASCII letter, as the header parser
    // wants the names of types and members: the text sanitized, with "N" in
    // front when it would begin otherwise ("3D" gives "N3D", "été"
    // gives "N_t_", an empty text "N").
    static QString annotatedName(QString const& text);
    // A C keyword, or a name the framework or the C library defines as a
    // macro or a type.
    static bool isReserved(QString const& name);
    static bool isReserved(QStringView name);
    // The C11 keywords and the framework's and C library's fixed names.
    static QSet<QString> const& reservedNames();
    // Whether a reserved name ends in '_' and decimal digits, the form of a
    // name made unique by a suffix; when none does, no such name needs
    // asking about.
    static bool reservesNumberedNames();
};
