#pragma once

#include "core/JpegAssist.h"
#include "core/Memory.h"
#include "firmware/WidgetLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The coprocessor command sets, carried out in plain C++: what the
// firmware must do for every command, word for word (the widgets from the
// shared layout model, compressed data through zlib). The commands that wait
// for touches, render or drive the flash are tested without it. It works on a chip
// memory of its own, made in the same mode and with the same contents as
// the chip the firmware runs on, so that the two memories can be compared
// after a batch: display-list words, memory writes, registers, and the
// results written over the commands' result parameters.
class CommandSetModel
{
public:
    // Chip-memory addresses of the firmware's own that a host can see.
    static uint32_t errorArea(qb2xxemu::Generation generation);

    explicit CommandSetModel(qb2xxemu::Memory& memory);

    // The state the firmware sets up when it starts.
    void start();
    // Carries out one batch of ring words; result parameters are replaced in
    // place. A fault ends the batch (the fault state stays until start()).
    void run(std::vector<uint32_t>& words);

    bool faulted() const { return m_faulted; }
    const std::string& faultMessage() const { return m_faultMessage; }

private:
    struct Fault
    {
        std::string message;
    };
    struct Font
    {
        uint32_t block = 0;
        uint32_t first = 0;
    };

    // ---- ring and inline data ----
    uint32_t next();
    int32_t nextSigned16Low(uint32_t word) const;
    void result(uint32_t value);
    std::string nextString();
    uint8_t inlineByte();
    uint32_t inlineU16();

    // ---- display list ----
    void dl(uint32_t word);
    void vertex(int32_t x, int32_t y);
    void bitmapEntries(
        uint32_t source, uint32_t format, uint32_t stride, uint32_t lines, uint32_t width, uint32_t height);
    uint32_t layoutLines(uint32_t format, uint32_t height) const;
    uint32_t layoutStride(uint32_t format, uint32_t width) const;
    uint32_t shiftRight(uint32_t value, unsigned bits) const; // as the generation's rshift

    // ---- commands ----
    void command(uint32_t code);
    void resetState();
    void setFont(uint32_t font, uint32_t block, uint32_t first);
    void drawText(int32_t x, int32_t y, uint32_t font, uint32_t options, const std::string& text);
    void button();
    void buttonBody(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t options, uint32_t colour);

    // ---- widgets (CommandSetModelWidgets.cpp) ----
    void rgb(uint32_t colour);
    void lineWidth(uint32_t w16);
    void pointSize(uint32_t r16);
    void fractionalVertex(int32_t x, int32_t y);
    void checkSize(uint32_t n);
    void checkRadius(uint32_t r);
    void barRect(const widgetlayout::Bar& b, int32_t from, int32_t to);
    void barBegin(const widgetlayout::Bar& b);
    void barEnd();
    void knob(widgetlayout::Point at, int32_t r, uint32_t options);
    void disc(widgetlayout::Point centre, uint32_t colour, int32_t r);
    void spoke(widgetlayout::Point centre, uint32_t angle, int32_t inner, int32_t outer);
    void barWidget(uint32_t code);
    void toggle();
    void gauge();
    void clock();
    void dial();
    void keys();
    void gradient();
    void spinner();
    void spinnerFrame();
    void screenRotate();
    void inflate();
    uint32_t inflateTo(uint32_t ptr, const std::function<uint8_t()>& byte);
    void loadPng(uint32_t destination, uint32_t options);
    uint32_t mediaWord();
    void showList();
    std::string formatNumber(uint32_t n, bool isSigned) const;
    uint32_t crc32(uint32_t address, uint32_t size);
    void fill(uint32_t address, uint32_t pattern, uint32_t size);
    void copy(uint32_t dest, uint32_t src, uint32_t size);
    void loadImage(uint32_t destination, uint32_t options);
    void matrixRotate(uint32_t angle);
    void matrixApply();
    uint32_t romFontBlock(uint32_t slot) const;

    [[noreturn]] void fault(const std::string& message);

    qb2xxemu::Memory& m_memory;
    const qb2xxemu::ChipMap& m_map;
    const qb2xxemu::Generation m_generation;
    qb2xxemu::JpegAssist m_jpeg;

    std::vector<uint32_t>* m_words = nullptr;
    size_t m_next = 0;
    uint32_t m_inlineWord = 0;
    unsigned m_inlineCount = 0;

    bool m_listFull = false;
    uint32_t m_foreground = 0;
    uint32_t m_background = 0;
    uint32_t m_highlight = 0;
    uint32_t m_numberBase = 10;
    int32_t m_matrix[6] = {};
    Font m_fonts[32];
    uint32_t m_imageAddress = 0;
    uint32_t m_imageWidth = 0;
    uint32_t m_imageHeight = 0;
    uint32_t m_imageEnd = 0;

    // A repeating command redraws from this list offset until more words come.
    bool m_repeating = false;
    uint32_t m_repeatList = 0;
    uint32_t m_spinnerXY = 0, m_spinnerStyle = 0, m_spinnerScale = 0;
    bool m_inlineMedia = false;
    uint32_t m_mediaBase = 0, m_mediaSize = 0;

    bool m_faulted = false;
    std::string m_faultMessage;
};
