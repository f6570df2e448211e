/*
 * Tests three helpers on their own, without a runner or host: the conversion of log text, the
 * lookup of names in the data folder, and the filter for repeated lines. Most checks are tables of
 * inputs with the expected result.
 */
#include "DataSandbox.h"
#include "LogText.h"
#include "RepeatedLineFilter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(LogText, CompilerMessagesAreClassifiedEscapedAndBroken)
{
    struct Case
    {
        char const* text;
        int type;
    };
    Case const cases[] = {
        {"a.c:3: error: 'x' undeclared", 0},
        {"a.c:3: warning: implicit declaration of function 'f'", 1},
        {"a.c:3: WRN: something", 1},
        {"a.c:3: info: note", 2},
        {"tcc: error: undefined symbol 'g'", 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(LogText::compilerMessageType(QString::fromUtf8(c.text)), c.type) << c.text;
    // The carriage return and line feed together become one <br>, which itself stays unescaped
    // while the markup in the message is escaped.
    EXPECT_EQ(LogText::fromCompiler(QStringLiteral("a.c:1: error: <b>&x\r\nnext")),
        QStringLiteral("a.c:1: error: &lt;b&gt;&amp;x<br>next"));
}

TEST(LogText, ProgramTextIsUtf8AndEscaped)
{
    // The four bytes after "gr" are two UTF-8 characters, so the result has four letters before
    // the space.
    EXPECT_EQ(LogText::fromProgram("gr\xc3\xbc\xc3\x9f <i>"), QStringLiteral("gr\u00fc\u00df &lt;i&gt;"));
    EXPECT_TRUE(LogText::fromProgram(nullptr).isNull());
}

TEST(DataSandbox, NamesStayInsideTheDataFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("data/sub"));
    QDir(root.path()).mkpath(QStringLiteral("data-other"));
    // The files outside the folder really exist, so their refusal cannot come from a failed
    // lookup; only missing.bin tests that.
    for (char const* name : {"data/a.bin", "data/sub/b.bin", "data-other/c.bin", "outside.bin"}) {
        QFile f(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::link(root.filePath(QStringLiteral("outside.bin")), root.filePath(QStringLiteral("data/link.bin")));
    QString const data = root.filePath(QStringLiteral("data"));

    struct Case
    {
        char const* name;
        bool allowed;
    };
    // A ".." is not refused as such: "sub/../a.bin" ends up at data/a.bin and is allowed. What
    // counts is where the name leads.
    Case const cases[] = {
        {"a.bin", true},
        {"sub/b.bin", true},
        {"sub/../a.bin", true},
        {"../outside.bin", false},
        {"../data-other/c.bin", false}, // same prefix, sibling folder
        {"missing.bin", false},
        {"link.bin", false}, // a link that leads out
        {"", false},
        {".", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(!DataSandbox::resolve(data, QString::fromLatin1(c.name)).isNull(), c.allowed) << c.name;
    EXPECT_TRUE(DataSandbox::resolve(QString(), QStringLiteral("a.bin")).isNull());
}

TEST(RepeatedLineFilter, EachLinePassesOncePerFrameAndRepeatsAreCounted)
{
    RepeatedLineFilter filter;
    EXPECT_TRUE(filter.offer(0, QStringLiteral("bad handle")));
    EXPECT_FALSE(filter.offer(0, QStringLiteral("bad handle")));
    EXPECT_TRUE(filter.offer(1, QStringLiteral("bad handle"))); // another type is another line
    EXPECT_FALSE(filter.offer(0, QStringLiteral("bad handle")));
    EXPECT_TRUE(filter.offer(0, QStringLiteral("other")));
    // Type 0 "bad handle" was offered three times, and the count includes the one that passed.
    // Lines offered once are not listed, hence the single entry, made up of the type and text pair
    // and the count.
    auto const repeated = filter.endFrame();
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated[0].first.second, QStringLiteral("bad handle"));
    EXPECT_EQ(repeated[0].second, 3);
    EXPECT_TRUE(filter.offer(0, QStringLiteral("bad handle"))); // a new frame
    // The new frame saw the line only once, so the earlier count was not carried over.
    EXPECT_TRUE(filter.endFrame().isEmpty());
}

} // namespace
