/*
 * Feeds pieces of tool output to the parser and compares what it hands on: lines and progress
 * texts for the view, and entries for the problem log. A harness stores both through the parser's
 * three callbacks and opens a build and a step, so that collected text has a group to be filed
 * under. The table tests use a new harness for each row. The last two tests call startStep and
 * endStep themselves, to pin down what becomes of text that is still waiting when a step ends.
 */
#include <BuildOutputParser.h>

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One call of parse. The flags default to false, so a row can write {"c\n"} for plain standard
// output.
struct Piece
{
    const char* text;
    bool collect = false; // from the error stream
    bool progress = false; // from an upload tool
};

// The parser with a view made of lines (a progress text replaces a last line
// holding "%", as the Build output view does) and the entries it adds.
struct Harness
{
    // The callbacks capture this, so a harness has to stay where it was made while its parser is
    // in use.
    Harness()
    {
        parser.showLine = [this](const QString& line) { lines.append(line); };
        parser.showProgress = [this](const QString& text) {
            // Looks at the last line only: after "Uploading" the text "[#   ] 10%" is added, and
            // "[##  ] 50%" then takes its place.
            if (!lines.isEmpty() && lines.last().contains(QLatin1Char('%')))
                lines.last() = text;
            else
                lines.append(text);
        };
        parser.addProblem = [this](const BuildOutputParser::Problem& problem) { problems.append(problem); };
        // The step is opened after the build and names the group that the entries are expected to
        // carry. Without an open step, text would be shown but no entry made.
        parser.startBuild();
        parser.startStep(QStringLiteral("TOOLCHAIN:/p/a.c:0"));
    }
    // Keeps the borders between pieces, since each piece is one parse call and the parser's
    // results depend on where the text was cut.
    void feed(const std::vector<Piece>& pieces)
    {
        for (const Piece& piece : pieces)
            parser.parse(QString::fromUtf8(piece.text), piece.collect, piece.progress);
    }

    BuildOutputParser parser;
    QStringList lines;
    QList<BuildOutputParser::Problem> problems;
};

} // namespace

TEST(BuildOutputParser, LinesForTheView)
{
    const struct
    {
        const char* name;
        std::vector<Piece> pieces;
        // What the view holds at the end. Progress states that were overwritten do not appear:
        // 10%, 50% and 75% leave just "[####] 100%", and "done" follows on a line of its own.
        QStringList lines;
    } cases[] = {
        {"split writes join", {{"ab"}, {"c\n"}}, {"abc"}},
        {"CRLF loses its CR", {{"one\r\ntwo\r\n"}}, {"one", "two"}},
        {"a lone CR inside a line stays", {{"a\rb\n"}}, {"a\rb"}},
        {"no line feed, nothing shown yet", {{"half"}}, {}},
        {"both streams share one buffer", {{"out-", false}, {"err\n", true}}, {"out-err"}},
        {"progress lines of an upload tool stay on one line",
            {{"Uploading\n", false, true}, {"[#   ] 10%\r", true, true}, {"[##  ] 50%\r", true, true},
                {"\rerase [### ] 75%", true, true}, {"[####] 100%\r\n", true, true}, {"done\n", false, true}},
            {"Uploading", "[####] 100%", "done"}},
        {"brackets and percent only count for upload tools", {{"[x] 5%\n", false, false}}, {"[x] 5%"}},
    };
    for (const auto& c : cases) {
        // A new parser for each row, so text held back for want of a line feed, such as "half",
        // cannot run into the next row.
        Harness h;
        h.feed(c.pieces);
        EXPECT_EQ(h.lines, c.lines) << c.name;
    }
}

TEST(BuildOutputParser, ProgressText)
{
    // The text starts at the bracket nearest before the percent sign, so "[ab]" is dropped along
    // with "Writing". In the second call the bracket comes after the percent sign, so nothing is
    // cut.
    EXPECT_EQ(
        BuildOutputParser::progressText(QStringLiteral(" Writing [ab] [====] 40%\r\n")), QStringLiteral("[====] 40%"));
    EXPECT_EQ(BuildOutputParser::progressText(QStringLiteral("40% [done]")), QStringLiteral("40% [done]"));
}

