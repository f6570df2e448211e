// Widget memory: 1,000 widgets of every type are created, drawn (images
// load their bitmaps onto the chip) and destroyed while
// the application runs on the emulator; the graphics-memory and
// bitmap-handle totals come back to where they were.
#include "DesktopProgram.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The two numbers printed after `label`.
std::pair<int, int> totals(QString const& output, QString const& label)
{
    QRegularExpressionMatch const m =
        QRegularExpression(QStringLiteral("^") + label + QStringLiteral(" (\\d+) (\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(output);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

TEST(WidgetMemory, AThousandWidgetsCreatedAndDestroyedGiveBackWhatTheyTook)
{
    QTemporaryDir dir;
    DesktopProgram program(dir.path());
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/WidgetMemory.c")).toStdString(), "");
    ASSERT_TRUE(program.run({})) << program.output().toStdString();
    QString const output = program.output();
    EXPECT_TRUE(output.contains(QStringLiteral("created 1000\n"))) << output.toStdString();
    auto const before = totals(output, QStringLiteral("before"));
    auto const peak = totals(output, QStringLiteral("peak"));
    auto const after = totals(output, QStringLiteral("after"));
    ASSERT_NE(before.first, -1) << output.toStdString();
    // The bitmaps were on the chip while widgets showed them: three files,
    // 512 + 512 + 1024 bytes, three handles.
    EXPECT_EQ(peak, std::make_pair(before.first + 2048, before.second + 3));
    EXPECT_EQ(after, before);
}

} // namespace
