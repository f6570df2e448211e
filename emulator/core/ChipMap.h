#pragma once

#include <cstdint>

namespace qb2xxemu {

// The three chip generations one emulator design serves.
enum class Generation {
    First, // VX100 (modes 0, 0x800, 0x801)
    Second, // VX110, VX111 (modes 0x810 to 0x813)
    Third, // QB215 (modes 0x815, 0x816)
};

// Where everything lies in the 4 MB chip address space of one generation.
//
// Every field is a byte address in chip memory. A register or area that a
// generation does not have holds ABSENT, an address above the address space:
// every access path reads 0 there and ignores writes, so code may use the
// field without checking, as long as it does no arithmetic on it (use has()).
struct ChipMap
{
    static constexpr uint32_t ADDRESS_SPACE_SIZE = 0x400000; // 4 MB
    static constexpr uint32_t ADDRESS_MASK = 0x3FFFFF;
    static constexpr uint32_t ABSENT = 0xFFFFFFFFu;
    static constexpr uint32_t DISPLAY_LIST_WORDS = 2048;
    static constexpr uint32_t RAM_DL_SIZE = 0x2000; // 8 KB
    static constexpr uint32_t RAM_COMMAND_SIZE = 0x1000; // 4 KB
    static constexpr uint32_t OTP_SIZE = 0x800; // 2 KB

    static const ChipMap& forGeneration(Generation generation);
    // The generation a chip mode selects; false for a mode no build accepts.
    static bool generationForMode(int mode, Generation& generation);
    static bool has(uint32_t address) { return address != ABSENT; }

    Generation generation;

    // Areas.
    uint32_t RAM_G;
    uint32_t RAM_G_SIZE;
    uint32_t CHIP_ID_WORD;
    uint32_t ROM_AREA;
    uint32_t ROM_SIZE;
    uint32_t ROM_FONT_TABLE_ADDRESS;
    uint32_t RAM_DL;
    uint32_t RAM_PALETTE; // first generation: 256 palette entries
    uint32_t REG_AREA;
    uint32_t COPRO_PATCH_WORDS; // base of the coprocessor's patch fetches
    uint32_t COPRO_PATCH_WINDOW;
    uint32_t RAM_COMMAND;
    uint32_t OTP_AREA;
    uint32_t RAM_LINE_CAPTURE;

