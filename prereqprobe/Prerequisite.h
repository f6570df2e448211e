#pragma once

#include "prereqprobecore_export.h"

#include <QString>
#include <QStringList>
#include <QVector>

class PrereqChecker;

// One component the designer needs at run time, and the pieces of it that
// must be there.
struct PREREQPROBECORE_EXPORT Prerequisite
{
    enum Kind {
        Library, // shared libraries, by soname
        DataFile, // files below the data folder
        DataFolder, // folders below the data folder
        Program, // programs, by absolute path or on PATH
    };

    // The component as the user reads it in the question.
    QString component;
    Kind kind = Library;
    // Sonames, paths relative to the data folder, or program names. A
    // Program prerequisite is met by any one of them; the others by all.
    QStringList pieces;

    // What the designer needs here, in the order the question lists them.
    static QVector<Prerequisite> standard();

    // The pieces that are missing, as the question names them; empty when
    // the component is there. `dataFolder` ends in "/".
    QStringList missingPieces(const PrereqChecker& checker, const QString& dataFolder) const;

    // One line per missing component: its name and its missing pieces.
    static QStringList missing(
        const QVector<Prerequisite>& prerequisites, const PrereqChecker& checker, const QString& dataFolder);
};
