/*
 * Builds a program path and an argument list from a template line: splitWords cuts the line,
 * expand walks the words, and substitute fills the placeholders of each argument. The make
 * functions differ in the names they hand to expand as single values or as lists. Arguments stay
 * separate strings throughout, so a path with spaces needs no quoting.
 */
#include "CommandTemplates.h"

#include <EnvironmentExpander.h>

#include <QHash>

namespace CommandTemplates {

namespace {

using Values = QHash<QString, QString>;

// Replaces every placeholder of `values` in one pass over the word: a
// replaced value is never scanned again, so a file name that happens to
// contain a placeholder's text stays as it is.
QString substitute(const QString& word, const Values& values)
{
    // With $(OutputFile) set to "Obj/main", the word "$(OutputFile).o" becomes "Obj/main.o". An
    // unknown name is copied unchanged, as is the rest of a word after a "$(" that has no closing
    // bracket.
    QString result;
    int position = 0;
    while (position < word.size()) {
        const int open = word.indexOf(QLatin1String("$("), position);
        if (open < 0)
            break;
        const int close = word.indexOf(QLatin1Char(')'), open + 2);
        if (close < 0)
            break;
        result += word.midRef(position, open - position);
        const QString name = word.mid(open, close - open + 1);
        const auto found = values.constFind(name);
        result += found != values.constEnd() ? *found : name;
        position = close + 1;
    }
    result += word.midRef(position);
    return result;
}

// Points at the caller's list without copying it, so that list must outlive the call to expand.
struct ListPlaceholder
{
    QString name;
    const QStringList* values;
};

// The program is the first word; each later word yields its arguments: one
// per element of the first list placeholder it holds, else itself.
ToolCommand expand(const QString& line, const Values& scalars, const QList<ListPlaceholder>& lists)
{
    ToolCommand command;
    const QStringList words = splitWords(line);
    if (words.isEmpty())
        return command;
    // Placeholders are not replaced in the program word, so a command made with dummy file names
    // still yields the real program.
    command.program = expandEnvironmentStrings(words.first());
    for (int i = 1; i < words.size(); ++i) {
        const QString word = expandEnvironmentStrings(words[i]);
        const ListPlaceholder* list = nullptr;
        for (const ListPlaceholder& candidate : lists) {
            if (word.contains(candidate.name)) {
                list = &candidate;
                break;
            }
        }
        if (!list) {
            command.arguments.append(substitute(word, scalars));
            continue;
        }
        // Paths a and b turn "-I$(IncludePaths)" into "-Ia" and "-Ib"; each insert overwrites the
        // previous element.
        Values values = scalars;
        for (const QString& element : *list->values) {
            values.insert(list->name, element);
            command.arguments.append(substitute(word, values));
        }
    }
    return command;
}

} // namespace

QStringList splitWords(const QString& line)
{
    QStringList words;
    QString word;
    bool quoted = false;
    // Tells an intended empty argument, written as "", from a mere run of spaces. A quote may also
    // open inside a word: a"b c"d gives the single word ab cd.
    bool hadQuote = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            hadQuote = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (!word.isEmpty() || hadQuote)
                words.append(word);
            word.clear();
            hadQuote = false;
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty() || hadQuote)
        words.append(word);
    return words;
}

ToolCommand makeCompileCommand(const QString& line, const QString& outputFile, const QString& sourceFile,
    const QStringList& includePaths, const QStringList& definitions)
{
    return expand(line, {{QStringLiteral("$(OutputFile)"), outputFile}, {QStringLiteral("$(SourceFile)"), sourceFile}},
        {{QStringLiteral("$(Definitions)"), &definitions}, {QStringLiteral("$(IncludePaths)"), &includePaths}});
}

ToolCommand makeLinkCommand(
    const QString& line, const QString& outputFile, const QStringList& objectFiles, const QStringList& libraryPaths)
{
    return expand(line, {{QStringLiteral("$(OutputFile)"), outputFile}},
        {{QStringLiteral("$(ObjectFiles)"), &objectFiles}, {QStringLiteral("$(LibraryPaths)"), &libraryPaths}});
}

ToolCommand makeProgrammerCommand(const QString& line, const QString& inputFile)
{
    return expand(line, {{QStringLiteral("$(InputFile)"), inputFile}}, {});
}

QString makeUniqueObjectName(QSet<QString>& used, const QString& baseName)
{
    QString name = baseName;
    // With "main" and "main2" taken, another "main" becomes "main3".
    for (int n = 2; used.contains(name); ++n)
        name = baseName + QString::number(n);
    used.insert(name);
    return name;
}

} // namespace CommandTemplates
