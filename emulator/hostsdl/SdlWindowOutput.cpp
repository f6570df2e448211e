/*
 * Shows the emulator's frames in an SDL window and turns the window's events into touches, held
 * keys and a close request. A caller fills backBuffer() and calls present(), which swaps the two
 * buffers and hands a task to the window thread; there show() copies the buffer into the texture
 * and draw() letterboxes it. Events come back through handleEvent on that same thread, so the SDL
 * objects need no lock. m_callbackMutex guards the two callbacks, which other threads may set.
 */
#include "hostsdl/SdlWindowOutput.h"

#include "core/System.h"
#include "hostsdl/ScanCodes.h"
#include "hostsdl/WindowThread.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace qb2xxemu {

namespace {

const char* const TITLE = "QB2XX Emulator";
constexpr uint8_t BAR_GREY = 128;

} // namespace

std::unique_ptr<SdlWindowOutput> SdlWindowOutput::create(System& system)
{
    std::unique_ptr<SdlWindowOutput> window(new SdlWindowOutput(system));
    std::string error;
    if (!WindowThread::acquire(&error)) {
        system.log(LOG_WARNING, "The emulator window cannot be shown: %s", error.c_str());
        return nullptr;
    }
    window->m_threadHeld = true;
    bool opened = false;
    WindowThread::runSync([&] {
        // SDL keeps its error text per thread, so the text is copied here on the window thread
        // before the caller logs it.
        opened = window->open();
        if (!opened)
            error = SDL_GetError();
    });
    if (!opened) {
        system.log(LOG_WARNING, "The emulator window cannot be shown: %s", error.c_str());
        return nullptr; // the destructor closes what was made and drops the thread
    }
    return window;
}

SdlWindowOutput::SdlWindowOutput(System& system)
    : m_system(system)
{
    // Both buffers get the largest size at once, 2048 x 2048 pixels, so setSize never moves memory
    // that a frame is rendered into.
    for (std::vector<uint32_t>& buffer : m_buffers)
        buffer.assign(size_t(MAX_SIZE) * MAX_SIZE, 0);
}

SdlWindowOutput::~SdlWindowOutput()
{
    if (m_threadHeld) {
        // Queued presents run first, so none reads a buffer freed here.
        WindowThread::runSync([this] { close(); });
        // Released after close(), since the last release ends SDL's video subsystem.
        WindowThread::release();
    }
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_touch = nullptr;
    m_release = nullptr;
}

bool SdlWindowOutput::open()
{
    m_window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(m_width), int(m_height),
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!m_window)
        return false;
    // Headless drivers draw in memory: an accelerated renderer gains nothing
    // there, and its surface would not follow the window's size.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!headless)
        m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    // Headless drivers come here directly, others only when SDL's own choice of renderer failed.
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        return false;
    // The size is unchanged here, so this only makes the texture and leaves the window's size
    // alone.
    resize(m_width, m_height);
    if (!m_texture)
        return false;
    m_windowId = SDL_GetWindowID(m_window);
    // Registered last, so that no event reaches a window without its renderer and texture.
    WindowThread::addWindow(m_windowId, [this](const SDL_Event& e) { handleEvent(e); });
    draw();
    return true;
}

void SdlWindowOutput::close()
{
    // Events are cut off before the objects they use go; then the texture goes before the renderer
    // that made it, and the window last.
    if (m_windowId)
        WindowThread::removeWindow(m_windowId);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_windowId = 0;
}

uint32_t* SdlWindowOutput::backBuffer()
{
    return m_buffers[m_back.load()].data();
}

bool SdlWindowOutput::present(bool showFrame, bool newFrame)
{
    if (m_closeRequested)
        return false;
    const int back = m_back.load();
    const uint32_t* buffer;
    if (newFrame) {
        buffer = m_buffers[back].data();
        // With back 0, buffer 0 is shown and rendering moves to 1; a later call without a new
        // frame takes 1 - 1 = 0, the same picture again.
        m_back.store(1 - back);
    } else {
        buffer = m_buffers[1 - back].data(); // the one shown last
    }
    // The buffer is chosen now because m_back may have moved when the task runs. The flag drops
    // only after show() has copied the pixels, when the buffer is free to be overwritten.
    auto task = [this, showFrame, buffer] {
        show(showFrame, buffer);
        m_presentPending = false;
    };
    // At most one present in flight: the frame loop renders into the other
    // buffer meanwhile, and waits here when the previous one has not run.
    if (m_presentPending.exchange(true))
        WindowThread::runSync(task);
    else
        WindowThread::post(task);
    return true;
}

void SdlWindowOutput::setSize(uint32_t width, uint32_t height)
{
    width = std::min(width, MAX_SIZE);
    height = std::min(height, MAX_SIZE);
    if (width == m_width && height == m_height)
        return;
    // Presents queued earlier run first, with the old width as their row length; waiting here puts
    // the next present after the change.
    WindowThread::runSync([this, width, height] { resize(width, height); });
}

void SdlWindowOutput::setTouchCallback(TouchCallback callback)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_touch = std::move(callback);
}

