/*
 * Holds the table of run-time components and turns what is absent into the lines of the set-up
 * question. missing() walks the table in order and asks each entry for its missing pieces;
 * missingPieces() puts every piece to the checker in the way the entry's kind demands and returns
 * an empty list when the component is there. No result is kept here between calls, and the table's
 * order becomes the order of the lines.
 */
#include "Prerequisite.h"

#include "PrereqChecker.h"

QVector<Prerequisite> Prerequisite::standard()
{
    return {
        {QStringLiteral("Qt 5 libraries"), Library,
            {QStringLiteral("libQt5Core.so.5"), QStringLiteral("libQt5Gui.so.5"), QStringLiteral("libQt5Widgets.so.5"),
                QStringLiteral("libQt5Xml.so.5"), QStringLiteral("libQt5Network.so.5")}},
        {QStringLiteral("QScintilla for Qt 5"), Library, {QStringLiteral("libqscintilla2_qt5.so.15")}},
        {QStringLiteral("SDL2"), Library, {QStringLiteral("libSDL2-2.0.so.0")}},
        // The simulation runner carries libtcc inside it; what libtcc needs at
        // run time is the compiler folder of the data folder.
        {QStringLiteral("TinyCC runtime of the data folder"), DataFolder,
            {QStringLiteral("TinyCC/"), QStringLiteral("TinyCC/include/")}},
        {QStringLiteral("TinyCC runtime library of the data folder"), DataFile, {QStringLiteral("TinyCC/libtcc1.a")}},
        // The desktop build's toolchain commands start /usr/bin/gcc.
        {QStringLiteral("C compiler for builds"), Program, {QStringLiteral("/usr/bin/gcc"), QStringLiteral("gcc")}},
    };
}

QStringList Prerequisite::missingPieces(const PrereqChecker& checker, const QString& dataFolder) const
{
    QStringList missing;
    switch (kind) {
    case Library:
        for (const QString& piece : pieces)
            if (!checker.libraryLoads(piece))
                missing << piece;
        break;
    case DataFile:
        // An empty data folder counts as a miss, since the bare relative piece would otherwise be
        // looked up in the current directory.
        for (const QString& piece : pieces)
            if (dataFolder.isEmpty() || !checker.fileExists(dataFolder + piece))
                missing << piece;
        break;
    case DataFolder:
        for (const QString& piece : pieces)
            if (dataFolder.isEmpty() || !checker.folderExists(dataFolder + piece))
                missing << piece;
        break;
    case Program:
        for (const QString& piece : pieces)
            if (checker.programFound(piece))
                return {};
        // No alternative was found, and only the last one is named: with /usr/bin/gcc and gcc both
        // absent the result is just gcc. An entry without pieces reports nothing.
        if (!pieces.isEmpty())
            missing << pieces.last();
        break;
    }
    return missing;
}

QStringList Prerequisite::missing(
    const QVector<Prerequisite>& prerequisites, const PrereqChecker& checker, const QString& dataFolder)
{
    QStringList lines;
    for (const Prerequisite& prerequisite : prerequisites) {
        const QStringList pieces = prerequisite.missingPieces(checker, dataFolder);
        // A component gets one line however many pieces it lacks, such as "SDL2
        // (libSDL2-2.0.so.0)".
        if (!pieces.isEmpty())
            lines << prerequisite.component + QStringLiteral(" (") + pieces.join(QStringLiteral(", "))
                    + QLatin1Char(')');
    }
    return lines;
}