    // Registers, in address order of the third generation.
    uint32_t REG_IDENT;
    uint32_t REG_FRAME_COUNTER;
    uint32_t REG_TICK_COUNTER;
    uint32_t REG_SYSTEM_CLOCK_HZ;
    uint32_t REG_LINE_SNAPSHOT_MODE;
    uint32_t REG_SNAPSHOT_LINE;
    uint32_t REG_SNAPSHOT_START;
    uint32_t REG_SNAPSHOT_FORMAT;
    uint32_t REG_COPRO_RESET;
    uint32_t REG_LINE_TOTAL;
    uint32_t REG_LINE_OFFSET;
    uint32_t REG_SCREEN_WIDTH;
    uint32_t REG_LINE_SYNC_BEGIN;
    uint32_t REG_LINE_SYNC_END;
    uint32_t REG_FRAME_TOTAL;
    uint32_t REG_FRAME_OFFSET;
    uint32_t REG_SCREEN_HEIGHT;
    uint32_t REG_FRAME_SYNC_BEGIN;
    uint32_t REG_FRAME_SYNC_END;
    uint32_t REG_LIST_SWAP;
    uint32_t REG_SCREEN_ORIENTATION;
    uint32_t REG_PANEL_BITS;
    uint32_t REG_PANEL_DITHER_ENABLE;
    uint32_t REG_PANEL_CHANNEL_ORDER;
    uint32_t REG_PANEL_COLOR_SPREAD;
    uint32_t REG_PIXEL_CLOCK_EDGE;
    uint32_t REG_PIXEL_CLOCK_DIVISOR;
    uint32_t REG_TAG_PROBE_X;
    uint32_t REG_TAG_PROBE_Y;
    uint32_t REG_TAG_PROBE_RESULT;
    uint32_t REG_SAMPLE_VOLUME;
    uint32_t REG_SYNTH_VOLUME;
    uint32_t REG_SYNTH_SELECT;
    uint32_t REG_SYNTH_TRIGGER;
    uint32_t REG_COPRO_INT_RAISE;
    uint32_t REG_INTERRUPT_FLAGS;
    uint32_t REG_INTERRUPT_ENABLE;
    uint32_t REG_INTERRUPT_SELECT;
    uint32_t REG_SAMPLE_ADDRESS;
    uint32_t REG_SAMPLE_SIZE;
    uint32_t REG_SAMPLE_POSITION;
    uint32_t REG_SAMPLE_RATE;
    uint32_t REG_SAMPLE_ENCODING;
    uint32_t REG_SAMPLE_REPEAT;
    uint32_t REG_SAMPLE_TRIGGER;
    uint32_t REG_BACKLIGHT_FREQUENCY;
    uint32_t REG_BACKLIGHT_DUTY;
    uint32_t REG_DL_MACRO_0;
    uint32_t REG_DL_MACRO_1;
    uint32_t REG_SNAPSHOT_BUSY;
    uint32_t REG_COPRO_PATCH_MODE;
    uint32_t REG_COPRO_AUX_BITS; // 2 bits beside the patch mode, stored only
    uint32_t REG_RING_READ_OFFSET;
    uint32_t REG_RING_WRITE_OFFSET;
    uint32_t REG_COPRO_LIST_OFFSET;
    uint32_t REG_TOUCH_SAMPLE_MODE;
    uint32_t REG_TOUCH_EXTENDED_MODE;
    uint32_t REG_TOUCH_CHARGE_TIME;
    uint32_t REG_TOUCH_SETTLE_TIME;
    uint32_t REG_TOUCH_SAMPLE_COUNT;
    uint32_t REG_TOUCH_PRESSURE_THRESHOLD;
    uint32_t REG_TOUCH_POINT1_POSITION;
    uint32_t REG_TOUCH_PRESSURE;
    uint32_t REG_TOUCH_SCREEN_POSITION;
    uint32_t REG_TOUCH_TAG_POSITION;
    uint32_t REG_TOUCH_TAG_RESULT;
    uint32_t REG_TOUCH_TAG_RESULT_1;
    uint32_t REG_TOUCH_TAG_RESULT_2;
    uint32_t REG_TOUCH_TAG_RESULT_3;
    uint32_t REG_TOUCH_TAG_RESULT_4;
    uint32_t REG_TOUCH_MATRIX_A;
    uint32_t REG_TOUCH_MATRIX_B;
    uint32_t REG_TOUCH_MATRIX_C;
    uint32_t REG_TOUCH_MATRIX_D;
    uint32_t REG_TOUCH_MATRIX_E;
    uint32_t REG_TOUCH_MATRIX_F;
    uint32_t REG_TOUCH_SETUP;
    uint32_t REG_TOUCH_POINT4_X;
    uint32_t REG_COPRO_CRC;
    uint32_t REG_TOUCH_POINT2_POSITION;
    uint32_t REG_TOUCH_POINT3_POSITION;
    uint32_t REG_COPRO_PRESENT;
    uint32_t REG_JPEG_FEED_BYTE;
    uint32_t REG_JPEG_OUTPUT_MODE;
    uint32_t REG_JPEG_DESTINATION;
    uint32_t REG_JPEG_WIDTH;
    uint32_t REG_JPEG_HEIGHT;
    uint32_t REG_JPEG_SAMPLING;
    uint32_t REG_JPEG_RESTART_INTERVAL;
    uint32_t REG_JPEG_QUANT_SELECT;
    uint32_t REG_JPEG_HUFFMAN_SELECT;
    uint32_t JPEG_QUANT_TABLES;
    uint32_t JPEG_CODE_TABLES;
    uint32_t JPEG_DC_SYMBOLS;
    uint32_t JPEG_AC_SYMBOLS;
    uint32_t REG_RENDER_STATUS;
    uint32_t REG_RING_FREE_SPACE;
    uint32_t REG_RING_APPEND;
    uint32_t REG_FLASH_SPI_DIRECTION;
    uint32_t REG_FLASH_SPI_DATA;
    uint32_t REG_FLASHSEQ_DATA_START;
    uint32_t REG_FLASHSEQ_CODES;
    uint32_t REG_FLASHSEQ_PARAM;
    uint32_t REG_FLASHSEQ_COUNT;
    uint32_t REG_FLASHSEQ_WINDOW;
    uint32_t REG_FLASHSEQ_START;
    uint32_t REG_SAMPLE_HOLD;
    uint32_t REG_MEDIA_READ_OFFSET;
    uint32_t REG_MEDIA_WRITE_OFFSET;

    // Convenience tests on an address.
    bool inRamDl(uint32_t address) const { return address >= RAM_DL && address - RAM_DL < RAM_DL_SIZE; }
    bool inRamCommand(uint32_t address) const
    {
        return address >= RAM_COMMAND && address - RAM_COMMAND < RAM_COMMAND_SIZE;
    }
};

} // namespace qb2xxemu