void SdlWindowOutput::setReleaseCallback(ReleaseCallback callback)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_release = std::move(callback);
}

void SdlWindowOutput::resize(uint32_t width, uint32_t height)
{
    const bool sizeChanged = width != m_width || height != m_height;
    m_width = width;
    m_height = height;
    // A screen of no pixels shows nothing; the window and its aspect keep at
    // least one pixel each way (no division by zero).
    width = std::max<uint32_t>(1, std::min(width, MAX_SIZE));
    height = std::max<uint32_t>(1, std::min(height, MAX_SIZE));
    m_aspect = float(width) / float(height);
    if (!m_renderer)
        return;
    SDL_Texture* texture
        = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
    if (texture) {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        m_texture = texture;
        // The new texture holds no picture yet, so draw() shows plain grey until the next show()
        // with a frame.
        m_showing = false;
    } else {
        m_system.log(LOG_ERROR, "The emulator window cannot show %ux%u frames: %s", width, height, SDL_GetError());
    }
    if (sizeChanged && m_window)
        SDL_SetWindowSize(m_window, int(width), int(height));
}

void SdlWindowOutput::show(bool showFrame, const uint32_t* buffer)
{
    if (!m_texture)
        return;
    showFrame = showFrame && m_width > 0 && m_height > 0;
    // Rows are packed at the current width, not at MAX_SIZE: 480 pixels make a pitch of 1920
    // bytes.
    if (showFrame)
        SDL_UpdateTexture(m_texture, nullptr, buffer, int(m_width * sizeof(uint32_t)));
    m_showing = showFrame;
    draw();
}

void SdlWindowOutput::draw()
{
    if (!m_renderer)
        return;
    SDL_SetRenderDrawColor(m_renderer, BAR_GREY, BAR_GREY, BAR_GREY, 255);
    SDL_RenderClear(m_renderer);
    if (m_showing && m_texture) {
        int cw = 0, ch = 0;
        SDL_GetRendererOutputSize(m_renderer, &cw, &ch);
        const Letterbox box = Letterbox::fit(cw, ch, m_aspect);
        const SDL_Rect target{box.x0, box.y0, box.width, box.height};
        // The buffer's rows run bottom-up.
        SDL_RenderCopyEx(m_renderer, m_texture, nullptr, &target, 0.0, nullptr, SDL_FLIP_VERTICAL);
    }
    SDL_RenderPresent(m_renderer);
}

std::vector<uint32_t> SdlWindowOutput::readPicture(int& width, int& height)
{
    std::vector<uint32_t> pixels;
    width = height = 0;
    WindowThread::runSync([&] {
        if (!m_renderer)
            return;
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
        pixels.assign(size_t(width) * height, 0);
        // Drawn again and read before it is presented, where every renderer
        // still holds it.
        SDL_SetRenderDrawColor(m_renderer, BAR_GREY, BAR_GREY, BAR_GREY, 255);
        SDL_RenderClear(m_renderer);
        if (m_showing && m_texture) {
            const Letterbox box = Letterbox::fit(width, height, m_aspect);
            const SDL_Rect target{box.x0, box.y0, box.width, box.height};
            SDL_RenderCopyEx(m_renderer, m_texture, nullptr, &target, 0.0, nullptr, SDL_FLIP_VERTICAL);
        }
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4);
        SDL_RenderPresent(m_renderer);
        // The top byte of an RGB888 pixel carries no colour, so it is cleared to leave 0xRRGGBB.
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
    });
    return pixels;
}

void SdlWindowOutput::handleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The window stays, with its picture, until the emulator ends.
            m_closeRequested = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            draw();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key releases after this may go to another window, so keys held now could otherwise
            // stay down.
            m_keys.clear();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        m_keys.press(setOneScanCode(e.key.keysym.scancode));
        break;
    case SDL_KEYUP:
        m_keys.releaseKey(setOneScanCode(e.key.keysym.scancode));
        break;
    case SDL_MOUSEMOTION:
        mouse(e.motion.x, e.motion.y, (e.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            mouse(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    default:
        break;
    }
}

void SdlWindowOutput::mouse(int x, int y, bool pressed)
{
    if (!m_mouseEnabled || !m_window)
        return;
    int cw = 0, ch = 0;
    // Mouse events are in window coordinates, so the box is fitted to the window's size and not to
    // the renderer's output size as in draw().
    SDL_GetWindowSize(m_window, &cw, &ch);
    const Letterbox box = Letterbox::fit(cw, ch, m_aspect);
    int px = 0, py = 0;
    const bool inside = box.toPicture(x, y, int(m_width), int(m_height), px, py);
    // Held during the callback: once a setter returns, the callback it replaced is no longer
    // running. A callback must not call a setter itself, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // Dragging out of the picture onto the bars counts as a release, and so does each motion
    // without the left button.
    if (pressed && inside) {
        if (m_touch)
            m_touch(0, px, py, 0);
    } else if (m_release) {
        m_release(0);
    }
}

} // namespace qb2xxemu
