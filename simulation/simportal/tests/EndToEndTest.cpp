// The host link with the real runner: a generated page and a minimal widget
// fixture compile in the runner, frames reach the designer with the
// expected pixels, property edits reach the next frame without a rebuild,
// and touch reaches the chip.
#include "LivePreview.h"

#include <QImage>

namespace {

bool everyPixelIs(QPixmap const& pixmap, quint32 color)
{
    QImage const image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != color)
                return false;
    return true;
}

TEST(PortalEndToEnd, PagePreviewFramesEditsAndTouch)
{
    LivePreview live(320, 200, 0x2080C0);
    ASSERT_EQ(live.start(), QString());
    bool const drawn = live.waitForColor(0x2080C0, 120000);
    if (!drawn) {
        for (auto const& log : live.recorder->logs)
            ADD_FAILURE() << log.group.toStdString() << ": " << log.message.toStdString();
    }
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(live.recorder->versions.isEmpty()); // the emulator announced itself
    // The program's standard output reaches the designer.
    EXPECT_TRUE(waitUntil([&] { return live.recorder->out.contains(QStringLiteral("preview started\n")); }));
    EXPECT_TRUE(live.recorder->statuses.contains(0u));
    // The page covers the whole screen, and so does its top-level swatch.
    QPixmap const frame = live.recorder->frames.last().pixmap;
    EXPECT_EQ(frame.size(), QSize(320, 200));
    EXPECT_TRUE(everyPixelIs(frame, 0x2080C0));
    ASSERT_FALSE(live.recorder->displayLists.isEmpty());
    EXPECT_EQ(live.recorder->displayLists.last().at(0) >> 24, 0x02u); // the clear colour first

    // An edit reaches the next frames without a build.
    int const statuses = live.recorder->statuses.size();
    live.setColor(0xC04020);
    ASSERT_TRUE(live.waitForColor(0xC04020));
    EXPECT_TRUE(everyPixelIs(live.recorder->frames.last().pixmap, 0xC04020));
    EXPECT_EQ(live.recorder->statuses.size(), statuses);

    // Touch set and reset reach the chip's touch register.
    auto touchLogs = [&] {
        QStringList texts;
        for (auto const& log : live.recorder->logs)
            if (log.message.startsWith(QStringLiteral("touch ")))
                texts.append(log.message);
        return texts;
    };
    live.portal->touchSetXY(0, 10, 20, 500);
    ASSERT_TRUE(waitUntil([&] { return touchLogs().contains(QStringLiteral("touch 000a0014")); }));
    int const before = touchLogs().size();
    live.portal->touchResetXY(0);
    ASSERT_TRUE(waitUntil([&] { return touchLogs().size() > before; }));
    EXPECT_NE(touchLogs().last(), QStringLiteral("touch 000a0014"));

    live.portal->setRunState(SimPortal::Stopped);
    waitUntil([] { return false; }, 200);
    for (auto const& log : live.recorder->logs)
        EXPECT_NE(log.type, 0) << log.group.toStdString() << ": " << log.message.toStdString();
}

} // namespace
