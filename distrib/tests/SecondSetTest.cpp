// The widgets that draw through the coprocessor's second command set, in a
// desktop program: touches drag the slider and tap the toggle and the keys,
// which change their state and signal the application. Their drawing is
// checked once the coprocessor carries that command set.
#include "DesktopProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

TEST(SecondSetWidgets, TouchesDragTheSliderAndTapTheToggleAndKeys)
{
    QTemporaryDir dir;
    DesktopProgram program(dir.path());
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/SecondSetPage.c")).toStdString(), "");
    ASSERT_TRUE(program.run({QStringLiteral("before.ppm"), QStringLiteral("after.ppm")}))
        << program.output().toStdString();
    QString const output = program.output();
    // Dragged from 80 to 20 (the finger glides, so through values between),
    // toggled on, the key B; each change was signalled.
    QRegularExpressionMatch const state =
        QRegularExpression(QStringLiteral("^slider 20 toggle 1 key 66 changes (\\d+)$"), QRegularExpression::MultilineOption)
            .match(output);
    ASSERT_TRUE(state.hasMatch()) << output.toStdString();
    EXPECT_GE(state.captured(1).toInt(), 4);
    // The bitmap drawn after them loaded whatever the widgets before it did.
    EXPECT_TRUE(output.contains(QStringLiteral("tile loaded 1\n"))) << output.toStdString();
    if (!output.contains(QStringLiteral("faults 0\n"))) {
        // Each frame faulted at the first widget of the second set; the
        // fault's message reached the program's log.
        EXPECT_TRUE(output.contains(QStringLiteral("error: Coprocessor fault: "))) << output.toStdString();
        GTEST_SKIP() << "the coprocessor does not carry the second command set yet; the widgets' state was "
                        "checked, not their drawing";
    }
    Frame before;
    Frame after;
    ASSERT_TRUE(before.load(QDir(dir.path()).filePath(QStringLiteral("before.ppm"))));
    ASSERT_TRUE(after.load(QDir(dir.path()).filePath(QStringLiteral("after.ppm"))));
    // Every widget drew something over the cleared screen.
    uint32_t const clear = before.at(5, 5);
    auto drawn = [&](Frame const& f, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += f.at(x, y) != clear;
        return n;
    };
    EXPECT_GT(drawn(before, 20, 40, 320, 60), 1000);   // slider
    EXPECT_GT(drawn(before, 20, 100, 120, 130), 500);  // toggle
    EXPECT_GT(drawn(before, 20, 160, 220, 176), 500);  // progress bar
    EXPECT_GT(drawn(before, 360, 10, 460, 110), 2000); // gauge
    EXPECT_GT(drawn(before, 360, 150, 460, 250), 2000); // dial
    EXPECT_GT(drawn(before, 20, 200, 260, 240), 2000); // keys
    // The slider's knob moved, the toggle flipped, the progress bar follows.
    EXPECT_GT(after.differing(before, 20, 36, 320, 64), 50);
    EXPECT_GT(after.differing(before, 20, 100, 120, 130), 50);
    EXPECT_GT(after.differing(before, 20, 160, 220, 176), 50);
}
