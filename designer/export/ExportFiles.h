#pragma once

#include "designerexport_export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// File work the exports share. Copies overwrite what an earlier export left,
// so a re-export carries the current files; every failure is added to
// `failures` (when given) as one line of text.
class DESIGNEREXPORT_EXPORT ExportFiles
{
public:
    // Copies one file over whatever the destination holds.
    static bool copyFile(const QString& source, const QString& destination, QStringList* failures = nullptr);

    // Copies the files (not folders) of `sourceDir` whose names `accept`
    // takes (all when empty) into `destinationDir`. A missing source folder
    // copies nothing and is no failure.
    static void copyFiles(const QString& sourceDir, const QString& destinationDir,
        const std::function<bool(const QString&)>& accept = {}, QStringList* failures = nullptr);

    // Copies a folder with everything in it (hidden entries too), or a single
    // file. Folders that exist already are used as they are. False at the
    // first failure.
    static bool copyDirectoryRecursively(
        const QString& source, const QString& destination, QStringList* failures = nullptr);

    // The whole text of a file read as UTF-8; false when it cannot be read.
    static bool readText(const QString& path, QString& text);
    // Writes the text as UTF-8, atomically: on failure the old file stays.
    static bool writeText(const QString& path, const QString& text);

    // Whether a folder name taken from the project stays inside the export:
    // relative, without "." or ".." parts ("/" and "\\" both separate).
    static bool staysInside(const QString& folderName);

    // The text with less-than, greater-than, ampersand and double quote as
    // XML entities.
    static QString xmlEscaped(const QString& text);

    // The text with every occurrence of each placeholder replaced by its
    // value, in one pass: a value is never searched for placeholders again.
    static QString replaced(const QString& text, const QList<QPair<QString, QString>>& placeholders,
        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    // A placeholder of an XML template: a text is escaped for where it
    // lands, markup (well-formed elements of our own) goes in as it is.
    struct XmlPlaceholder
    {
        QString name;
        QString value;
        bool markup = false;
    };
    // `replaced` for an XML template: a text value is written as element
    // text, attribute value, comment or CDATA content, whichever the
    // template has at the placeholder, so that the file stays well-formed
    // whatever the value holds.
    static QString replacedInXml(const QString& xmlTemplate, const QList<XmlPlaceholder>& placeholders);

    // The name as Windows takes it for a file or folder: characters it
    // refuses (and control characters) become "_", and so does a dot or
    // blank at the end, which it would drop.
    static QString windowsFileName(const QString& name);
};
