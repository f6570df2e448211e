/*
 * The coprocessor's command words and options, display-list words and
 * bitmap formats, as the chip's firmware understands them.
 */
#ifndef VX_HAL_COMMANDS_H
#define VX_HAL_COMMANDS_H

/* Commands, first set. */
#define CMD_LIST_START 0xFFFFFF00u
/* Command words have their upper 24 bits all set. The display-list macros below, given arguments
   in range, stay at or under 0xBFFFFFFF, so the two kinds of word can be told apart in one stream. */
#define CMD_LIST_SWAP 0xFFFFFF01u
#define CMD_INTERRUPT 0xFFFFFF02u
#define CMD_BACK_COLOR 0xFFFFFF09u
#define CMD_FORE_COLOR 0xFFFFFF0Au
#define CMD_TEXT 0xFFFFFF0Cu
#define CMD_BUTTON 0xFFFFFF0Du
#define CMD_STOP 0xFFFFFF17u
#define CMD_MEM_CRC 0xFFFFFF18u
#define CMD_REG_READ 0xFFFFFF19u
#define CMD_MEM_WRITE 0xFFFFFF1Au
#define CMD_MEM_SET 0xFFFFFF1Bu
#define CMD_MEM_ZERO 0xFFFFFF1Cu
#define CMD_MEM_COPY 0xFFFFFF1Du
#define CMD_LIST_APPEND 0xFFFFFF1Eu
#define CMD_GET_POINTER 0xFFFFFF23u
#define CMD_LOAD_IMAGE 0xFFFFFF24u
#define CMD_GET_PROPERTIES 0xFFFFFF25u
#define CMD_MATRIX_IDENTITY 0xFFFFFF26u
#define CMD_MATRIX_TRANSLATE 0xFFFFFF27u
#define CMD_MATRIX_SCALE 0xFFFFFF28u
#define CMD_MATRIX_ROTATE 0xFFFFFF29u
#define CMD_MATRIX_APPLY 0xFFFFFF2Au
#define CMD_FONT_SET 0xFFFFFF2Bu
#define CMD_NUMBER 0xFFFFFF2Eu
#define CMD_RESET_STATE 0xFFFFFF32u
#define CMD_MATRIX_GET 0xFFFFFF33u
#define CMD_HIGHLIGHT_COLOR 0xFFFFFF34u
#define CMD_FONT_SET_FIRST 0xFFFFFF3Bu
#define CMD_FONT_ROM 0xFFFFFF3Fu
#define CMD_BITMAP_SET 0xFFFFFF43u

/* Commands, second set. */
#define CMD_GRADIENT 0xFFFFFF0Bu
#define CMD_KEYS 0xFFFFFF0Eu
#define CMD_PROGRESS 0xFFFFFF0Fu
#define CMD_SLIDER 0xFFFFFF10u
#define CMD_SCROLLBAR 0xFFFFFF11u
#define CMD_TOGGLE 0xFFFFFF12u
#define CMD_GAUGE 0xFFFFFF13u
#define CMD_CLOCK 0xFFFFFF14u
#define CMD_CALIBRATE 0xFFFFFF15u
#define CMD_SPINNER 0xFFFFFF16u
#define CMD_CAPTURE 0xFFFFFF1Fu
#define CMD_INFLATE 0xFFFFFF22u
#define CMD_TRACK 0xFFFFFF2Cu
#define CMD_DIAL 0xFFFFFF2Du
#define CMD_IDLE_ANIMATION 0xFFFFFF2Fu
#define CMD_SKETCH 0xFFFFFF30u
#define CMD_SPLASH 0xFFFFFF31u
#define CMD_SCREEN_ROTATE 0xFFFFFF36u
#define CMD_NUMBER_BASE 0xFFFFFF38u
#define CMD_MEDIA_QUEUE 0xFFFFFF39u

/* Options. */
#define OPTION_SHADED 0u
#define OPTION_MONO 2u
#define OPTION_NO_LIST 4u
#define OPTION_MEDIA_FIFO 16u
/* The shaded look is the value 0, so it is the absence of this bit and can't be tested for with a
   mask. */
