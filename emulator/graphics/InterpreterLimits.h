#pragma once

#include "core/ChipMap.h"

namespace qb2xxemu {

// Bounds of one display-list pass, shared by the interpreter and the
// handle resolver so that both leave the handle table alike.
struct InterpreterLimits
{
    // Entries started per line beyond this count end the line ("JUMP loop").
    static constexpr int MaxEntryCount = 32768;
    // Nested CALLs the interpreter follows.
    static constexpr int CallDepth = 1024;
    // Saved states; a STATE_PUSH beyond this is logged and ignored.
    static constexpr int StateDepth = 256;
    // Display-list words.
    static constexpr int ListWords = ChipMap::DISPLAY_LIST_WORDS;
    // The longest line; stencil and tag lines have this many bytes.
    static constexpr int LineLength = 2048;
};

} // namespace qb2xxemu
