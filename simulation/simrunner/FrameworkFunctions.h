#pragma once

#include <cstdint>

// The widget library's functions that the runner calls in a compiled
// program, looked up by name at every start; each null when missing.
struct FrameworkFunctions
{
    int (*bitmapHandleTotalUsed)() = nullptr;
    int (*bitmapHandleTotal)() = nullptr;
    int (*gAllocTotalUsed)() = nullptr;
    int (*gAllocTotal)() = nullptr;
    void (*timerCancelGlobal)() = nullptr;
    // The widget group: all present or all null.
    void (*insertBottom)(void* widget, void* parent) = nullptr;
    void (*detach)(void* widget) = nullptr;
    void (*setActive)(void* widget, int active) = nullptr;
    void (*setRoot)(void* widget, int root) = nullptr;
    void (*getGlobalRect)(void* widget, int16_t* x, int16_t* y, int16_t* width, int16_t* height) = nullptr;
    void (*setGlobalRect)(void* widget, int16_t x, int16_t y, int16_t width, int16_t height) = nullptr;

    bool widgetsAvailable() const { return insertBottom != nullptr; }
};
