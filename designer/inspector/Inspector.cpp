/*
 * Shows a display list as rows of raw words with their decoded text, and can record frames and
 * step back through them. A reported list first settles the interface, then is stored, shown or
 * passed over depending on the mode. Live lists, recorded frames and erasing all end in refresh,
 * which compares the words with m_Shown and rewrites just the rows that differ. The slider's
 * maximum and the label mirror m_Recordings, so code that changes the recording must update them
 * as well.
 */
#include "Inspector.h"

#include "DisplayListDecoder.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString rawText(quint32 word)
{
    return QStringLiteral("0x%1").arg(word, 8, 16, QLatin1Char('0'));
}

} // namespace

Inspector::Inspector(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_Tree = new QTreeWidget(this);
    m_Tree->setObjectName(QStringLiteral("inspectorTree"));
    m_Tree->setColumnCount(3);
    m_Tree->setHeaderLabels({QString(), tr("Raw"), tr("Text")});
    m_Tree->setRootIsDecorated(false);
    m_Tree->setUniformRowHeights(true);
    m_Tree->setAlternatingRowColors(true);
    m_Tree->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_Tree);

    auto* row = new QHBoxLayout();
    auto makeButton = [this, row](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setCheckable(true);
        row->addWidget(button);
        return button;
    };
    QPushButton* live = makeButton(QStringLiteral("liveButton"), tr("Live"));
    QPushButton* record = makeButton(QStringLiteral("recordButton"), tr("Record"));
    QPushButton* pause = makeButton(QStringLiteral("pauseButton"), tr("Pause"));
    live->setChecked(true);
    // The active mode must stand out in light and dark palettes alike.
    for (QPushButton* button : {live, record, pause})
        button->setStyleSheet(QStringLiteral("QPushButton:checked { background-color: palette(highlight);"
                                             " color: palette(highlighted-text); }"));
    // The group only keeps one mode button pressed at a time; the mode itself changes in setMode,
    // through the clicked connections below.
    m_Modes = new QButtonGroup(this);
    m_Modes->setExclusive(true);
    m_Modes->addButton(live, Live);
    m_Modes->addButton(record, Record);
    m_Modes->addButton(pause, Pause);
    // Erase acts once; a button that stayed pressed would read as a mode.
    QPushButton* eraseButton = makeButton(QStringLiteral("eraseButton"), tr("Erase"));
    eraseButton->setCheckable(false);
    eraseButton->setToolTip(tr("Drops the recorded frames; the rows stay as they are."));
    m_Slider = new QSlider(Qt::Horizontal, this);
    m_Slider->setObjectName(QStringLiteral("frameSlider"));
    m_Slider->setRange(0, 0);
    m_Slider->setSingleStep(0);
    m_Slider->setEnabled(false);
    row->addWidget(m_Slider, 1);
    m_RecordingLabel = new QLabel(this);
    m_RecordingLabel->setObjectName(QStringLiteral("recordingLabel"));
    row->addWidget(m_RecordingLabel);
    layout->addLayout(row);

    // Build all rows once; following frames only rewrites cells.
    const QString zeroText = DisplayListDecoder::toString(m_Interface, 0);
    QList<QTreeWidgetItem*> items;
    items.reserve(ListWords);
    for (int i = 0; i < ListWords; ++i) {
        // The starting cells must match the zeroed m_Shown, because refresh leaves a row alone
        // when its word equals the one stored there.
        m_Rows[i] = new QTreeWidgetItem({QString::number(i), rawText(0), zeroText});
        m_Rows[i]->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        items.append(m_Rows[i]);
    }
    // The tree owns the items from here on; m_Rows only points to them for quick access by index.
    m_Tree->addTopLevelItems(items);

    // Widths from sample texts as wide as the widest index and raw word.
    m_Rows[0]->setText(0, QStringLiteral("9999"));
    m_Rows[1]->setText(1, QStringLiteral("0xOOOOOOOO"));
    m_Tree->resizeColumnToContents(0);
    m_Tree->resizeColumnToContents(1);
    // The samples must be taken back by hand: refresh knows nothing of them and would leave them
    // in place while the word stays 0.
    m_Rows[0]->setText(0, QStringLiteral("0"));
    m_Rows[1]->setText(1, rawText(0));

    connect(live, &QPushButton::clicked, this, [this] { setMode(Live); });
    connect(record, &QPushButton::clicked, this, [this] { setMode(Record); });
    connect(pause, &QPushButton::clicked, this, [this] { setMode(Pause); });
    connect(eraseButton, &QPushButton::clicked, this, [this] { dropRecording(); });
    connect(m_Slider, &QSlider::valueChanged, this, &Inspector::showSliderFrame);
    updateRecordingLabel();
}

