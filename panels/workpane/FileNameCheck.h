#pragma once

#include "workpane_export.h"

#include <QString>

class ProjectFile;

// The tests a name typed for a project file has to pass before the file is
// renamed or copied under it.
class WORKPANE_EXPORT FileNameCheck
{
public:
    // The name rule: the base name (before the first dot), without spaces
    // at its ends, is a letter or underscore and at most 30 more letters,
    // digits, underscores or spaces; each extension after it is letters,
    // digits and underscores. Nothing else passes: a name holding "/", "\"
    // or ".." could reach outside the file's folder, and control characters,
    // wildcards or ";" make names no other tool handles.
    static bool followsRule(const QString& typed);

    // The collisions, in order: a catalogue type of the base name (unless
    // the suffix is "c" or "h"), a file or folder on disk, a file of that
    // name in the project folder. True when the name is free; otherwise the
    // title and text of the refusal are given back.
    static bool isFree(ProjectFile& file, const QString& typed, QString* title, QString* text);

    // The path the typed name stands for: beside the file's current one.
    static QString newPath(ProjectFile& file, const QString& typed);
};
