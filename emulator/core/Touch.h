#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace qb2xxemu {

class Memory;
class System;

// Turns the host's touch input into the chip's touch registers. Five touch
// points; in single-point mode only point 0 is reported (with its position
// before the transform and its pressure), in five-point mode all five. A
// moved point glides from where it was to its new target over one frame
// time, and the timing carries a random jitter, as a sampled touch panel
// delivers it.
class Touch
{
public:
    static constexpr int POINT_COUNT = 5;
    // Register values that mean "not touched".
    static constexpr uint32_t NO_POSITION = 0x80008000u;
    static constexpr uint32_t NO_COORDINATE = 0x8000u;
    static constexpr uint32_t NO_PRESSURE = 0x7FFFu;
    static constexpr uint32_t NO_RAW_POSITION = 0xFFFFFFFFu;

    // Microseconds on the emulator's clock.
    using Clock = std::function<int64_t()>;
    // Uniform non-negative numbers, at least 0 to 32767.
    using Random = std::function<uint32_t()>;

    // Releases every point, so the registers hold their "not touched" values.
    Touch(System& system, int mode, Memory& memory);
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // Point idx pressed at (x, y); indices outside 0..4 are ignored.
    void set(int idx, int x, int y, int pressure);
    // Point idx released; indices outside 0..4 are ignored.
    void release(int idx);
    void releaseAll();

    // Point 0 where it is now (with jitter), transformed and packed as x in
    // bits 31-16 and y in bits 15-0; NO_POSITION when it is not pressed.
    uint32_t currentPosition();
    // Whether the chip reports five points (bit 0 of REG_TOUCH_EXTENDED_MODE
    // clear, on a chip that offers five-point mode). Reads the register
    // only, so it takes no lock.
    bool isMultiTouch() const;

    // The time a moved point takes to reach its target: one frame period.
    void setFrameTime(int64_t micros);
    void setTransformEnabled(bool enabled);

    // Replace the clock and the random source (tests).
    void setClock(Clock clock);
    void setRandom(Random random);

private:
    struct TouchPoint
    {
        int index = 0;
        bool pressed = false;
        int64_t startTime = 0;
        int fromX = 0, fromY = 0;
        int targetX = 0, targetY = 0;
        int64_t jitterBase = 0;
        std::array<int64_t, 8> jitterHistory{};
        int jitterIndex = 0;
    };

    int64_t now() const;
    uint32_t random();
    int64_t jitteredTime(TouchPoint& point, int64_t now);
    void positionAt(const TouchPoint& point, int64_t elapsed, int& x, int& y) const;
    void transform(int x, int y, int& tx, int& ty) const;
    void releaseLocked(int idx);
    // Point idx's registers in five-point mode: x in bits 31-16 and y in
    // bits 15-0 of its position register.
    void storeMultiPoint(int idx, int x, int y);

    System& m_system;
    const int m_mode;
    Memory& m_memory;

    mutable std::mutex m_mutex;
    std::array<TouchPoint, POINT_COUNT> m_points;
    int64_t m_frameTime = 0;
    bool m_transformEnabled = false;
    Clock m_clock;
    Random m_random;
};

} // namespace qb2xxemu