Inspector::~Inspector() = default;

void Inspector::setMode(Mode mode)
{
    m_Mode = mode;
    m_Slider->setEnabled(mode == Pause);
}

void Inspector::dropRecording()
{
    // Clear before lowering the maximum. That can move the slider and call showSliderFrame at
    // once, which then finds no frame and leaves the rows as they are.
    m_Recordings.clear();
    m_Slider->setMaximum(0);
    updateRecordingLabel();
}

void Inspector::setRecordingLimit(int frames)
{
    // At least one frame is kept, so a full recording is never empty when Record removes its
    // oldest frame.
    m_RecordingLimit = std::max(1, frames);
    bool dropped = false;
    while (int(m_Recordings.size()) > m_RecordingLimit) {
        m_Recordings.pop_front();
        dropped = true;
    }
    // After a drop at least one frame is left, so the maximum cannot become -1. If the slider
    // stood at 2 of three frames and the limit falls to 1, it moves to 0 and, while paused, shows
    // the remaining frame.
    if (dropped)
        m_Slider->setMaximum(int(m_Recordings.size()) - 1);
    updateRecordingLabel();
}

void Inspector::updateRecordingLabel()
{
    m_RecordingLabel->setText(tr("%1 / %2 frames").arg(m_Recordings.size()).arg(m_RecordingLimit));
    m_RecordingLabel->setToolTip(
        tr("The recording keeps the newest %1 frames; older ones are dropped.").arg(m_RecordingLimit));
}

void Inspector::showSliderFrame(int value)
{
    // Recording moves the slider too, so the mode is checked here. The range check covers position
    // 0 of an empty recording.
    if (m_Mode == Pause && value >= 0 && value < int(m_Recordings.size()))
        refresh(m_Recordings[size_t(value)].data());
}

void Inspector::updateDisplayList(quint16 chipMode, const quint32* words)
{
    if (!words)
        return;
    const int interface = DisplayListDecoder::interfaceForChipMode(chipMode);
    // Recorded frames carry no generation of their own and would be decoded with the wrong layout
    // after a change, so they go in every mode, even Pause.
    if (interface != m_Interface)
        dropRecording();
    // This must be set before refresh, since setRowWord decodes with it.
    m_Interface = interface;

    switch (m_Mode) {
    case Record: {
        // Making room first keeps the count within the limit: with a limit of 3, frames 1, 2, 3
        // become 2, 3, 4.
        if (int(m_Recordings.size()) >= m_RecordingLimit)
            m_Recordings.pop_front();
        m_Recordings.emplace_back();
        std::copy(words, words + ListWords, m_Recordings.back().begin());
        const int newest = int(m_Recordings.size()) - 1;
        m_Slider->setMaximum(newest);
        m_Slider->setValue(newest);
        updateRecordingLabel();
        // Shown directly, because the slider shows frames only in Pause and its value stays the
        // same once the recording is full.
        refresh(words);
        break;
    }
    case Pause:
        break;
    case Live:
        refresh(words);
        break;
    }
}

void Inspector::refresh(const quint32* words)
{
    bool ended = false;
    for (int i = 0; i < ListWords; ++i) {
        // Once set, this stays set, and words past the end are not even read: A, 0, B is stored as
        // A, 0, 0. Leftovers behind the end therefore never count as changes.
        ended = ended || words[i] == 0;
        const quint32 value = ended ? 0 : words[i];
        if (value != m_Shown[size_t(i)]) {
            m_Shown[size_t(i)] = value;
            m_Dirty[size_t(i)] = true;
        }
    }
    for (int i = 0; i < ListWords; ++i) {
        if (!m_Dirty[size_t(i)])
            continue;
        // Each flag is cleared as its row is written, so all are false again when refresh returns.
        m_Dirty[size_t(i)] = false;
        setRowWord(i, m_Shown[size_t(i)]);
    }
}

void Inspector::setRowWord(int index, quint32 word)
{
    m_Rows[index]->setText(1, rawText(word));
    m_Rows[index]->setText(2, DisplayListDecoder::toString(m_Interface, word));
}

void Inspector::erase()
{
    const Frame zeros{};
    // Going through refresh keeps m_Shown in step with the cells. The mode and the interface stay
    // as they were.
    refresh(zeros.data());
    dropRecording();
}
