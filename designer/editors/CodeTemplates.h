#pragma once

#include "designereditors_export.h"

#include <QString>

class QWidget;
class QsciScintilla;
struct TemplateEntry;

// The code templates of Edit > Insert: a text from the data folder's
// template folder, with the file's base name and one answer per option put
// in, inserted at the cursor of a code editor. Questions and error boxes go
// through the prompt layer, parented to `window`.
class DESIGNEREDITORS_EXPORT CodeTemplates
{
public:
    CodeTemplates() = delete;

    // The whole text (UTF-8) of `fileName` in the folder that the
    // environment variable `variable` names (the folder ends in "/"). An
    // unset variable gives an empty text quietly; a file that cannot be read
    // gives an empty text after a log line and a critical box titled with
    // the window's title.
    static QString readTextFile(QWidget* window, const char* variable, const QString& fileName);

    // The text of `entry` with "$(BaseName)" replaced by `baseName` and each
    // option's marker by the user's answer, asked in order; false (and
    // nothing to insert) as soon as the user cancels a question.
    static bool expand(QWidget* window, const TemplateEntry& entry, const QString& baseName, QString* text);

    // Expands `entry` and inserts the text at the editor's cursor; false
    // when the user cancelled or the editor is read-only.
    static bool insert(QWidget* window, QsciScintilla* editor, const TemplateEntry& entry, const QString& baseName);
};