#define OPTION_FLAT 256u
/* Same bit as OPTION_FLAT: what 256 means depends on the command it is passed to. */
#define OPTION_SIGNED 256u
#define OPTION_CENTER_X 512u
#define OPTION_CENTER_Y 1024u
/* Both centring bits together: 512 + 1024. */
#define OPTION_CENTER 1536u
#define OPTION_RIGHT_X 2048u
#define OPTION_NO_BACK 4096u
#define OPTION_NO_TICKS 8192u
#define OPTION_NO_HOURS_MINUTES 16384u
/* Shares its bit with OPTION_NO_HOURS_MINUTES, so the command decides which is meant. */
#define OPTION_NO_POINTER 16384u
#define OPTION_NO_SECONDS 32768u
/* 16384 + 32768: hours, minutes and seconds all left out. */
#define OPTION_NO_HANDS 49152u

/* Display-list words. */
#define DL_WORD(op, fields) ((((uint32_t)(op)) << 24) | (((uint32_t)(fields)) & 0xFFFFFFu))
/* The whole word is 0, so zero-filled list memory reads as this word. */
#define DL_DISPLAY() DL_WORD(0, 0)
/* Keeps 22 bits: an address of 0x400000 or more wraps round to the start instead of failing. */
#define DL_BITMAP_ADDRESS(a) DL_WORD(1, (a) & 0x3FFFFFu)
#define DL_CLEAR_RGB(rgb) DL_WORD(2, (rgb) & 0xFFFFFFu)
#define DL_TAG(t) DL_WORD(3, (t) & 255u)
#define DL_RGB(rgb) DL_WORD(4, (rgb) & 0xFFFFFFu)
#define DL_BITMAP_HANDLE(h) DL_WORD(5, (h) & 31u)
#define DL_BITMAP_CELL(c) DL_WORD(6, (c) & 127u)
/* Only the low 10 bits of the stride and the low 9 of the height fit; the rest goes into
   DL_FORMAT_HIGH. A stride of 1500 leaves 476 here, a height of 600 leaves 88. */
#define DL_BITMAP_FORMAT(format, stride, height) \
	DL_WORD(7, (((uint32_t)(format) & 31u) << 19) | (((uint32_t)(stride) & 1023u) << 9) | ((uint32_t)(height) & 511u))
/* The filter and wrap arguments are not masked and must be 0 or 1: a wrapY of 2 would set the
   wrapX bit. Width and height keep 9 bits, so 512 becomes 0 here and needs DL_EXTENT_HIGH. */
#define DL_BITMAP_EXTENT(filter, wrapX, wrapY, w, h) \
	DL_WORD(8, ((uint32_t)(filter) << 20) | ((uint32_t)(wrapX) << 19) | ((uint32_t)(wrapY) << 18) | \
		(((uint32_t)(w) & 511u) << 9) | ((uint32_t)(h) & 511u))
/* Ordinary transparency, BLEND_SRC_ALPHA with BLEND_ONE_MINUS_SRC_ALPHA, gives 2 * 8 + 4 = 20 in
   the low bits. */
#define DL_BLEND(src, dst) DL_WORD(11, (((uint32_t)(src) & 7u) << 3) | ((uint32_t)(dst) & 7u))
#define DL_POINT_RADIUS(r) DL_WORD(13, (r) & 0x1FFFu)
#define DL_LINE_WIDTH(w) DL_WORD(14, (w) & 0xFFFu)
#define DL_CLEAR_ALPHA(a) DL_WORD(15, (a) & 255u)
#define DL_ALPHA(a) DL_WORD(16, (a) & 255u)
#define DL_CLEAR_TAG(t) DL_WORD(18, (t) & 255u)
/* Takes the lowest bit, not the truth of the argument: 2 counts as off, unlike in DL_CHANNEL_MASK
   and DL_CLEAR. */
#define DL_TAG_MASK(on) DL_WORD(20, (on) & 1u)
/* The bitmap matrix: A, B, D and E signed 8.8 fixed point, C and F signed
   15.8 (texel offsets). */
