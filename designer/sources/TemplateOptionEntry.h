#pragma once

#include <QString>

// One Option of a code template: the marker replaced, its prompt and the
// value offered first.
struct TemplateOptionEntry
{
    QString Marker;
    QString DisplayName;
    QString Default;
};
