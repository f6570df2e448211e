#pragma once

#include "designerinspector_export.h"

#include <QWidget>

#include <array>
#include <deque>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

// The display list of the emulated chip, word by word: 2048 rows with the
// index, the raw word and its decoded text. It follows live frames, records
// them (the newest `recordingLimit` frames are kept) and, while paused,
// shows a recorded frame chosen with the slider. The owner connects the
// host's display-list signal to updateDisplayList.
class DESIGNERINSPECTOR_EXPORT Inspector : public QWidget
{
    Q_OBJECT

public:
    enum {
        ListWords = 2048
    };
    enum Mode {
        Live = 0,
        Record = 1,
        Pause = 2
    };
    // About half a minute at 60 frames a second, 8 KB a frame.
    enum {
        DefaultRecordingLimit = 1800
    };
    using Frame = std::array<quint32, ListWords>;

    explicit Inspector(QWidget* parent = nullptr);
    ~Inspector() override;

    // Every display list the host reports; `words` holds 2048 words that are
    // valid during the call.
    void updateDisplayList(quint16 chipMode, const quint32* words);
    // Shows 2048 words; the first 0 word ends the list and every word after
    // it shows as 0. Only rows whose word changed are rewritten.
    void refresh(const quint32* words);
    // Drops the recording and shows an all-zero list (a project change).
    void erase();

    // The number of frames the recording keeps; the oldest go first.
    void setRecordingLimit(int frames);
    int recordingLimit() const { return m_RecordingLimit; }
    int recordedFrames() const { return int(m_Recordings.size()); }
    int mode() const { return m_Mode; }
    int interfaceNumber() const { return m_Interface; }

private:
    void setMode(Mode mode);
    void dropRecording();
    void showSliderFrame(int value);
    void updateRecordingLabel();
    void setRowWord(int index, quint32 word);

    int m_Interface = 0;
    Mode m_Mode = Live;
    int m_RecordingLimit = DefaultRecordingLimit;
    QTreeWidget* m_Tree = nullptr;
    QSlider* m_Slider = nullptr;
    QLabel* m_RecordingLabel = nullptr;
    QButtonGroup* m_Modes = nullptr;
    QTreeWidgetItem* m_Rows[ListWords] = {};
    std::deque<Frame> m_Recordings;
    Frame m_Shown{};
    std::array<bool, ListWords> m_Dirty{};
};