TEST(BuildOutputParser, DiagnosticsBecomeEntries)
{
    const struct
    {
        const char* name;
        std::vector<Piece> pieces;
        // The expected messages hold a headline in italics, with the folders cut from its path,
        // then the whole burst. The headline is the line with the strongest marker, not the first
        // line: an error on line two wins over a warning on line one.
        std::vector<std::pair<ErrorType, const char*>> entries;
    } cases[] = {
        {"a line ending with a colon waits for the next piece",
            {{"/p/a.c: In function 'f':\n", true}, {"/p/a.c:3:5: error: bad thing\n", true}},
            {{ErrorTypeError,
                "<i>a.c:3:5: error: bad thing</i><br><br>/p/a.c: In function 'f':<br>"
                "/p/a.c:3:5: error: bad thing"}}},
        {"table order wins over position", {{"/p/a.c:1:1: warning: w\n/p/a.c:2:1: error: e\n", true}},
            {{ErrorTypeError, "<i>a.c:2:1: error: e</i><br><br>/p/a.c:1:1: warning: w<br>/p/a.c:2:1: error: e"}}},
        {"a warning", {{"/x/y/b.c:9: warning: unused\n", true}},
            {{ErrorTypeWarning, "<i>b.c:9: warning: unused</i><br><br>/x/y/b.c:9: warning: unused"}}},
        {"messages", {{"tool info: 3 files\n", true}},
            {{ErrorTypeMessage, "<i>tool info: 3 files</i><br><br>tool info: 3 files"}}},
        {"a path with backslashes only", {{"C:\\src\\main.c(4) err: no\n", true}},
            {{ErrorTypeError, "<i>main.c(4) err: no</i><br><br>C:\\src\\main.c(4) err: no"}}},
        {"continuation lines go into pre", {{"/p/a.c:1: error: x\n  12 | int x\n     |     ^\n", true}},
            {{ErrorTypeError,
                "<i>a.c:1: error: x</i><br><br>/p/a.c:1: error: x<br><pre>  12 | int x<br>     |     ^</pre>"}}},
        {"no marker: an error without a location", {{"ld: cannot find -lfoo\n", true}},
            {{ErrorTypeError, "ld: cannot find -lfoo"}}},
        {"tool text is escaped, the markup is not", {{"/p/a.c:2: error: expected '<' & \"x\" before <b>\n", true}},
            {{ErrorTypeError,
                "<i>a.c:2: error: expected '&lt;' &amp; &quot;x&quot; before &lt;b&gt;</i><br><br>"
                "/p/a.c:2: error: expected '&lt;' &amp; &quot;x&quot; before &lt;b&gt;"}}},
        {"standard output never makes entries", {{"/p/a.c:1: error: x\n", false}}, {}},
        {"a burst of blank lines makes none", {{"\n \n", true}}, {}},
        {"one burst, one entry; the next burst another",
            {{"/p/a.c:1: error: x\n/p/a.c:2: error: y\n", true}, {"/p/a.c:3: warning: z\n", true}},
            {{ErrorTypeError, "<i>a.c:1: error: x</i><br><br>/p/a.c:1: error: x<br>/p/a.c:2: error: y"},
                {ErrorTypeWarning, "<i>a.c:3: warning: z</i><br><br>/p/a.c:3: warning: z"}}},
        {"an upload tool's error stream is gathered too",
            {{"[##] 50%\r", true, true}, {"prog error: verify failed\n", true, true}},
            {{ErrorTypeError, "<i>prog error: verify failed</i><br><br>prog error: verify failed"}}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.feed(c.pieces);
        // An assertion, because the loop below indexes problems by the expected count. It also
        // ends the test at the first row with a wrong count.
        ASSERT_EQ(h.problems.size(), int(c.entries.size())) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(h.problems[int(i)].type, c.entries[i].first) << c.name;
            EXPECT_EQ(h.problems[int(i)].message.toStdString(), c.entries[i].second) << c.name;
            EXPECT_EQ(h.problems[int(i)].group, QStringLiteral("TOOLCHAIN:/p/a.c:0")) << c.name;
        }
    }
}

TEST(BuildOutputParser, OutputBetweenStepsIsShownButNotGathered)
{
    Harness h;
    // Closes the step that the harness opened. The text below is marked for collecting and holds
    // an error, so inside a step it would have become an entry.
    h.parser.endStep();
    h.parser.parse(QStringLiteral("/p/a.c:1: error: x\n"), true, false);
    EXPECT_EQ(h.lines, QStringList{"/p/a.c:1: error: x"});
    EXPECT_TRUE(h.problems.isEmpty());
}

// What a tool leaves without a final line feed, or a diagnostic ending with
// ":", belongs to its own step: it is shown and filed when the process ends
// and never joins the next step's text.
TEST(BuildOutputParser, AStepsLeftoversEndWithTheStep)
{
    Harness h;
    // The second line has no line feed yet, so the diagnostic is incomplete and no entry exists
    // until endStep files both lines as one.
    h.parser.parse(QStringLiteral("/p/a.c: In function 'f':\n/p/a.c:1: error: cut short"), true, false);
    EXPECT_TRUE(h.problems.isEmpty());
    h.parser.endStep();
    ASSERT_EQ(h.problems.size(), 1);
    EXPECT_EQ(h.problems[0].message.toStdString(),
        "<i>a.c:1: error: cut short</i><br><br>/p/a.c: In function 'f':<br>/p/a.c:1: error: cut short");
    EXPECT_EQ(h.lines, (QStringList{"/p/a.c: In function 'f':", "/p/a.c:1: error: cut short"}));

    // The new group must show up in the next entry, and the text "cut short" must not, which
    // proves that endStep emptied what was waiting.
    h.parser.startStep(QStringLiteral("TOOLCHAIN:Linking:0"));
    h.parser.parse(QStringLiteral("Ready\n"), false, false);
    h.parser.parse(QStringLiteral("ld: error: undefined\n"), true, false);
    ASSERT_EQ(h.problems.size(), 2);
    EXPECT_EQ(h.problems[1].group, QStringLiteral("TOOLCHAIN:Linking:0"));
    EXPECT_EQ(h.problems[1].message.toStdString(), "<i>ld: error: undefined</i><br><br>ld: error: undefined");
    EXPECT_EQ(h.lines.last(), QStringLiteral("ld: error: undefined"));

    // A continuation that is still waiting when a new step starts is dropped.
    h.parser.parse(QStringLiteral("In file included from x.c:\n"), true, false);
    // There is no endStep before this call. That is the difference to the case above: endStep
    // files waiting text, startStep discards it, so the count goes to 3 and not to 4.
    h.parser.startStep(QStringLiteral("TOOLCHAIN:Linking:1"));
    h.parser.parse(QStringLiteral("ld: warning: w\n"), true, false);
    ASSERT_EQ(h.problems.size(), 3);
    EXPECT_EQ(h.problems[2].message.toStdString(), "<i>ld: warning: w</i><br><br>ld: warning: w");
}
