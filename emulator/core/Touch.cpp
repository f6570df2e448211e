/*
 * Keeps the state of five touch points and writes the matching chip registers whenever a point is
 * pressed, moved or released. set() records a start, a target and a start time; currentPosition()
 * later works out from these how far point 0 has glided. Both take their time from jitteredTime(),
 * which trails the real clock by random amounts. Public calls that touch the points lock m_mutex,
 * and the private helpers expect it to be held.
 */
#include "core/Touch.h"

#include "core/ChipMap.h"
#include "core/Memory.h"
#include "core/System.h"

#include <algorithm>
#include <random>

namespace qb2xxemu {

namespace {

constexpr int FIRST_GENERATION_SINGLE_POINT_MODE = 0x800;
constexpr int64_t INITIAL_JITTER = 1000;

// Each coordinate keeps its low 16 bits. The mask stops a negative y from spilling into x: pack(1,
// -1) gives 0x0001FFFF.
uint32_t pack(int x, int y)
{
    return (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) & 0xFFFF);
}

uint32_t defaultRandom()
{
    thread_local std::minstd_rand engine(std::random_device{}());
    return static_cast<uint32_t>(engine() & 0x7FFFFFFF);
}

} // namespace

// Mode 0 is stored as the first-generation mode, so isMultiTouch() has a single value to test for.
Touch::Touch(System& system, int mode, Memory& memory)
    : m_system(system)
    , m_mode(mode == 0 ? FIRST_GENERATION_SINGLE_POINT_MODE : mode)
    , m_memory(memory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t t = now();
    for (int i = 0; i < POINT_COUNT; ++i) {
        TouchPoint& point = m_points[i];
        point.index = i;
        point.jitterHistory.fill(INITIAL_JITTER);
        point.jitterBase = t;
    }
    for (int i = 0; i < POINT_COUNT; ++i)
        releaseLocked(i);
}

int64_t Touch::now() const
{
    // Runs with m_mutex held, as random() does, so a replaced clock or random source must not call
    // back into the locking methods.
    return m_clock ? m_clock() : m_system.getMicros();
}

uint32_t Touch::random()
{
    return m_random ? m_random() : defaultRandom();
}

void Touch::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

void Touch::setRandom(Random random)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_random = std::move(random);
}

void Touch::setFrameTime(int64_t micros)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameTime = micros;
}

void Touch::setTransformEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transformEnabled = enabled;
}

bool Touch::isMultiTouch() const
{
    if (m_mode == FIRST_GENERATION_SINGLE_POINT_MODE)
        return false;
    return (m_memory.load32(m_memory.map().REG_TOUCH_EXTENDED_MODE) & 1) == 0;
}

int64_t Touch::jitteredTime(TouchPoint& point, int64_t t)
{
    // The base moves forward by a random step below a third of b, the smaller of the average of
    // the last eight gaps and the present gap. It therefore never overtakes t and never runs
    // backwards. With a history of all 1000 and a gap of 900, b is 900 and the step is 0 to 299;
    // 900 then replaces the oldest entry. A b of 2 or less would make the modulus zero, so it
    // gives no step.
    const int64_t a = t - point.jitterBase;
    if (a > 0) {
        int64_t sum = 0;
        for (int64_t h : point.jitterHistory)
            sum += h;
        const int64_t b = std::min(sum / 8, a);
        if (b > 2)
            point.jitterBase += static_cast<int64_t>(random() % static_cast<uint64_t>(b / 3));
        point.jitterHistory[point.jitterIndex] = a;
        point.jitterIndex = (point.jitterIndex + 1) % 8;
    }
    return point.jitterBase;
}

void Touch::positionAt(const TouchPoint& point, int64_t elapsed, int& x, int& y) const
{
    // Linear glide: from 100 to 200 with a frame time of 16000, an elapsed 4000 gives 125. The
    // division is reached only when the frame time is above zero; with a frame time of 0 the point
    // is at its target at once.
    if (elapsed < 0) {
        x = point.fromX;
        y = point.fromY;
    } else if (elapsed < m_frameTime) {
        x = static_cast<int>(point.fromX + (static_cast<int64_t>(point.targetX) - point.fromX) * elapsed / m_frameTime);
        y = static_cast<int>(point.fromY + (static_cast<int64_t>(point.targetY) - point.fromY) * elapsed / m_frameTime);
    } else {
        x = point.targetX;
        y = point.targetY;
    }
}

void Touch::transform(int x, int y, int& tx, int& ty) const
{
    if (!m_transformEnabled) {
        tx = x;
        ty = y;
        return;
    }
    const ChipMap& map = m_memory.map();
    // Each product fits 64 bits, but the sum of two may not. The results
    // keep bits 16..47 of the sum, which arithmetic modulo 2^64 gives as
    // exactly as the true sum would, so the sum is taken unsigned.
    auto reg
        = [this](uint32_t address) { return static_cast<int64_t>(static_cast<int32_t>(m_memory.load32(address))); };
    auto term = [](int64_t coefficient, int value) { return static_cast<uint64_t>(coefficient * value); };
    const int64_t a = reg(map.REG_TOUCH_MATRIX_A), b = reg(map.REG_TOUCH_MATRIX_B), c = reg(map.REG_TOUCH_MATRIX_C);
    const int64_t d = reg(map.REG_TOUCH_MATRIX_D), e = reg(map.REG_TOUCH_MATRIX_E), f = reg(map.REG_TOUCH_MATRIX_F);
    // The coefficients have 16 fraction bits, so 0x10000 stands for 1. With a = 0x8000, b = 0, c =
    // 0x20000 and x = 100, tx is 50 + 2 = 52.
    tx = static_cast<int>(static_cast<uint32_t>((term(a, x) + term(b, y) + static_cast<uint64_t>(c)) >> 16));
    ty = static_cast<int>(static_cast<uint32_t>((term(d, x) + term(e, y) + static_cast<uint64_t>(f)) >> 16));
}

