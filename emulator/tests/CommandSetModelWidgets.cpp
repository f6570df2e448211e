// The widget commands of the command-set model: the display-list words the
// firmware writes for each, from the shared layout model (WidgetLayout.h).
#include "CommandSetModel.h"

#include "FirmwareCommands.h"

using qb2xxemu::Generation;
namespace wl = widgetlayout;

namespace {

// Each widget method takes its parameters from the ring through next() and nextString(), checks
// their ranges, and appends the resulting display-list words through dl() and vertex(). Drawing is
// bracketed by a state push and pop, so colours, widths and alpha set inside a widget don't leak
// into later commands. Small helpers such as disc(), knob() and barBegin() leave their primitive
// open, and the calling widget closes it once at the end. Word order matters throughout, because
// the list is compared word for word with the firmware's. The spinner also stores its parameters
// in members, and screen rotation writes registers instead of drawing.
constexpr uint32_t DL_CLEAR_RGB = 0x02000000;
constexpr uint32_t DL_DRAW_RGB = 0x04000000;
constexpr uint32_t DL_POINT_SIZE = 0x0D000000;
constexpr uint32_t DL_LINE_THICKNESS = 0x0E000000;
constexpr uint32_t DL_DRAW_ALPHA = 0x10000000;
constexpr uint32_t DL_BEGIN = 0x1F000000;
constexpr uint32_t POINTS = 2, LINES = 3, EDGE_RIGHT = 5, EDGE_LEFT = 6, EDGE_ABOVE = 7, EDGE_BELOW = 8, RECTANGLES = 9;
constexpr uint32_t DL_PRIMITIVE_END = 0x21000000;
constexpr uint32_t DL_STATE_PUSH = 0x22000000;
constexpr uint32_t DL_STATE_POP = 0x23000000;
constexpr uint32_t DL_CLEAR_COLOR = 0x26000004;
constexpr uint32_t DL_VERTEX_PRECISION = 0x27000000;
constexpr uint32_t DL_VERTEX_FRACTIONAL = 0x40000000;

// These bits are tested after a widget has moved its options half down to bits 0 to 15, so 32768
// is the highest bit that can occur.
constexpr uint32_t OPTION_NO_BACK = 4096;
constexpr uint32_t OPTION_NO_TICKS = 8192;
constexpr uint32_t OPTION_NO_POINTER = 16384;
constexpr uint32_t OPTION_NO_SECONDS = 32768;

// Parameters pack two signed coordinates in a word. The cast to int16_t restores the sign: 0xFFFF
// becomes -1, so a widget may start left of or above the screen.
int32_t low16(uint32_t w)
{
    return static_cast<int16_t>(w & 0xFFFF);
}
int32_t high16(uint32_t w)
{
    return static_cast<int16_t>(w >> 16);
}

} // namespace

// The mask keeps the top byte of a caller's colour out of the opcode; the gradient passes whole
// ring words.
void CommandSetModel::rgb(uint32_t colour)
{
    dl(DL_DRAW_RGB | (colour & 0xFFFFFF));
}
// Width is in sixteenths, so 16 is one pixel. The field has 12 bits and larger values wrap.
void CommandSetModel::lineWidth(uint32_t w16)
{
    dl(DL_LINE_THICKNESS | (w16 & 0xFFF));
}
void CommandSetModel::pointSize(uint32_t r16)
{
    dl(DL_POINT_SIZE | (r16 & 0x1FFF));
}

// Both coordinates go in as 15-bit two's complement, so -1 is stored as 0x7FFF. The range is
// -16384 to 16383; anything beyond it wraps without a fault.
void CommandSetModel::fractionalVertex(int32_t x, int32_t y)
{
    dl(DL_VERTEX_FRACTIONAL | (static_cast<uint32_t>(x) & 0x7FFF) << 15 | (static_cast<uint32_t>(y) & 0x7FFF));
}

