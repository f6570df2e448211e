#include "DisplayListDecoder.h"
#include "Inspector.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr quint16 QB215 = 0x815;
constexpr quint16 VX110 = 0x810;

// A 2048-word list: `count` CLEAR_RGB words whose colour carries `seed` and
// the index, then LIST_END, then garbage that must never show.
std::vector<quint32> syntheticList(int count, quint32 seed)
{
    std::vector<quint32> words(Inspector::ListWords, 0xDEADBEEF);
    for (int i = 0; i < count; ++i)
        words[size_t(i)] = (2u << 24) | ((seed & 0xFF) << 16) | quint32(i & 0xFFFF);
    words[size_t(count)] = 0;
    return words;
}

class InspectorTest : public ::testing::Test
{
protected:
    Inspector inspector;
    QTreeWidget* tree = inspector.findChild<QTreeWidget*>(QStringLiteral("inspectorTree"));
    QSlider* slider = inspector.findChild<QSlider*>(QStringLiteral("frameSlider"));

    QString raw(int row) const { return tree->topLevelItem(row)->text(1); }
    QString text(int row) const { return tree->topLevelItem(row)->text(2); }
    void click(const char* name) { inspector.findChild<QPushButton*>(QLatin1String(name))->click(); }
    void send(const std::vector<quint32>& words, quint16 mode = QB215)
    {
        inspector.updateDisplayList(mode, words.data());
    }
};

} // namespace