#define DL_MATRIX_A(v) DL_WORD(21, (uint32_t)(v) & 0x1FFFFu)
/* The mask cuts the sign extension to 17 bits: 1.0 is 256, and -1.0 is -256, stored as 0x1FF00. */
#define DL_MATRIX_B(v) DL_WORD(22, (uint32_t)(v) & 0x1FFFFu)
/* Sign, 15 whole bits and 8 fraction bits fill all 24 bits: an offset of -1 texel is -256, stored
   as 0xFFFF00. */
#define DL_MATRIX_C(v) DL_WORD(23, (uint32_t)(v) & 0xFFFFFFu)
#define DL_MATRIX_D(v) DL_WORD(24, (uint32_t)(v) & 0x1FFFFu)
#define DL_MATRIX_E(v) DL_WORD(25, (uint32_t)(v) & 0x1FFFFu)
#define DL_MATRIX_F(v) DL_WORD(26, (uint32_t)(v) & 0xFFFFFFu)
/* Each coordinate keeps 11 bits without a sign: -1 would turn into 2047, so clamp to 0 first. */
#define DL_CLIP_ORIGIN(x, y) DL_WORD(27, (((uint32_t)(x) & 2047u) << 11) | ((uint32_t)(y) & 2047u))
/* One bit wider than the origin, so that a full extent of 2048 still fits. */
#define DL_CLIP_EXTENT(w, h) DL_WORD(28, (((uint32_t)(w) & 4095u) << 12) | ((uint32_t)(h) & 4095u))
#define DL_BEGIN(kind) DL_WORD(31, (kind) & 15u)
/* Which channels drawing writes. */
#define DL_CHANNEL_MASK(r, g, b, a) \
	DL_WORD(32, ((r) ? 8u : 0u) | ((g) ? 4u : 0u) | ((b) ? 2u : 0u) | ((a) ? 1u : 0u))
#define DL_END() DL_WORD(33, 0)
#define DL_PUSH() DL_WORD(34, 0)
#define DL_POP() DL_WORD(35, 0)
#define DL_CLEAR(color, stencil, tag) DL_WORD(38, ((color) ? 4u : 0u) | ((stencil) ? 2u : 0u) | ((tag) ? 1u : 0u))
/* Takes the upper bits already shifted down: stride >> 10 and height >> 9. For 1500 by 600 that is
   1 and 1, giving 5 in the low bits. */
#define DL_FORMAT_HIGH(stride, height) DL_WORD(40, (((uint32_t)(stride) & 3u) << 2) | ((uint32_t)(height) & 3u))
/* Here both arguments are shifted by 9: w >> 9 and h >> 9. */
#define DL_EXTENT_HIGH(w, h) DL_WORD(41, (((uint32_t)(w) & 3u) << 2) | ((uint32_t)(h) & 3u))
#define DL_PALETTE(a) DL_WORD(42, (a) & 0x3FFFFFu)
/* A vertex in 1/16 pixel. */
#define DL_VERTEX(x, y) (0x40000000u | (((uint32_t)(x) & 0x7FFFu) << 15) | ((uint32_t)(y) & 0x7FFFu))
/* Coordinates run from 0 to 511 and wrap outside that range, so other positions need DL_VERTEX.
   Handle and cell travel in the word itself. */
#define DL_VERTEX_INTEGER(x, y, handle, cell) \
	(0x80000000u | (((uint32_t)(x) & 511u) << 21) | (((uint32_t)(y) & 511u) << 12) | (((uint32_t)(handle) & 31u) << 7) | \
		((uint32_t)(cell) & 127u))

/* Factors of DL_BLEND. */
#define BLEND_ZERO 0u
#define BLEND_ONE 1u
#define BLEND_SRC_ALPHA 2u
#define BLEND_DST_ALPHA 3u
#define BLEND_ONE_MINUS_SRC_ALPHA 4u
#define BLEND_ONE_MINUS_DST_ALPHA 5u

/* Primitive kinds of DL_BEGIN. */
#define DL_BITMAPS 1u
#define DL_POINTS 2u
#define DL_LINES 3u
#define DL_LINE_STRIP 4u
#define DL_RECTS 9u

#endif /* VX_HAL_COMMANDS_H */

/* end of file */
