#pragma once

#include "core/Memory.h"
#include "core/System.h"
#include "core/ThreadState.h"
#include "graphics/GraphicsProcessor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qb2xxemu::test {

// A chip of one mode with its graphics processor, for the graphics tests:
// writes display lists straight into the list shown, renders frames and
// keeps every log line.
class GraphicsChip
{
public:
    static constexpr int Mode3 = 0x815;
    static constexpr int Mode2 = 0x810;
    static constexpr int Mode1 = 0x800;

    explicit GraphicsChip(int mode = Mode3, bool withProcessor = true)
        : memory(system, mode, frameLock, mcu, coprocessor)
    {
        system.setLogCallback([this](int type, const char* message) { log.push_back({type, message}); });
        if (withProcessor)
            makeProcessor();
    }

    void makeProcessor() { processor = std::make_unique<GraphicsProcessor>(&system, &memory, nullptr, false); }

    void setList(const std::vector<uint32_t>& words)
    {
        uint32_t* list = memory.displayList();
        std::fill(list, list + Memory::DISPLAY_LIST_WORDS, 0u);
        std::copy(words.begin(), words.end(), list);
    }

    // Renders a whole frame of w × h pixels.
    std::vector<uint32_t> render(
        uint32_t w, uint32_t h, bool swapXY = false, bool mirrored = false, bool upsideDown = false)
    {
        std::vector<uint32_t> frame(size_t(w) * h, 0xDEADBEEF);
        processor->process(frame.data(), upsideDown, mirrored, swapXY, w, h, 0, 1);
        return frame;
    }

    std::vector<int32_t> trace(uint32_t x, uint32_t y, uint32_t hsize, int32_t capacity = 64)
    {
        std::vector<int32_t> result(size_t(std::max(capacity, 1)), -1);
        int32_t size = capacity;
        processor->processTrace(result.data(), &size, x, y, hsize);
        result.resize(size_t(size));
        return result;
    }

    // How often a message was logged: a line of a frame that reports a
    // repeated error, "message (N times in this frame)", counts N.
    int count(const std::string& message) const
    {
        int n = 0;
        for (const Line& l : log)
            if (l.message.compare(0, message.size(), message) == 0)
                n += repeats(l.message.substr(message.size()));
        return n;
    }
    int errors() const
    {
        int n = 0;
        for (const Line& l : log)
            if (l.type == LOG_ERROR) {
                const size_t open = l.message.rfind(" (");
                n += open == std::string::npos ? 1 : std::max(repeats(l.message.substr(open)), 1);
            }
        return n;
    }
    // 1 for "", N for " (N times in this frame)", else 0.
    static int repeats(const std::string& rest)
    {
        if (rest.empty())
            return 1;
        const std::string suffix = " times in this frame)";
        if (rest.size() <= 2 + suffix.size() || rest.compare(0, 2, " (") != 0
            || rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
            return 0;
        const std::string digits = rest.substr(2, rest.size() - 2 - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stoi(digits);
    }

    struct Line
    {
        int type;
        std::string message;
    };

    System system;
    std::mutex frameLock;
    ThreadState mcu;
    ThreadState coprocessor;
    Memory memory;
    std::unique_ptr<GraphicsProcessor> processor;
    std::vector<Line> log;
};

} // namespace qb2xxemu::test
