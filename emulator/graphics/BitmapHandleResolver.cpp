/*
 * Walks a display list for its effect on the bitmap handles alone. The loop fetches a word,
 * replaces a macro by the register it names, then either moves the position, changes the current
 * handle or passes the word to the table's applyEntry. The walk ends at LIST_END, on leaving the
 * list or when the entry budget is spent.
 */
#include "graphics/BitmapHandleResolver.h"

#include "core/Memory.h"
#include "graphics/DisplayListEntry.h"
#include "graphics/InterpreterLimits.h"
#include "graphics/RenderContext.h"

#include <vector>

namespace qb2xxemu {

BitmapHandleResolver::BitmapHandleResolver(
    const GenerationRules& rules, const Memory& memory, const RenderContext& context)
    : rules_(rules)
    , memory_(memory)
    , context_(context)
{ }

void BitmapHandleResolver::resolve(const uint32_t* list, BitmapHandleTable& table) const
{
    using E = DisplayListEntry;
    // Only the current handle of the state matters here. The call stack
    // has no depth of its own: the entry count bounds it.
    uint8_t handle = 0;
    uint8_t states[InterpreterLimits::StateDepth];
    int stateDepth = 0;
    std::vector<uint16_t> calls;
    calls.reserve(64);

    const ChipMap& map = memory_.map();
    uint32_t index = 0;
    int count = 0;
    // Counts entries executed, not list positions, so a list that jumps back on itself still ends.
    while (count <= InterpreterLimits::MaxEntryCount) {
        ++count;
        uint32_t word = list[index];
        uint32_t op = E::opcode(word);
        if (op == E::MACRO_WORD) {
            // The lowest bit of the word selects which of the two macro registers supplies the
            // entry.
            word = memory_.load32((word & 1) ? map.REG_DL_MACRO_1 : map.REG_DL_MACRO_0);
            op = E::opcode(word);
            if (op == E::MACRO_WORD) // a macro naming a macro would never end
                op = 0xFF;
        }
        uint32_t next = index + 1;
        // Opcodes above the generation's limit are skipped and the walk goes on with the next
        // word.
        if (op <= rules_.highestResolverOpcode) {
            switch (op) {
            case E::LIST_END:
                return;
            case E::BITMAP_HANDLE:
                handle = uint8_t(E::bits(word, 4, 0));
                break;
            case E::CALL:
                // Stores the position of the CALL itself; RETURN adds 1 to resume after it.
                calls.push_back(uint16_t(index));
                next = E::bits(word, 15, 0);
                break;
            case E::JUMP:
                next = E::bits(word, 15, 0);
                break;
            case E::RETURN:
                if (calls.empty()) {
                    // The walk carries on with the following entry, as next is still index + 1.
                    context_.logError("Invalid RETURN() in display list");
                } else {
                    next = uint32_t(calls.back()) + 1;
                    calls.pop_back();
                }
                break;
            case E::STATE_PUSH:
                // A push onto a full stack is dropped, and a pop from an empty one selects handle
                // 0.
                if (stateDepth < InterpreterLimits::StateDepth)
                    states[stateDepth++] = handle;
                break;
            case E::STATE_POP:
                handle = stateDepth > 0 ? states[--stateDepth] : 0;
                break;
            default:
                if (BitmapHandleTable::isBitmapEntry(op) && !table.applyEntry(rules_, handle, word))
                    context_.logError("Invalid bitmap layout format");
                break;
            }
        }
        // Keeps the next read of list inside its bounds, whether the position came from a jump or
        // from running off the end. No error is logged.
        if (next >= uint32_t(InterpreterLimits::ListWords))
            return;
        index = next;
    }
    context_.logError("JUMP loop");
}

} // namespace qb2xxemu
