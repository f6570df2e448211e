#pragma once

#include <QString>
#include <QStringList>

// Helpers for the converters' generated C and their output files.
namespace GeneratedText {

// A C identifier: every character but a to z and A to Z, and a digit at
// the first position, becomes "_".
QString toIdentifier(QString const& text);

// text as the inside of a C string literal: backslashes, double quotes and
// line breaks escaped.
QString escapeString(QString const& text);

// Writes text (UTF-8, line feeds only) to path as a whole or not at all.
bool writeText(QString const& path, QString const& text);

// Writes the .files list naming the produced sources and data files.
bool writeFilesList(QString const& path, QStringList const& sourceFiles, QStringList const& dataFiles);

} // namespace GeneratedText
