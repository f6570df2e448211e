/*
 * Decides whether a typed name may become a file's name and where that file would lie. Callers run
 * followsRule first, because newPath appends the name unchanged and isFree tests the path so
 * built. isFree returns at the first collision it meets, with the wording for the user already
 * filled in.
 */
#include "FileNameCheck.h"

#include "ProjectFile.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool FileNameCheck::followsRule(const QString& typed)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[_a-zA-Z][ _a-zA-Z0-9]{0,30}")));
    // The whole name: spaces only around the base name, then dot-separated
    // extensions of letters, digits and underscores. No control character,
    // wildcard, ";" (the project-files drag separates names with it), path
    // separator or empty extension (as in "..") gets through.
    static const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QStringLiteral("[ _a-zA-Z0-9]*(\\.[_a-zA-Z0-9]+)*")));
    if (!whole.match(typed).hasMatch())
        return false;
    // "Main Page.page" gives the base "Main Page" and passes, while ".page" gives an empty base
    // and "9a.c" one that starts with a digit, so both fail.
    return rule.match(QFileInfo(typed).baseName().trimmed()).hasMatch();
}

QString FileNameCheck::newPath(ProjectFile& file, const QString& typed)
{
    return QFileInfo(file.getFileName()).absoluteDir().absolutePath() + QLatin1Char('/') + typed;
}

bool FileNameCheck::isFree(ProjectFile& file, const QString& typed, QString* title, QString* text)
{
    const QString path = newPath(file, typed);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix != QLatin1String("h") && suffix != QLatin1String("c")) {
        // For "Gauge.page" both "Gauge" and "Gauge_0" are looked up; a file without a library
        // skips this test.
        const QString base = info.baseName();
        const MetaLibrary* library = file.getMetaLibrary();
        if (library && (library->get(base) || library->get(base + QLatin1String("_0")))) {
            *title = QCoreApplication::translate("ProjectBrowser", "Object name already exists");
            *text
                = QCoreApplication::translate("ProjectBrowser", "An object type with the selected name already exists");
            return false;
        }
    }
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    if (info.exists() || info.isSymLink()) {
        *title = QCoreApplication::translate("ProjectBrowser", "File already exists");
        *text = QCoreApplication::translate("ProjectBrowser", "A file with the selected name already exists");
        return false;
    }
    if (auto container = file.getParent().dynamicCast<ContainerObject>()) {
        if (container->findChild(typed)) {
            *title = QCoreApplication::translate("ProjectBrowser", "File already exists");
            *text = QCoreApplication::translate(
                "ProjectBrowser", "A file with the selected name already exists in the project folder");
            return false;
        }
    }
    return true;
}