TEST_F(InspectorTest, RowsShowIndexRawAndDecodedWordsUpToTheEnd)
{
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), Inspector::ListWords);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("0"));
    EXPECT_EQ(tree->topLevelItem(2047)->text(0), QStringLiteral("2047"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Raw"));
    EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Text"));

    send(syntheticList(5, 0x12));
    EXPECT_EQ(raw(0), QStringLiteral("0x02120000"));
    EXPECT_EQ(text(4), QStringLiteral("CLEAR_RGB(red=18, green=0, blue=4)"));
    // Word 5 is 0: it and everything after it show as the word 0.
    for (int row : {5, 6, 1000, 2047}) {
        EXPECT_EQ(raw(row), QStringLiteral("0x00000000")) << row;
        EXPECT_EQ(text(row), QStringLiteral("LIST_END()")) << row;
    }
    // The first two rows lost their sizing samples.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("0"));
}

TEST_F(InspectorTest, IdenticalFramesRewriteNoRow)
{
    const auto list = syntheticList(40, 1);
    send(list);
    // Marks that only a rewrite of the row would remove.
    for (int row : {0, 39, 40, 2047})
        tree->topLevelItem(row)->setText(2, QStringLiteral("mark"));
    send(list);
    for (int row : {0, 39, 40, 2047})
        EXPECT_EQ(text(row), QStringLiteral("mark")) << row;
    // A change of one word rewrites that row only.
    auto changed = list;
    changed[39] = (4u << 24) | 0xFF;
    send(changed);
    EXPECT_EQ(text(39), QStringLiteral("DRAW_RGB(red=0, green=0, blue=255)"));
    EXPECT_EQ(text(0), QStringLiteral("mark"));
}

TEST_F(InspectorTest, RecordingFillsTheSliderAndPauseLetsItChooseAFrame)
{
    click("recordButton");
    EXPECT_FALSE(slider->isEnabled());
    for (quint32 frame = 1; frame <= 3; ++frame)
        send(syntheticList(10, frame));
    EXPECT_EQ(inspector.recordedFrames(), 3);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(raw(0), QStringLiteral("0x02030000"));

    // Moving the slider outside Pause shows nothing else.
    slider->setValue(0);
    EXPECT_EQ(raw(0), QStringLiteral("0x02030000"));

    click("pauseButton");
    EXPECT_TRUE(slider->isEnabled());
    slider->setValue(1);
    EXPECT_EQ(raw(0), QStringLiteral("0x02020000"));
    slider->setValue(0);
    EXPECT_EQ(raw(0), QStringLiteral("0x02010000"));

    // Paused: new frames are neither shown nor recorded.
    send(syntheticList(10, 9));
    EXPECT_EQ(raw(0), QStringLiteral("0x02010000"));
    EXPECT_EQ(inspector.recordedFrames(), 3);

    // ... but a frame of another generation still drops the recording.
    send(syntheticList(10, 9), VX110);
    EXPECT_EQ(inspector.recordedFrames(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(inspector.interfaceNumber(), DisplayListDecoder::SecondGeneration);
    EXPECT_EQ(raw(0), QStringLiteral("0x02010000"));

    click("liveButton");
    EXPECT_FALSE(slider->isEnabled());
    send(syntheticList(10, 7), VX110);
    EXPECT_EQ(raw(0), QStringLiteral("0x02070000"));
    EXPECT_EQ(inspector.recordedFrames(), 0);
}

// Recording is bounded: the newest frames are kept, the oldest dropped, and
// the panel says how many it keeps.
TEST_F(InspectorTest, RecordingKeepsOnlyTheNewestFramesUpToItsLimit)
{
    auto* label = inspector.findChild<QLabel*>(QStringLiteral("recordingLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(inspector.recordingLimit(), int(Inspector::DefaultRecordingLimit));
    inspector.setRecordingLimit(3);
    click("recordButton");
    for (quint32 frame = 1; frame <= 5; ++frame)
        send(syntheticList(4, frame));
    EXPECT_EQ(inspector.recordedFrames(), 3);
    EXPECT_EQ(slider->maximum(), 2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(label->text(), QStringLiteral("3 / 3 frames"));

    click("pauseButton");
    slider->setValue(0);
    EXPECT_EQ(raw(0), QStringLiteral("0x02030000")); // frames 1 and 2 went first
    slider->setValue(2);
    EXPECT_EQ(raw(0), QStringLiteral("0x02050000"));

    // A smaller limit drops the oldest at once.
    inspector.setRecordingLimit(1);
    EXPECT_EQ(inspector.recordedFrames(), 1);
    EXPECT_EQ(slider->maximum(), 0);
}

TEST_F(InspectorTest, EraseButtonKeepsTheRowsWhileEraseOfAProjectChangeZeroesThem)
{
    click("recordButton");
    send(syntheticList(8, 4));
    send(syntheticList(8, 5));
    click("eraseButton");
    EXPECT_FALSE(inspector.findChild<QPushButton*>(QStringLiteral("eraseButton"))->isChecked());
    EXPECT_EQ(inspector.recordedFrames(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(raw(0), QStringLiteral("0x02050000"));

    send(syntheticList(8, 6));
    inspector.erase();
    EXPECT_EQ(inspector.recordedFrames(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    for (int row : {0, 7})
        EXPECT_EQ(raw(row), QStringLiteral("0x00000000")) << row;
    EXPECT_EQ(text(0), QStringLiteral("LIST_END()"));
}

// Rows keep the text decoded under the old generation until their word
// changes; changed rows decode under the new one.
TEST_F(InspectorTest, AGenerationChangeDecodesOnlyChangedRowsAnew)
{
    std::vector<quint32> words = syntheticList(2, 0);
    words[0] = (27u << 24) | (10u << 11) | 20u; // CLIP_ORIGIN, later-generation layout
    send(words, QB215);
    EXPECT_EQ(text(0), QStringLiteral("CLIP_ORIGIN(x=10, y=20)"));
    words[1] = (27u << 24) | (10u << 9) | 20u;
    send(words, 0x800);
    EXPECT_EQ(text(0), QStringLiteral("CLIP_ORIGIN(x=10, y=20)"));
    EXPECT_EQ(text(1), QStringLiteral("CLIP_ORIGIN(x=10, y=20)"));
    words[0] = (27u << 24) | (10u << 11) | 20u | 1u;
    send(words, 0x800);
    EXPECT_EQ(text(0), QStringLiteral("CLIP_ORIGIN(x=40, y=21)"));
}
