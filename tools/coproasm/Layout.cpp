/*
 * Turns the program's item list into the word image, the listing and the label table. Placing
 * walks the items again and again until label addresses and literal sizes stop changing, and
 * emitting then walks the same list once to encode it. The two walks count addresses separately
 * and meet only in the symbol values and item sizes, so an item must fill in the second walk
 * exactly the words it was given in the first. A failed item is reported and its space skipped, so
 * one run can show several errors.
 */
#include "Layout.h"

#include "Encoding.h"
#include "Expression.h"

#include <cstdio>
#include <vector>

namespace coproasm {

namespace {

// Bounds the repeated placing: if the 64th pass still changes something, place() gives up and
// returns false.
const int kMaxLayoutPasses = 64;

// Pads to at least four digits, so 31 becomes 0x001F. The buffer also holds the longest 32-bit
// result, ten characters and the terminator.
std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

} // namespace

Layout::Layout(AssemblyProgram& program)
    : program_(program)
    , encoding_(program.encoding())
{ }

void Layout::placeAndEmit()
{
    // Without settled addresses any encoded jump could point to the wrong word, so nothing is
    // emitted.
    if (!place()) {
        program_.addError("", 0, "layout did not settle");
        return;
    }
    emit();
}

// Placing calls this with final false: errors stay silent and pending names count as 0, since a
// later pass evaluates again. Emitting passes true, and then both cases are reported. On failure
// value is left untouched, so callers set it to 0 first.
bool Layout::evaluate(const Item& item, const std::string& expr, uint32_t here, bool final, int64_t& value)
{
    Expression::Result r = Expression::evaluate(expr, program_.resolver(here, true));
    if (!r.ok) {
        if (final)
            program_.error(item.where, r.error + " in '" + expr + "'");
        return false;
    }
    if (r.pending && final) {
        program_.error(item.where, "'" + expr + "' cannot be resolved");
        return false;
    }
    value = r.value;
    return true;
}

// A literal naming a later label is first sized for the value 0. Once the label has an address the
// literal may need more words, which moves the labels behind it and calls for another pass.
bool Layout::place()
{
    bool stable = false;
    for (int pass = 0; pass < kMaxLayoutPasses && !stable; ++pass) {
        // The first pass never counts as settled, because its literals may have been sized with
        // labels that had no address yet.
        stable = pass > 0;
        uint32_t addr = 0;
        for (Item& item : program_.items()) {
            switch (item.kind) {
            case Item::Org:
                addr = item.orgAddress;
                break;
            case Item::Label: {
                Symbol& s = program_.symbols()[item.label];
                if (!s.placed || s.value != addr) {
                    s.value = addr;
                    s.placed = true;
                    stable = false;
                }
                break;
            }
            case Item::Literal: {
                int64_t v = 0;
                evaluate(item, item.expr, addr, false, v);
                unsigned need
                    = static_cast<unsigned>(Assembler::literalSequence(encoding_, static_cast<uint32_t>(v)).size());
                // Sizes only grow. If a literal could shrink again, it and a label depending on it
                // might swing between two states for ever.
                if (need > item.size) {
                    item.size = need;
                    stable = false;
                }
                break;
            }
            default:
                break;
            }
            // Added for every kind of item, whereas emit() steps over origins, labels and
            // assertions without adding anything. Those items therefore need size 0, or the two
            // walks drift apart.
            addr += item.size;
        }
    }
    return stable;
}

void Layout::emit()
{
    AssemblyResult& result = program_.result();
    const unsigned words = programWords(encoding_);
    result.image.assign(words, 0);
    result.used.assign(words, false);
    // Remembers which item filled each word, for the overlap message. The pointers refer into the
    // item list, so it must not change during this walk.
    std::vector<const Item*> owner(words, nullptr);
    uint32_t addr = 0;
    for (const Item& item : program_.items()) {
        std::vector<uint16_t> out;
        switch (item.kind) {
        case Item::Org:
            addr = item.orgAddress;
            continue;
        case Item::Label:
            continue;
        case Item::Assert: {
            int64_t v = 0;
            // An expression that cannot be evaluated has already been reported by evaluate(), so
            // the assertion's own message is kept for a true result of 0.
            if (evaluate(item, item.expr, addr, true, v) && v == 0)
                program_.error(item.where, item.message);
            continue;
        }
        case Item::Fixed:
            out.push_back(item.word);
            break;
        case Item::Data: {
            int64_t v = 0;
            if (!evaluate(item, item.expr, addr, true, v))
                break;
            // Accepts signed and unsigned 16-bit values, so -1 and 65535 both store 0xFFFF. A
            // value out of range is reported but still takes its word.
            if (v < -32768 || v > 0xFFFF)
                program_.error(item.where, "'.word' value " + item.expr + " needs more than 16 bits");
            out.push_back(static_cast<uint16_t>(v));
            break;
        }
        case Item::Literal: {
            int64_t v = 0;
            if (!evaluate(item, item.expr, addr, true, v))
                break;
            if (v < -2147483648LL || v > 0xFFFFFFFFLL) {
                program_.error(item.where, "literal " + item.expr + " needs more than 32 bits");
                break;
            }
            out = Assembler::literalSequence(encoding_, static_cast<uint32_t>(v));
            // An earlier pass may have reserved more words than the final value needs. Filling up
            // with no-ops keeps the following labels right: 3 words reserved and 1 needed gives
            // two of them.
            uint16_t nop = encodeAlu(encoding_, AluFields());
            while (out.size() < item.size)
                out.push_back(nop);
            break;
        }
        case Item::Branch: {
            int64_t target = 0;
            if (!branchTarget(item, addr, target))
                break;
            // Tested while still signed and 64 bits wide, because the cast below would turn a
            // negative target into a large address.
            if (target < 0 || target >= branchLimit(encoding_)) {
                program_.error(item.where, "target of '" + item.source + "' out of reach");
                break;
            }
            uint32_t t = static_cast<uint32_t>(target);
            if (item.branch == InstructionClass::JumpIfZero) {
                if (!canReachConditional(encoding_, addr, t)) {
                    program_.error(item.where,
                        "conditional jump at " + hex(addr) + " cannot reach " + hex(t)
                            + " (it stays within its 8,192-word half)");
                    break;
                }
                out.push_back(encodeJumpIfZero(encoding_, t));
            } else if (item.branch == InstructionClass::Call) {
                out.push_back(encodeCall(encoding_, t));
            } else {
                out.push_back(encodeJump(encoding_, t));
            }
            break;
        }
        }
        // Nothing was encoded because of an error. Skipping the reserved space keeps later items
        // at the addresses their labels have.
        if (out.empty()) {
            addr += item.size;
            continue;
        }
        ListingLine listing;
        listing.address = addr;
        listing.words = out;
        listing.file = item.where.file;
        listing.line = item.where.line;
        listing.source = item.source;
        for (uint16_t w : out) {
            if (addr >= words) {
                program_.error(item.where,
                    "program memory full: address " + hex(addr) + " beyond the last word " + hex(words - 1));
                break;
            }
            // An overlap, for instance after '.org' went back, is reported, and the later item
            // then overwrites the word and becomes its owner.
            if (result.used[addr]) {
                const Item* o = owner[addr];
                program_.error(item.where,
                    "address " + hex(addr) + " is used twice (also by " + o->where.file + ":"
                        + std::to_string(o->where.line) + ")");
            }
            result.image[addr] = w;
            result.used[addr] = true;
            owner[addr] = &item;
            ++addr;
        }
        result.listing.push_back(listing);
    }
    // Counts occupied addresses, not emitted words, so a word written twice counts once.
    for (bool u : result.used)
        result.usedWords += u ? 1 : 0;
    // Constants and names starting with kInternalPrefix stay out of the label table.
    for (const auto& s : program_.symbols())
        if ((s.second.kind == Symbol::Label || s.second.kind == Symbol::Word) && !s.first.empty()
            && s.first[0] != kInternalPrefix)
            result.labels[s.first] = static_cast<uint32_t>(s.second.value);
}

// An expression target goes through evaluate(), while a plain name is looked up directly and must
// not be a constant.
bool Layout::branchTarget(const Item& item, uint32_t addr, int64_t& target)
{
    if (item.targetIsExpr)
        return evaluate(item, item.target, addr, true, target);
    auto it = program_.symbols().find(item.target);
    if (it == program_.symbols().end()) {
        program_.error(item.where, "unknown word '" + item.target + "'");
        return false;
    }
    if (it->second.kind == Symbol::Constant) {
        program_.error(item.where, "'" + item.target + "' is a constant, not a word or label");
        return false;
    }
    target = it->second.value;
    return true;
}

} // namespace coproasm
