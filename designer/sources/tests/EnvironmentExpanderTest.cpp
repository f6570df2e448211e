/*
 * Checks that percent-enclosed names are replaced from the environment, that unknown or unpaired
 * ones stay as written, and that a result over the length limit returns the input with a warning.
 */
#include <EnvironmentExpander.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

namespace {

// Global because a Qt message handler is a plain function and cannot capture state.
QStringList g_Warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_Warnings.append(text);
}

TEST(EnvironmentExpanderTest, References)
{
    qputenv("KRO30_TOOLS", "/data/Tools/");
    qputenv("LW_EMPTY", "");
    qunsetenv("LW_MISSING");
    struct Case
    {
        QString text;
        QString expected;
    };
    // In the fourth case the unknown name stays, and its closing percent sign then opens the next
    // reference.
    const Case cases[] = {
        {"%KRO30_TOOLS%bin", "/data/Tools/bin"},
        {"%LW_MISSING%bin", "%LW_MISSING%bin"},
        {"a%LW_EMPTY%b", "ab"},
        {"%LW_MISSING%KRO30_TOOLS%", "%LW_MISSING/data/Tools/"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"no references", "no references"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandEnvironmentStrings(c.text), c.expected) << c.text.toStdString();
}

TEST(EnvironmentExpanderTest, LengthLimitKeepsTheTextAndLogsAWarning)
{
    qputenv("LW_PART", QByteArray(250, 'x'));
    g_Warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collect);
    // 250 characters plus 8 make 258, which still fits; one more makes 259 and is refused.
    const QString fits = QString("%LW_PART%") + QString(8, 'y');
    const QString tooLong = QString("%LW_PART%") + QString(9, 'y');
    EXPECT_EQ(expandEnvironmentStrings(fits).size(), 258);
    EXPECT_TRUE(g_Warnings.isEmpty());
    EXPECT_EQ(expandEnvironmentStrings(tooLong), tooLong);
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_Warnings.size(), 1);
    EXPECT_TRUE(g_Warnings.first().contains(tooLong));
}

} // namespace
