#pragma once

#include "simportal_export.h"

#include <QtGlobal>

#include <cstddef>

// Copies bytes out of another process's memory (the runner, the designer's
// own child) with one cross-process read. True only when every byte came.
SIMPORTAL_EXPORT bool readProcessMemory(qint64 pid, quint64 address, void* out, std::size_t size);

// The frame sizes the designer accepts from the runner before it allocates
// anything for them.
constexpr int FrameMaxSide = 2048;
inline bool validFrameSize(int width, int height)
{
    return width >= 1 && width <= FrameMaxSide && height >= 1 && height <= FrameMaxSide;
}