void Touch::set(int idx, int x, int y, int pressure)
{
    if (idx < 0 || idx >= POINT_COUNT)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const ChipMap& map = m_memory.map();
    const bool multi = isMultiTouch();
    // The untransformed position is stored only in single-point mode, because in five-point mode
    // the same register holds point 1's transformed position.
    if (!multi && idx == 0)
        m_memory.store32(map.REG_TOUCH_POINT1_POSITION, pack(x, y));

    TouchPoint& point = m_points[idx];
    const int64_t t = now();
    // A new press starts and ends at the same place, so it doesn't glide in from where the point
    // was last released.
    if (!point.pressed) {
        point.startTime = t;
        point.jitterBase = t;
        point.fromX = x;
        point.fromY = y;
    } else {
        // The position reached so far is worked out before the target changes, so a move in the
        // middle of a glide continues from there without a jump.
        const int64_t jittered = jitteredTime(point, t);
        int reachedX, reachedY;
        positionAt(point, jittered - point.startTime, reachedX, reachedY);
        point.fromX = reachedX;
        point.fromY = reachedY;
        // The start is taken on the jittered clock, which currentPosition() also measures with.
        // Using t, which may be ahead of it, would make the elapsed time negative and hold the
        // point still until the base caught up.
        point.startTime = jittered;
    }
    point.targetX = x;
    point.targetY = y;
    point.pressed = true;

    int tx, ty;
    transform(x, y, tx, ty);
    if (multi) {
        storeMultiPoint(idx, tx, ty);
    } else if (idx == 0) {
        m_memory.store32(map.REG_TOUCH_PRESSURE, static_cast<uint32_t>(pressure));
        m_memory.store32(map.REG_TOUCH_SCREEN_POSITION, pack(tx, ty));
    }
    m_memory.addChange();
}

void Touch::storeMultiPoint(int idx, int x, int y)
{
    const ChipMap& map = m_memory.map();
    const uint32_t positions[POINT_COUNT - 1] = {map.REG_TOUCH_SCREEN_POSITION, map.REG_TOUCH_POINT1_POSITION,
        map.REG_TOUCH_POINT2_POSITION, map.REG_TOUCH_POINT3_POSITION};
    if (idx < POINT_COUNT - 1) {
        m_memory.store32(positions[idx], pack(x, y));
    } else {
        // The fifth point's coordinates have a register each.
        m_memory.store32(map.REG_TOUCH_POINT4_X, static_cast<uint32_t>(x) & 0xFFFF);
        // Five-point mode reuses the pressure register for this y, which is why set() stores no
        // pressure in that mode.
        m_memory.store32(map.REG_TOUCH_PRESSURE, static_cast<uint32_t>(y) & 0xFFFF);
    }
}

void Touch::release(int idx)
{
    if (idx < 0 || idx >= POINT_COUNT)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    releaseLocked(idx);
}

void Touch::releaseAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < POINT_COUNT; ++i)
        releaseLocked(i);
}

void Touch::releaseLocked(int idx)
{
    const ChipMap& map = m_memory.map();
    TouchPoint& point = m_points[idx];
    // Remembered before the flag is cleared, so that releasing an untouched point, as the
    // constructor does, rewrites the registers without counting as a change.
    const bool wasPressed = point.pressed;
    point.pressed = false;
    point.startTime = 0;

    const uint32_t tagResults[POINT_COUNT] = {map.REG_TOUCH_TAG_RESULT, map.REG_TOUCH_TAG_RESULT_1,
        map.REG_TOUCH_TAG_RESULT_2, map.REG_TOUCH_TAG_RESULT_3, map.REG_TOUCH_TAG_RESULT_4};
    m_memory.store32(tagResults[idx], 0);

    // In single-point mode the position registers belong to point 0, so releasing another point
    // must leave them alone.
    if (!isMultiTouch()) {
        if (idx == 0) {
            m_memory.store32(map.REG_TOUCH_PRESSURE, NO_PRESSURE);
            m_memory.store32(map.REG_TOUCH_POINT1_POSITION, NO_RAW_POSITION);
            m_memory.store32(map.REG_TOUCH_SCREEN_POSITION, NO_POSITION);
        }
    } else {
        // Packing NO_COORDINATE twice gives 0x80008000, the same value as NO_POSITION; the fifth
        // point gets 0x8000 in each of its two registers.
        storeMultiPoint(idx, NO_COORDINATE, NO_COORDINATE);
    }
    point.jitterBase = now();
    if (wasPressed)
        m_memory.addChange();
}

uint32_t Touch::currentPosition()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    TouchPoint& point = m_points[0];
    if (!point.pressed)
        return NO_POSITION;
    const int64_t jittered = jitteredTime(point, now());
    int x, y;
    positionAt(point, jittered - point.startTime, x, y);
    // A random offset of -1 once in 2000 reads, 0 otherwise, per coordinate.
    x = static_cast<int>(
        static_cast<uint32_t>(static_cast<int64_t>(x) + (static_cast<int>(random() % 2000) - 1000) / 1000));
    // Integer division truncates towards zero, so only a remainder of 0 gives -1000 / 1000 = -1,
    // while 1 to 1999 give 0. The offset is added before the transform, so the matrix scales it
    // too.
    y = static_cast<int>(
        static_cast<uint32_t>(static_cast<int64_t>(y) + (static_cast<int>(random() % 2000) - 1000) / 1000));
    int tx, ty;
    transform(x, y, tx, ty);
    return pack(tx, ty);
}

} // namespace qb2xxemu
