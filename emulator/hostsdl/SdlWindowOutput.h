#pragma once

#include "hostsdl/KeyState.h"
#include "hostsdl/Letterbox.h"
#include "runtime/WindowOutput.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace qb2xxemu {

class System;

// The emulator's own window on SDL: two frame buffers (the frame loop
// renders into one while the other is shown), the picture letterboxed into
// the window with grey bars, the left mouse button as touch point 0, and the
// keys held on it. Every SDL call runs on the shared window thread; other
// threads reach it through tasks, and at most one present is in flight.
class SdlWindowOutput : public WindowOutput
{
public:
    static constexpr uint32_t MAX_SIZE = 2048;

    // Null (with a log line) when no window can be shown.
    static std::unique_ptr<SdlWindowOutput> create(System& system);
    ~SdlWindowOutput() override;

    uint32_t* backBuffer() override;
    bool present(bool showFrame, bool newFrame) override;
    void setSize(uint32_t width, uint32_t height) override;
    void setMouseEnabled(bool enabled) override { m_mouseEnabled = enabled; }
    void setTouchCallback(TouchCallback callback) override;
    void setReleaseCallback(ReleaseCallback callback) override;

    // The SDL window's id (for events aimed at it).
    uint32_t windowId() const { return m_windowId; }
    KeyState& keys() { return m_keys; }
    bool closeRequested() const { return m_closeRequested; }
    // The picture as last drawn, 0xRRGGBB rows top-down, with the client
    // size; for tests (runs on the window thread).
    std::vector<uint32_t> readPicture(int& width, int& height);

private:
    explicit SdlWindowOutput(System& system);
    bool open();
    void close();
    void resize(uint32_t width, uint32_t height);
    void show(bool showFrame, const uint32_t* buffer);
    void draw();
    void handleEvent(const SDL_Event& e);
    void mouse(int x, int y, bool pressed);

    System& m_system;
    std::vector<uint32_t> m_buffers[2];
    std::atomic<int> m_back{0};
    std::atomic<bool> m_presentPending{false};
    std::atomic<bool> m_closeRequested{false};
    std::atomic<bool> m_mouseEnabled{false};
    uint32_t m_width = 480;
    uint32_t m_height = 272;
    float m_aspect = 480.0f / 272.0f;
    bool m_threadHeld = false;

    // Window thread only.
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    uint32_t m_windowId = 0;
    bool m_showing = false; // the last present showed a frame

    std::mutex m_callbackMutex;
    TouchCallback m_touch;
    ReleaseCallback m_release;
    KeyState m_keys;
};

} // namespace qb2xxemu
