/*
 * Checks how command templates become a program and its arguments: splitting into words,
 * placeholders, lists that repeat a word, and environment references. Most expectations compare
 * one joined string, in which the borders between words are visible. The last test covers the
 * numbering that keeps object names apart.
 */
#include <CommandTemplates.h>

#include <gtest/gtest.h>

#include <QDir>

using namespace CommandTemplates;

namespace {

// The separator shows where one argument ends and the next begins, which a plain space would hide.
// A command without arguments ends with the separator, as in "cc | ".
std::string joined(const ToolCommand& command)
{
    return (command.program + QStringLiteral(" | ") + command.arguments.join(QStringLiteral(" | "))).toStdString();
}

struct CompileCase
{
    const char* name;
    const char* line;
    QStringList includes;
    QStringList definitions;
    const char* expected; // program | argument | argument ...
};

} // namespace

TEST(CommandTemplates, CompileTemplatesExpandPlaceholdersAndLists)
{
    // A word with a list placeholder is repeated for each item: "-I$(IncludePaths)" with /a and /b
    // gives -I/a and -I/b. An empty list removes the whole word, so no bare -I is left behind.
    const CompileCase cases[] = {
        {"the usual template", "/usr/bin/cc -c -o $(OutputFile).o -I$(IncludePaths) -D$(Definitions) $(SourceFile)",
            {"/a", "/b"}, {"X", "Y=2", "Z"}, "/usr/bin/cc | -c | -o | out.o | -I/a | -I/b | -DX | -DY=2 | -DZ | src.c"},
        {"an empty include list yields no argument", "cc -I$(IncludePaths) $(SourceFile)", {}, {"X"}, "cc | src.c"},
        {"an empty definition list as well", "cc -D$(Definitions)", {"/a"}, {}, "cc | "},
        {"repeated spaces give no empty words", "cc   -c    $(SourceFile)  ", {}, {}, "cc | -c | src.c"},
        {"definitions win over include paths in one word", "cc $(Definitions)+$(IncludePaths)", {"/a"}, {"X", "Y"},
            "cc | X+$(IncludePaths) | Y+$(IncludePaths)"},
        {"every occurrence in a word is replaced", "cc $(OutputFile):$(OutputFile)", {}, {}, "cc | out:out"},
        {"unknown placeholders stay", "cc $(InputFile) $(Other", {}, {}, "cc | $(InputFile) | $(Other"},
        {"quotes group a word with spaces", "\"/opt/my tools/cc\" -o \"$(OutputFile) x\" \"\" -c", {}, {},
            "/opt/my tools/cc | -o | out x |  | -c"},
        {"placeholders in the program are not replaced", "$(SourceFile) -c", {}, {}, "$(SourceFile) | -c"},
        {"an empty template has no program", "   ", {}, {}, " | "},
    };
    for (const CompileCase& c : cases) {
        const ToolCommand command = makeCompileCommand(
            QString::fromUtf8(c.line), QStringLiteral("out"), QStringLiteral("src.c"), c.includes, c.definitions);
        EXPECT_EQ(joined(command), c.expected) << c.name;
    }
}

TEST(CommandTemplates, LinkAndProgrammerTemplates)
{
    // The text around the placeholder is repeated too, so the objects a and b become a.o and b.o.
    const ToolCommand link = makeLinkCommand(QStringLiteral("ld -o $(OutputFile) $(ObjectFiles).o -L$(LibraryPaths)"),
        QStringLiteral("/bin/app"), {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("/lib")});
    EXPECT_EQ(joined(link), "ld | -o | /bin/app | a.o | b.o | -L/lib");
    // "*" goes through like any other object name, and the empty library list takes its -L word
    // with it.
    const ToolCommand noLibraries = makeLinkCommand(
        QStringLiteral("ld $(ObjectFiles) -L$(LibraryPaths)"), QStringLiteral("x"), {QStringLiteral("*")}, {});
    EXPECT_EQ(joined(noLibraries), "ld | *");
    // A programmer template takes the program as $(InputFile); $(OutputFile) has no meaning there
    // and stays as written.
    const ToolCommand upload
        = makeProgrammerCommand(QStringLiteral("flash --file=$(InputFile) $(OutputFile)"), QStringLiteral("/bin/app"));
    EXPECT_EQ(joined(upload), "flash | --file=/bin/app | $(OutputFile)");
    EXPECT_EQ(upload.displayLine().toStdString(), "flash --file=/bin/app $(OutputFile)");
    // No space follows the program when there are no arguments.
    const ToolCommand bare{QStringLiteral("tool"), {}};
    EXPECT_EQ(bare.displayLine().toStdString(), "tool");
}

// Environment references belong to the trusted template only: a value that
// comes from the project (a file name, a definition) is passed exactly as it
// is, so a project can never pull a secret of the environment into a
// command line.
TEST(CommandTemplates, EnvironmentReferencesAreExpandedInTheTemplateOnly)
{
    qputenv("H35_TOOLS", "/opt/tools");
    qputenv("H35_SECRET", "hunter2");
    // The source name holds both a placeholder and a reference. Both must come out unchanged,
    // which shows that inserted values are not expanded a second time. The undefined variable in
    // the template also stays as text.
    const ToolCommand command = makeCompileCommand(
        QStringLiteral(
            "%H35_TOOLS%/cc -I%H35_TOOLS%/inc -D$(Definitions) -o $(OutputFile) $(SourceFile) %H35_MISSING%"),
        QStringLiteral("/p/%H35_SECRET%.o"), QStringLiteral("/p/$(OutputFile)%H35_SECRET%.c"), {},
        {QStringLiteral("KEY=%H35_SECRET%")});
    EXPECT_EQ(joined(command),
        "/opt/tools/cc | -I/opt/tools/inc | -DKEY=%H35_SECRET% | -o | /p/%H35_SECRET%.o | "
        "/p/$(OutputFile)%H35_SECRET%.c | %H35_MISSING%");
    // A quoted program path from the environment stays one word.
    qputenv("H35_SPACED", "/opt/my tools");
    EXPECT_EQ(makeProgrammerCommand(QStringLiteral("\"%H35_SPACED%/up\" $(InputFile)"), QStringLiteral("a b")).program,
        QStringLiteral("/opt/my tools/up"));
    // The variables belong to the whole process and would be visible to later tests.
    qunsetenv("H35_TOOLS");
    qunsetenv("H35_SECRET");
    qunsetenv("H35_SPACED");
}

TEST(CommandTemplates, SplitWords)
{
    const struct
    {
        const char* line;
        // A closing quote does not end a word, so "a b" followed by c is one word. Empty quotes
        // make an empty word, and an unclosed quote runs to the end of the line.
        QStringList words;
    } cases[] = {
        {"", {}},
        {"a  b ", {"a", "b"}},
        {"\"a b\"c d", {"a bc", "d"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unclosed quote", {"unclosed quote"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWords(QString::fromUtf8(c.line)), c.words) << c.line;
}

TEST(CommandTemplates, UniqueObjectNames)
{
    // Each call adds the name it returns, so the result depends on the order of the sources. The
    // third main finds main and main2 taken and becomes main3.
    QSet<QString> used;
    const QStringList bases{"main", "main", "util", "main", "main2", "Main"};
    QStringList names;
    for (const QString& base : bases)
        names.append(makeUniqueObjectName(used, base));
    // main2 was taken by the second main, so the source named main2 gets
    // main22; letter case tells names apart.
    EXPECT_EQ(names, (QStringList{"main", "main2", "util", "main3", "main22", "Main"}));
    EXPECT_EQ(used.size(), 6);
}
