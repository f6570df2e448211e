/*
 * Turns a template entry into text and puts it into a code editor: the file is read, the base name
 * filled in, then each option asked and filled in. A cancelled question stops the chain before the
 * editor is touched.
 */
#include "CodeTemplates.h"

#include <Prompt.h>
#include <TemplateEntry.h>

#include <Qsci/qsciscintilla.h>

#include <QDebug>
#include <QFile>
#include <QTextStream>
#include <QWidget>

QString CodeTemplates::readTextFile(QWidget* window, const char* variable, const QString& fileName)
{
    if (!qEnvironmentVariableIsSet(variable))
        return QString();
    const QString folder = qEnvironmentVariable(variable);
    // The two parts are joined without a separator: "data/" and "a.c" give "data/a.c", while
    // "data" would give "dataa.c".
    QFile file(folder + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QStringLiteral("Unable to read file '%1' from folder '%2'").arg(fileName, folder);
        qCritical().noquote() << "Unable to read file '" << fileName << "' from folder '" << folder << "'";
        Prompt::critical(window, window ? window->windowTitle() : QString(), text);
        return QString();
    }
    QTextStream stream(&file);
    // Must be set before reading, or the text would be decoded with the stream's default codec.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

bool CodeTemplates::expand(QWidget* window, const TemplateEntry& entry, const QString& baseName, QString* text)
{
    QString expanded = readTextFile(window, "KRO30_TEMPLATES", entry.Name + QStringLiteral(".c"));
    // The base name goes in before the answers, so an answer that contains "$(BaseName)" stays as
    // typed.
    expanded.replace(QStringLiteral("$(BaseName)"), baseName, Qt::CaseSensitive);
    for (const TemplateOptionEntry& option : entry.Options) {
        bool ok = false;
        const QString answer = Prompt::text(window, entry.DisplayName, option.DisplayName, option.Default, &ok);
        // Leaves before `*text` is written, so the caller's string is unchanged after a cancel.
        if (!ok)
            return false;
        // Replacing an empty marker would put the answer between all characters. The question is
        // still asked, and its answer is dropped.
        if (!option.Marker.isEmpty())
            expanded.replace(option.Marker, answer, Qt::CaseSensitive);
    }
    if (text)
        *text = expanded;
    return true;
}

bool CodeTemplates::insert(QWidget* window, QsciScintilla* editor, const TemplateEntry& entry, const QString& baseName)
{
    // Checked first so that the user is not questioned about a text that cannot be inserted.
    if (!editor || editor->isReadOnly())
        return false;
    QString text;
    if (!expand(window, entry, baseName, &text))
        return false;
    editor->insert(text);
    return true;
}
