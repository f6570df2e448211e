#pragma once

#include "AnnotationAttributes.h"

#include <QString>

// One annotation as read from a header line, ready to be applied.
struct Annotation
{
    explicit Annotation(TextPool* pool)
        : attributes(pool)
    { }

    // AnnotationKeyword id.
    int keyword = 0;
    // The macro name as written (KRO_WIDGET or KRO_PAGE, say).
    QString keywordText;
    // The name, standardised; empty for KRO_END.
    QString name;
    AnnotationAttributes attributes;
    // The comment text describing the annotation (its line's or the line
    // before's).
    QString description;
    // Scan position just after the closing parenthesis.
    int column = 0;
};
