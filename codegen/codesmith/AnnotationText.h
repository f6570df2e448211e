#pragma once

#include "codesmith_export.h"

#include <QString>

// How generated headers write the values of annotation keys so that the
// header parser reads them back unchanged.
class CODESMITH_EXPORT AnnotationText
{
public:
    // The text in double quotes; backslash, double quote, line feed,
    // carriage return and tab are escaped with a backslash, everything else
    // (comment markers, commas, parentheses, non-ASCII text) stands as it is
    // and is written as UTF-8.
    static QString quoted(QString const& text);
};
