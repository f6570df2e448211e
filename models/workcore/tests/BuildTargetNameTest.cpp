/*
 * Checks which build target names are accepted as folder names and which reason is given for a
 * refusal. An empty answer from `problem` means that the name is usable.
 */
#include "BuildTargetName.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(BuildTargetName, PlainFolderNamesAreUsable)
{
    // "..." and "-x" look odd but name ordinary folders; only "." and ".." have a special meaning.
    // The last entry checks that a letter outside ASCII is accepted.
    for (const char* name : {"Default", "QB215 480x272", "VX111 Generic", "Release.2", "...", "-x", "\xC3\xBC"})
        EXPECT_EQ(BuildTargetName::problem(QString::fromUtf8(name)).toStdString(), "") << name;
}

TEST(BuildTargetName, NamesThatCannotNameOneFolderOfTheProjectAreRefusedWithTheirReason)
{
    struct Case
    {
        QString name;
        const char* said;
    };
    // Each text is only a fragment of the expected message. The two length cases show that bytes
    // are counted, not characters: 128 letters of two UTF-8 bytes each make 256, one more than
    // allowed.
    const Case cases[] = {
        {"", "needs a name"},
        {".", "stand for folders"},
        {"..", "stand for folders"},
        {"a/b", "\"a/b\" cannot be used: it holds a \"/\""},
        {"../../escaped", "holds a \"/\""},
        {"/abs", "holds a \"/\""},
        {"a\\b", "holds a \"/\" or \"\\\""},
        {QStringLiteral("line\nbreak"), "\"line\\x0abreak\" cannot be used: it holds a control character"},
        {QStringLiteral("tab\t"), "control character"},
        {QString(QChar(0x7F)), "control character"},
        {" lead", "begins or ends with white space"},
        {"trail ", "begins or ends with white space"},
        {QString(256, QLatin1Char('x')), "longer than 255 bytes"},
        {QString(128, QChar(0xFC)), "longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        const QString problem = BuildTargetName::problem(c.name);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.said)))
            << c.name.toStdString() << ": " << problem.toStdString();
    }
    // A long name is shown cut short.
    EXPECT_LT(BuildTargetName::problem(QString(1000, QLatin1Char('x'))).size(), 200);
}

} // namespace