// Takes the raw unsigned half word, so a size meant as negative arrives as a large number and
// faults too.
void CommandSetModel::checkSize(uint32_t n)
{
    if (n > wl::MAX_SIZE)
        fault("Widget size out of range");
}

void CommandSetModel::checkRadius(uint32_t r)
{
    if (r > wl::MAX_RADIUS)
        fault("Widget size out of range");
}

// ---- bars ------------------------------------------------------------------

void CommandSetModel::barRect(const wl::Bar& b, int32_t from, int32_t to)
{
    const wl::Point p = b.from(from), q = b.to(to);
    vertex(p.x, p.y);
    vertex(q.x, q.y);
}

// Opens a bar and paints its whole span in the background colour. The pushed state and the
// rectangle primitive stay open so that the caller can add the filled part or a knob; barEnd()
// must follow.
void CommandSetModel::barBegin(const wl::Bar& b)
{
    if (static_cast<uint32_t>(b.radius) > wl::MAX_BAR_RADIUS)
        fault("Widget size out of range");
    dl(DL_STATE_PUSH);
    lineWidth(static_cast<uint32_t>(b.radius) << 4);
    dl(DL_BEGIN | RECTANGLES);
    rgb(m_background);
    barRect(b, 0, b.span);
}

void CommandSetModel::barEnd()
{
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

// Starts its own points primitive without ending the one before, and leaves it open. Unless the
// flat option is set, a second point of half the radius is laid over it at alpha 64, and that
// alpha stays in force until the caller changes it or pops the state.
void CommandSetModel::knob(wl::Point at, int32_t r, uint32_t options)
{
    dl(DL_BEGIN | POINTS);
    rgb(m_foreground);
    pointSize(static_cast<uint32_t>(r) << 4);
    vertex(at.x, at.y);
    if (options & fw::OPTION_FLAT)
        return;
    rgb(m_highlight);
    dl(DL_DRAW_ALPHA | 64);
    pointSize(static_cast<uint32_t>(r >> 1) << 4);
    vertex(at.x, at.y);
}

void CommandSetModel::barWidget(uint32_t code)
{
    const uint32_t xy = next(), wh = next();
    const uint32_t w = wh & 0xFFFF, h = wh >> 16;
    checkSize(w);
    checkSize(h);
    const uint32_t ov = next();
    const uint32_t options = ov & 0xFFFF, value = ov >> 16;
    const wl::Bar b = wl::bar(low16(xy), high16(xy), w, h);
    // barBegin() makes the same test, but here the fault comes before the fourth parameter word is
    // taken from the ring.
    if (static_cast<uint32_t>(b.radius) > wl::MAX_BAR_RADIUS)
        fault("Widget size out of range");
    const uint32_t last = next();
    uint32_t range = last & 0xFFFF, size = 0;
    // The last word is laid out differently for code 0x11: size is in the low half and range in
    // the high half. The other codes have their range in the low half and the high half is
    // ignored.
    if (code == 0x11) { // scroll bar: size|range
        size = last & 0xFFFF;
        range = last >> 16;
    }
    barBegin(b);
    if (code == 0x11) {
        // The sum is made in 32 bits, so value and size of 65535 each give 131070 and don't wrap
        // before position() sees them.
        rgb(m_foreground);
        barRect(b, b.position(value, range), b.position(value + size, range));
    } else {
        const int32_t pos = b.position(value, range);
        // A zero value draws no filled part at all, colour word included; a rectangle from 0 to 0
        // would still add words to the list.
        if (value) {
            rgb(m_foreground);
            barRect(b, 0, pos);
        }
        if (code == 0x10)
            knob(b.point(pos), wl::sliderKnobRadius(b), options);
    }
    barEnd();
}

void CommandSetModel::toggle()
{
    const uint32_t xy = next(), wf = next();
    const uint32_t w = wf & 0xFFFF, font = wf >> 16;
    checkSize(w);
    const uint32_t os = next();
    const uint32_t options = os & 0xFFFF, state = os >> 16;
    const std::string labels = nextString();
    // The mask keeps the index inside the 32 fonts. A font with no block set has no height to
    // read, so 16 is used.
    const Font& f = m_fonts[font & 31];
    const uint32_t height = f.block ? m_memory.load32(f.block + 140) : 16;
    const wl::Toggle t = wl::toggle(low16(xy), high16(xy), w, height, state);
    if (static_cast<uint32_t>(t.bar.radius) > wl::MAX_BAR_RADIUS)
        fault("Widget size out of range");
    barBegin(t.bar);
    knob(t.knob, t.bar.radius, options);
    barEnd();
    // Both labels come in one string, parted by a 0xFF byte. For "off", 0xFF, "on" the split is 3,
    // so the first label is characters 0 to 2 and the second starts at 4. Without the byte, the
    // whole string is the first label and the second is empty.
    const size_t split = labels.find('\xFF');
    std::string label;
    if (t.second)
        label = split == std::string::npos ? std::string() : labels.substr(split + 1);
    else
        label = labels.substr(0, split);
    // Drawn after barEnd(), so the text takes the colour and alpha that were in force before the
    // widget.
    drawText(t.label.x, t.label.y, font, fw::OPTION_CENTER, label);
}

// ---- round widgets -----------------------------------------------------------

void CommandSetModel::disc(wl::Point centre, uint32_t colour, int32_t r)
{
    dl(DL_BEGIN | POINTS);
    pointSize(static_cast<uint32_t>(r) << 4);
    rgb(colour);
    vertex(centre.x, centre.y);
}

// Adds two vertices at one angle and different radii, which make one separate segment when a LINES
// primitive is open. An angle of 65536 is a full turn.
void CommandSetModel::spoke(wl::Point centre, uint32_t angle, int32_t inner, int32_t outer)
{
    const wl::Point a = wl::polar(centre, angle, inner), b = wl::polar(centre, angle, outer);
    vertex(a.x, a.y);
    vertex(b.x, b.y);
}

void CommandSetModel::gauge()
{
    const uint32_t xy = next(), ro = next();
    const wl::Point c{low16(xy), high16(xy)};
    const uint32_t options = ro >> 16;
    const int32_t r = static_cast<int32_t>(ro & 0xFFFF);
    checkRadius(ro & 0xFFFF);
    const uint32_t mm = next(), vr = next();
    const uint32_t major = mm & 0xFFFF;
    // At least one, so that a gauge given no minor divisions still has its major ticks and the
    // remainder in the tick loop doesn't divide by zero.
    const uint32_t minor = std::max<uint32_t>(1, mm >> 16);
    const uint32_t value = vr & 0xFFFF, range = vr >> 16;
    if (major > 255 || minor > 255 || major * minor > wl::MAX_GAUGE_TICKS)
        fault("Too many gauge ticks");
    const uint32_t n = major * minor;
    dl(DL_STATE_PUSH);
    if (!(options & OPTION_NO_BACK))
        disc(c, m_background, r);
    if (!(options & OPTION_NO_TICKS) && n != 0) {
        dl(DL_BEGIN | LINES);
        rgb(m_highlight);
        // Runs to n inclusive, because the scale has a tick at both ends. With major 2 and minor
        // 5, n is 10: eleven ticks, of which 0, 5 and 10 are the major ones.
        for (uint32_t i = 0; i <= n; ++i) {
            const bool isMajor = i % minor == 0;
            lineWidth(isMajor ? 32 : 16);
            spoke(c, wl::gaugeAngle(i, n), wl::radiusMinus(r, isMajor ? 2 : 3), wl::radiusMinus(r, 4));
        }
    }
    if (!(options & OPTION_NO_POINTER)) {
        dl(DL_BEGIN | LINES);
        rgb(m_highlight);
        lineWidth(48);
        spoke(c, wl::gaugeNeedleAngle(value, range), 0, wl::radiusMinus(r, 3));
    }
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

void CommandSetModel::clock()
{
    const uint32_t xy = next(), ro = next();
    const wl::Point c{low16(xy), high16(xy)};
    const uint32_t options = ro >> 16;
    const int32_t r = static_cast<int32_t>(ro & 0xFFFF);
    checkRadius(ro & 0xFFFF);
    const uint32_t hm = next(), sms = next();
    const wl::ClockHands hands = wl::clockHands(hm & 0xFFFF, hm >> 16, sms & 0xFFFF, sms >> 16);
    dl(DL_STATE_PUSH);
    if (!(options & OPTION_NO_BACK))
        disc(c, m_background, r);
    if (!(options & OPTION_NO_TICKS)) {
        dl(DL_BEGIN | LINES);
        rgb(m_highlight);
        // Twelve ticks share a turn of 65536 and every third is a major one: tick 3 is at 16384, a
        // quarter turn, and tick 1 at 5461 after truncation.
        for (uint32_t i = 0; i < 12; ++i) {
            const bool isMajor = i % 3 == 0;
            lineWidth(isMajor ? 32 : 16);
            spoke(c, (i << 16) / 12, wl::radiusMinus(r, isMajor ? 2 : 3), wl::radiusMinus(r, 4));
        }
    }
    // Begun again outside the tick branch, so the hands have an open primitive when the ticks are
    // left out. It is written even if both groups of hands are turned off.
    dl(DL_BEGIN | LINES);
    rgb(m_highlight);
    if (!(options & fw::OPTION_NO_HOURS_MINUTES)) {
        lineWidth(64);
        spoke(c, hands.hour, 0, r >> 1);
        lineWidth(48);
        spoke(c, hands.minute, 0, wl::radiusMinus(r, 2));
    }
    if (!(options & OPTION_NO_SECONDS)) {
        lineWidth(16);
        spoke(c, hands.second, 0, wl::radiusMinus(r, 3));
    }
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

void CommandSetModel::dial()
{
    const uint32_t xy = next(), ro = next();
    const wl::Point c{low16(xy), high16(xy)};
    const uint32_t options = ro >> 16;
    const int32_t r = static_cast<int32_t>(ro & 0xFFFF);
    checkRadius(ro & 0xFFFF);
    // The low half is used directly as the pointer's angle, so 0x8000 is half a turn.
    const uint32_t value = next() & 0xFFFF;
    dl(DL_STATE_PUSH);
    knob(c, r, options);
    dl(DL_BEGIN | LINES);
    rgb(m_highlight);
    // Undoes the alpha of 64 that knob() leaves behind when it isn't flat. The word is written in
    // the flat case as well.
    dl(DL_DRAW_ALPHA | 255);
    // The width follows the radius in whole pixels plus one: r of 40 gives 5 * 16 + 16 = 96, six
    // pixels, and r of 47 gives the same.
    lineWidth((static_cast<uint32_t>(r >> 3) << 4) + 16);
    spoke(c, value, r >> 1, wl::radiusMinus(r, 3));
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

// ---- keys --------------------------------------------------------------------

void CommandSetModel::keys()
{
    const uint32_t xy = next(), wh = next();
    const int32_t x = low16(xy), y = high16(xy);
    const uint32_t w = wh & 0xFFFF, h = wh >> 16;
    checkSize(w);
    checkSize(h);
    const uint32_t fo = next();
    const uint32_t font = fo & 0xFFFF, options = fo >> 16;
    const std::string s = nextString();
    const uint32_t n = static_cast<uint32_t>(s.size());
    const bool centred = (options & fw::OPTION_CENTER_X) != 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t kx = wl::keyX(i, n, x, w, h, centred);
        const int32_t kw = wl::keyWidth(i, n, x, w, h, centred);
        const uint8_t ch = static_cast<uint8_t>(s[i]);
        // The low byte of the options names the key shown as pressed: 0x41 presses "A". That key
        // is drawn flat in the background colour and takes none of the other options. An empty
        // string draws no keys.
        const bool pressed = ch == (options & 0xFF);
        buttonBody(kx, y, kw, static_cast<int32_t>(h), pressed ? fw::OPTION_FLAT : options,
            pressed ? m_background : m_foreground);
        drawText(kx + (kw >> 1), y + static_cast<int32_t>(h >> 1), font, fw::OPTION_CENTER, std::string(1, s[i]));
    }
}

// ---- gradient ------------------------------------------------------------------

void CommandSetModel::gradient()
{
    const uint32_t xy0 = next(), rgb0 = next(), xy1 = next(), rgb1 = next();
    const int32_t x0 = low16(xy0), y0 = high16(xy0);
    const int32_t dx = low16(xy1) - x0, dy = high16(xy1) - y0;
    const bool first = m_generation == Generation::First;
    // The first generation gets vertices in sixteenths of a pixel. Later ones are switched to
    // whole pixels by the precision word below, which the final pop undoes.
    const int32_t unit = first ? 16 : 1;
    const uint32_t reach = first ? 8176 : 2048;
    dl(DL_STATE_PUSH);
    if (!first)
        dl(DL_VERTEX_PRECISION);
    dl(DL_CLEAR_RGB | (rgb0 & 0xFFFFFF));
    dl(DL_CLEAR_COLOR);
    const uint32_t adx = static_cast<uint32_t>(std::abs(dx)), ady = static_cast<uint32_t>(std::abs(dy));
    // The clear has already laid down the first colour. If both points coincide there is no
    // direction to follow and that colour is the whole result; this test also keeps m from being
    // zero.
    if (adx | ady) {
        uint32_t m, begin;
        // The longer axis picks the edge primitive, whose sign side faces the second point, so
        // each band paints over the one before from its own line onwards. Equal lengths count as
        // horizontal.
        if (adx < ady) {
            m = ady;
            begin = dy < 0 ? EDGE_ABOVE : EDGE_BELOW;
        } else {
            m = adx;
            begin = dx < 0 ? EDGE_LEFT : EDGE_RIGHT;
        }
        // Scales the longer offset to about reach, with 16 fraction bits. For dx 100 and dy 0 with
        // reach 2048, f is 1342177, or about 20.48. Even 8176 << 16 fits in a signed 32-bit value.
        const int32_t f = static_cast<int32_t>((reach << 16) / m);
        // (-dy, dx) is at right angles to the gradient, so the band's edge runs across it, equally
        // far to both sides.
        const int32_t ex = wl::fixedProduct(f, -dy), ey = wl::fixedProduct(f, dx);
        for (int k = 1; k <= wl::GRADIENT_BANDS; ++k) {
            rgb(wl::gradientColor(rgb0, rgb1, k));
            dl(DL_BEGIN | begin);
            const int32_t px = wl::fixedProduct(dx * k * unit, 2048) + x0 * unit;
            const int32_t py = wl::fixedProduct(dy * k * unit, 2048) + y0 * unit;
            fractionalVertex(px + ex, py + ey);
            fractionalVertex(px - ex, py - ey);
        }
        dl(DL_PRIMITIVE_END);
    }
    dl(DL_STATE_POP);
}

// ---- spinner --------------------------------------------------------------------

void CommandSetModel::spinner()
{
    m_spinnerXY = next();
    const uint32_t ss = next();
    m_spinnerStyle = ss & 0xFFFF;
    m_spinnerScale = ss >> 16;
    if (m_spinnerScale > 2 || m_spinnerStyle > 3)
        fault("Spinner style out of range");
    // Taken before the frame adds its words, so that the offset marks where the spinner's drawing
    // starts in the list.
    m_repeatList = m_memory.load32(m_map.REG_COPRO_LIST_OFFSET) & 0xFFFF;
    spinnerFrame();
    dl(0); // DISPLAY
    showList();
    m_repeating = true;
}

void CommandSetModel::spinnerFrame()
{
    const wl::Point c{low16(m_spinnerXY), high16(m_spinnerXY)};
    const int32_t r = wl::spinnerRadius(m_spinnerScale);
    const uint32_t hz = m_memory.load32(m_map.REG_SYSTEM_CLOCK_HZ);
    const uint32_t p
        = wl::spinnerPhase(m_memory.load32(m_map.REG_TICK_COUNTER), m_generation == Generation::First ? hz : hz);
    const uint32_t dot = static_cast<uint32_t>(r >> 3) << 4;
    dl(DL_STATE_PUSH);
    switch (m_spinnerStyle) {
    case 0:
    case 1: {
        auto at = [&](uint32_t i) {
            // Eight places of 8192 make up the turn of 65536.
            if (m_spinnerStyle == 0)
                return wl::polar(c, i << 13, r);
            // Eight places in a row, centred on c: with r of 32 they are 8 apart and run from -28
            // to +28.
            return wl::Point{static_cast<int32_t>(i) * (r >> 2) + c.x - r + (r >> 3), c.y};
        };
        dl(DL_BEGIN | POINTS);
        rgb(m_foreground);
        pointSize(dot);
        for (uint32_t i = 0; i < 8; ++i) {
            const wl::Point q = at(i);
            vertex(q.x, q.y);
        }
        rgb(m_highlight);
        pointSize(dot * 2);
        const wl::Point q = at(p);
        vertex(q.x, q.y);
        break;
    }
    case 2:
        disc(c, m_background, r);
        dl(DL_BEGIN | LINES);
        rgb(m_highlight);
        lineWidth(48);
        spoke(c, (p << 13) + 0x8000, 0, wl::radiusMinus(r, 3));
        break;
    // disc() leaves its points primitive open, so the circling dot is added without another begin.
    default: {
        disc(c, m_foreground, r >> 2);
        rgb(m_highlight);
        pointSize(dot * 2);
        const wl::Point q = wl::polar(c, p << 13, r);
        vertex(q.x, q.y);
        break;
    }
    }
    dl(DL_PRIMITIVE_END);
    dl(DL_STATE_POP);
}

// ---- screen rotation ----------------------------------------------------------------

void CommandSetModel::screenRotate()
{
    const uint32_t r = next();
    if (r > (m_generation == Generation::First ? 1u : 7u))
        fault("Screen orientation out of range");
    m_memory.coprocessorWrite32(m_map.REG_SCREEN_ORIENTATION, r);
    // Bit 1 of the orientation swaps the axes, and bits 0 to 2 combine into the two flips.
    // Orientation 1 flips both axes without a swap, which is a half turn; orientation 2 swaps and
    // flips the height axis.
    const bool upsideDown = ((r ^ (r >> 1)) & 1) != 0;
    const bool mirrored = ((r ^ (r >> 2)) & 1) != 0;
    const bool swapped = (r & 2) != 0;
    auto flip = [](bool flipped, uint32_t size, uint32_t& scale, uint32_t& offset) {
        // Values are 16.16 fixed point, so 0xFFFF0000 is -1. With size 272 the offset is 271,
        // which maps 0 to 271 and 271 to 0.
        scale = flipped ? 0xFFFF0000u : 0x10000u;
        offset = flipped ? (size - 1) << 16 : 0;
    };
    uint32_t sy, oy, sx, ox;
    flip(upsideDown, m_memory.load32(m_map.REG_SCREEN_HEIGHT), sy, oy);
    flip(mirrored, m_memory.load32(m_map.REG_SCREEN_WIDTH), sx, ox);
    // The six values fill consecutive registers from matrix A on. When swapped, the first output
    // is taken from the second input with the height's flip, and the second output from the first
    // input with the width's.
    const uint32_t rows[2][6] = {{sx, 0, ox, 0, sy, oy}, {0, sy, oy, sx, 0, ox}};
    for (uint32_t i = 0; i < 6; ++i)
        m_memory.coprocessorWrite32(m_map.REG_TOUCH_MATRIX_A + 4 * i, rows[swapped][i]);
}
