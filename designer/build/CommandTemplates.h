#pragma once

#include "ToolCommand.h"
#include "designerbuild_export.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Turns the command templates of Toolchain.config and Programmer.config into
// process command lines. A template is split at spaces into words (repeated
// spaces give no empty words); double quotes group a word that holds spaces
// and are not part of it. Environment references are expanded in the words
// of the template only, before the placeholders are replaced, so values
// that come from the project (file names, definitions) are passed exactly as
// they are. A word holding a list placeholder yields one argument per list
// element, and none for an empty list.
namespace CommandTemplates {

// The words of a template, quotes removed.
DESIGNERBUILD_EXPORT QStringList splitWords(const QString& line);

// $(OutputFile), $(SourceFile); $(Definitions) or else $(IncludePaths) as
// lists.
DESIGNERBUILD_EXPORT ToolCommand makeCompileCommand(const QString& line, const QString& outputFile,
    const QString& sourceFile, const QStringList& includePaths, const QStringList& definitions);
// $(OutputFile); $(ObjectFiles) or else $(LibraryPaths) as lists.
DESIGNERBUILD_EXPORT ToolCommand makeLinkCommand(
    const QString& line, const QString& outputFile, const QStringList& objectFiles, const QStringList& libraryPaths);
// $(InputFile).
DESIGNERBUILD_EXPORT ToolCommand makeProgrammerCommand(const QString& line, const QString& inputFile);

// The base name when unused in this build, else the base name followed by
// 2, 3, ... whichever is free first; the result is added to `used`.
DESIGNERBUILD_EXPORT QString makeUniqueObjectName(QSet<QString>& used, const QString& baseName);

} // namespace CommandTemplates
