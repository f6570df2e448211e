/*
 * Packs and unpacks 16-bit instruction words for both encodings and maps their fields to names.
 * The name tables are indexed by field number, so one table serves decoding by position and
 * assembling by search. Built-in words are lists of AluFields, the same form that encodeAlu packs
 * and decodeAlu returns, which lets one list turn names into code and code back into names. Apart
 * from those lists, built on first use, nothing is kept between calls.
 */
#include "Encoding.h"

#include <array>

namespace coproasm {

namespace {

// The position is the operation number and must agree with enum Op below: "add" is entry 2, "sub"
// entry 23. Moving an entry changes the code that is assembled.
const std::array<const char*, 32> kSecondOps = {"top", "second", "add", "and", "or", "xor", "not", "equal", "less",
    "shr", "dec", "rtop", "latch", "mul", "join", "less.u", "crc", "shl", "read8", "read16", "mulhigh", "mulfixed",
    "ringadv", "sub", "inc", "read16s", "clamp8", "regaddr", "add2", "double", "add4", "jpegfeed"};

// Differs from the second encoding at numbers 12, 16, 22 and 31; the last has no name here.
const std::array<const char*, 32> kFirstOps = {"top", "second", "add", "and", "or", "xor", "not", "equal", "less",
    "shr", "dec", "rtop", "read32", "mul", "join", "less.u", "shl.alt", "shl", "read8", "read16", "mulhigh", "mulfixed",
    "equal.r", "sub", "inc", "read16s", "clamp8", "regaddr", "add2", "double", "add4", ""};

// Entry 3 has no name in this encoding and aluBraceForm prints it as "s=3"; in the first encoding
// the same goes for entry 7.
const std::array<const char*, 8> kSecondStores
    = {"", "T->N", "T->R", "", "N->[T]", "N->[T].16", "N->[T].8", "[T]->latch"};
const std::array<const char*, 8> kFirstStores = {"", "T->N", "T->R", "R+1", "N->[T]", "N->[T].16", "N->[T].8", ""};

const std::array<const char*, 32>& ops(Encoding e)
{
    return e == Encoding::First ? kFirstOps : kSecondOps;
}
const std::array<const char*, 8>& stores(Encoding e)
{
    return e == Encoding::First ? kFirstStores : kSecondStores;
}
Encoding other(Encoding e)
{
    return e == Encoding::First ? Encoding::Second : Encoding::First;
}

// The index of a name in a table of names; -1 when it is not there (an
// empty name is never found, as the tables name unused slots "").
template <size_t N>
int indexOf(const std::array<const char*, N>& table, const std::string& name)
{
    if (name.empty())
        return -1;
    for (unsigned i = 0; i < N; ++i)
        if (name == table[i])
            return static_cast<int>(i);
    return -1;
}

// Named after the second encoding. In the first, Latch and RingAdvance still give the right
// numbers, 12 and 22, but those operations are called read32 and equal.r there.
enum Op : unsigned {
    Top = 0,
    Second = 1,
    Add = 2,
    And = 3,
    Or = 4,
    Xor = 5,
    Not = 6,
    Equal = 7,
    Less = 8,
    Shr = 9,
    Dec = 10,
    RTop = 11,
    Latch = 12,
    Mul = 13,
    Join = 14,
    LessU = 15,
    Crc = 16,
    Shl = 17,
    Read8 = 18,
    Read16 = 19,
    MulHigh = 20,
    MulFixed = 21,
    RingAdvance = 22,
    Sub = 23,
    Inc = 24,
    Read16s = 25,
    Clamp8 = 26,
    RegAddr = 27,
    Add2 = 28,
    Double = 29,
    Add4 = 30,
    JpegFeed = 31
};

// Takes the return stack move before the data stack move. The defaults leave both stacks where
// they are, store nothing and do not return, so A(Not) changes just the top.
AluFields A(
    unsigned op, unsigned store = StoreNone, unsigned rmove = MoveNone, unsigned dmove = MoveNone, bool ret = false)
{
    AluFields f;
    f.op = op;
    f.store = store;
    f.rmove = rmove;
    f.dmove = dmove;
    f.ret = ret;
    return f;
}

// Words whose fields mean the same in both encodings. None uses operation 12, 16, 22 or 31, or
// store 3 or 7, where the encodings differ; a word that needs one of those belongs in makeWords.
// The memory stores take two instructions: the first writes N at the address in T and drops one
// cell with T unchanged, the second moves N into T and drops another, so address and value are
// both gone.
std::vector<BuiltinWord> commonWords()
{
    return {
        {"dup", {A(Top, StoreTToN, MoveNone, MovePush)}},
        {"drop", {A(Second, StoreNone, MoveNone, MoveDrop)}},
        {"swap", {A(Second, StoreTToN)}},
        {"over", {A(Second, StoreTToN, MoveNone, MovePush)}},
        {"nip", {A(Top, StoreNone, MoveNone, MoveDrop)}},
        {"+", {A(Add, StoreNone, MoveNone, MoveDrop)}},
        {"-", {A(Sub, StoreNone, MoveNone, MoveDrop)}},
        {"and", {A(And, StoreNone, MoveNone, MoveDrop)}},
        {"or", {A(Or, StoreNone, MoveNone, MoveDrop)}},
        {"xor", {A(Xor, StoreNone, MoveNone, MoveDrop)}},
        {"invert", {A(Not)}},
        {"=", {A(Equal, StoreNone, MoveNone, MoveDrop)}},
        {"<", {A(Less, StoreNone, MoveNone, MoveDrop)}},
        {"u<", {A(LessU, StoreNone, MoveNone, MoveDrop)}},
        {"rshift", {A(Shr, StoreNone, MoveNone, MoveDrop)}},
        {"lshift", {A(Shl, StoreNone, MoveNone, MoveDrop)}},
        {"*", {A(Mul, StoreNone, MoveNone, MoveDrop)}},
        {"*high", {A(MulHigh, StoreNone, MoveNone, MoveDrop)}},
        {"*fixed", {A(MulFixed, StoreNone, MoveNone, MoveDrop)}},
        {"1-", {A(Dec)}},
        {"1+", {A(Inc)}},
        {"2+", {A(Add2)}},
        {"4+", {A(Add4)}},
        {"2*", {A(Double)}},
        {"join", {A(Join, StoreNone, MoveNone, MoveDrop)}},
        {"clamp8", {A(Clamp8, StoreNone, MoveNone, MoveDrop)}},
        {"reg", {A(RegAddr)}},
        {">r", {A(Second, StoreTToR, MovePush, MoveDrop)}},
        {"r>", {A(RTop, StoreTToN, MoveDrop, MovePush)}},
        {"r@", {A(RTop, StoreTToN, MoveNone, MovePush)}},
        {"rdrop", {A(Top, StoreNone, MoveDrop)}},
        {"exit", {A(Top, StoreNone, MoveDrop, MoveNone, true)}},
        {"c@", {A(Read8)}},
        {"w@", {A(Read16)}},
        {"w@s", {A(Read16s)}},
        {"!", {A(Top, StoreWrite32, MoveNone, MoveDrop), A(Second, StoreNone, MoveNone, MoveDrop)}},
        {"w!", {A(Top, StoreWrite16, MoveNone, MoveDrop), A(Second, StoreNone, MoveNone, MoveDrop)}},
        {"c!", {A(Top, StoreWrite8, MoveNone, MoveDrop), A(Second, StoreNone, MoveNone, MoveDrop)}},
        {"nop", {A(Top)}},
    };
}

std::vector<BuiltinWord> makeWords(Encoding e)
{
    std::vector<BuiltinWord> words = commonWords();
    if (e == Encoding::Second) {
        // Reading takes two steps here: the store field fetches from the address in T into the
        // latch, then the second instruction replaces T with the latch.
        words.push_back({"@", {A(Top, StoreRead32), A(Latch)}});
        words.push_back({">latch", {A(Second, StoreRead32, MoveNone, MoveDrop)}});
        words.push_back({"latch", {A(Latch, StoreTToN, MoveNone, MovePush)}});
        words.push_back({"crc-step", {A(Crc, StoreRead32)}});
        words.push_back({"jpeg-feed", {A(JpegFeed, StoreTToN, MoveNone, MovePush)}});
        words.push_back({"ring+", {A(RingAdvance)}});
    } else {
        words.push_back({"@", {A(Latch)}}); // op 12 reads 32 bits at T AND NOT 3
        words.push_back({"r=", {A(RingAdvance)}}); // op 22: T = (T = R) ? 1 : 0
    }
    return words;
}

} // namespace

// On false the output argument is left as it was, so test the result before using it.
bool encodingForGeneration(int generation, Encoding& encoding)
{
    if (generation == 1) {
        encoding = Encoding::First;
        return true;
    }
    if (generation == 2 || generation == 3) {
        encoding = Encoding::Second;
        return true;
    }
    return false;
}

// Equal to branchLimit in both encodings, so a jump or call can reach each word of program memory.
unsigned programWords(Encoding e)
{
    return e == Encoding::First ? 8192 : 16384;
}
unsigned literalBits(Encoding e)
{
    return e == Encoding::First ? 15 : 14;
}
// A power of two (0x8000 or 0x4000), so that one less is the mask encodeLiteral and literalValue
// use.
uint32_t literalLimit(Encoding e)
{
    return 1u << literalBits(e);
}
uint32_t branchLimit(Encoding e)
{
    return e == Encoding::First ? 0x2000 : 0x4000;
}

// The field is a two-bit two's complement number: 2 stands for -2 and 3 for -1.
int stackMoveDelta(unsigned field)
{
    static const int deltas[4] = {0, 1, -2, -1};
    return deltas[field & 3];
}

InstructionClass classify(Encoding e, uint16_t w)
{
    if (e == Encoding::First) {
        // Bit 15 alone marks a literal, which leaves 15 bits for the value; the other classes are
        // told apart by bits 14 and 13.
        if (w & 0x8000)
            return InstructionClass::Literal;
        switch ((w >> 13) & 3) {
        case 0:
            return InstructionClass::Jump;
        case 1:
            return InstructionClass::JumpIfZero;
        case 2:
            return InstructionClass::Call;
        default:
            return InstructionClass::Alu;
        }
    }
    // The top three bits decide. Jump, call and literal own two codes each, because bit 13 belongs
    // to their 14-bit operand. The conditional jump has just code 7, so its target field is one
    // bit shorter. For example 0x6010 has code 3 and is a call to 0x2010.
    switch (w >> 13) {
    case 0:
    case 1:
        return InstructionClass::Jump;
    case 2:
    case 3:
        return InstructionClass::Call;
    case 4:
    case 5:
        return InstructionClass::Literal;
    case 6:
        return InstructionClass::Alu;
    default:
        return InstructionClass::JumpIfZero;
    }
}

// Higher bits are dropped without notice: 0x4001 in the second encoding would become a literal 1,
// so the range must be checked beforehand.
uint16_t encodeLiteral(Encoding e, uint32_t value)
{
    return static_cast<uint16_t>(0x8000 | (value & (literalLimit(e) - 1)));
}

// The jump class is all zero bits in both encodings, so the word is the target itself.
uint16_t encodeJump(Encoding e, uint32_t target)
{
    return static_cast<uint16_t>(target & (branchLimit(e) - 1));
}

uint16_t encodeCall(Encoding e, uint32_t target)
{
    return static_cast<uint16_t>(0x4000 | (target & (branchLimit(e) - 1)));
}

// In the second encoding bit 13 of the target is lost here and comes back from the instruction's
// address in branchTarget. Ask canReachConditional first.
uint16_t encodeJumpIfZero(Encoding e, uint32_t target)
{
    if (e == Encoding::First)
        return static_cast<uint16_t>(0x2000 | (target & 0x1FFF));
    return static_cast<uint16_t>(0xE000 | (target & 0x1FFF));
}

bool canReachConditional(Encoding e, uint32_t address, uint32_t target)
{
    if (e == Encoding::First)
        return target < 0x2000;
    // Bit 13 must agree on both sides. From 0x1FFF a target of 0x2000 is out of reach although it
    // is the next word, while 0x0000 is fine.
    return target < 0x4000 && (target & 0x2000) == (address & 0x2000);
}

// Each field is masked, so an oversized value cannot spill into its neighbour. The word "+" has
// operation 2 and data move 3, which gives 0x6203 in the first encoding and 0xC203 in the second.
uint16_t encodeAlu(Encoding e, const AluFields& f)
{
    uint16_t base = e == Encoding::First ? 0x6000 : 0xC000;
    return static_cast<uint16_t>(
        base | ((f.op & 31) << 8) | (f.ret ? 0x80 : 0) | ((f.store & 7) << 4) | ((f.rmove & 3) << 2) | (f.dmove & 3));
}

uint32_t literalValue(Encoding e, uint16_t w)
{
    return w & (literalLimit(e) - 1);
}

// In the second encoding 0xE010 at address 0x2005 leads to 0x2010, and at 0x0005 to 0x0010. Words
// that do not branch give 0, which is also a valid target, so classify the word first.
uint32_t branchTarget(Encoding e, uint16_t w, uint32_t address)
{
    switch (classify(e, w)) {
    case InstructionClass::JumpIfZero:
        if (e == Encoding::First)
            return w & 0x1FFF;
        return (w & 0x1FFF) | (address & 0x2000);
    case InstructionClass::Jump:
    case InstructionClass::Call:
        return w & (branchLimit(e) - 1);
    default:
        return 0;
    }
}

// Needs no encoding because the lower 13 bits are laid out alike in both. The class bits are
// ignored, so the caller must already know that this is an ALU word.
AluFields decodeAlu(uint16_t w)
{
    AluFields f;
    f.op = (w >> 8) & 31;
    f.ret = (w & 0x80) != 0;
    f.store = (w >> 4) & 7;
    f.rmove = (w >> 2) & 3;
    f.dmove = w & 3;
    return f;
}

std::string aluOpName(Encoding e, unsigned op)
{
    return ops(e)[op & 31];
}

int aluOpByName(Encoding e, const std::string& name)
{
    return indexOf(ops(e), name);
}

// Also true for names both encodings share, such as "add", so it tells something new only after
// aluOpByName has failed.
bool aluOpNameInOtherEncoding(Encoding e, const std::string& name)
{
    return aluOpByName(other(e), name) >= 0;
}

std::string storeName(Encoding e, unsigned store)
{
    return stores(e)[store & 7];
}

int storeByName(Encoding e, const std::string& name)
{
    return indexOf(stores(e), name);
}

bool storeNameInOtherEncoding(Encoding e, const std::string& name)
{
    return storeByName(other(e), name) >= 0;
}

// Numbers without a name are written as "op=" or "s=", so no field value is lost; a zero store or
// move is left out. The word "+" becomes "{ add d-1 }".
std::string aluBraceForm(Encoding e, const AluFields& f)
{
    std::string text = "{ ";
    std::string op = aluOpName(e, f.op);
    text += op.empty() ? "op=" + std::to_string(f.op) : op;
    if (f.store != StoreNone) {
        std::string s = storeName(e, f.store);
        text += " " + (s.empty() ? "s=" + std::to_string(f.store) : s);
    }
    if (f.ret)
        text += " ret";
    static const char* moves[4] = {"", "+1", "-2", "-1"};
    if (f.rmove)
        text += std::string(" r") + moves[f.rmove];
    if (f.dmove)
        text += std::string(" d") + moves[f.dmove];
    return text + " }";
}

// The lists are built once and never changed, so the pointers that findBuiltin and
// builtinForInstruction return stay valid.
const std::vector<BuiltinWord>& builtinWords(Encoding e)
{
    static const std::vector<BuiltinWord> first = makeWords(Encoding::First);
    static const std::vector<BuiltinWord> second = makeWords(Encoding::Second);
    return e == Encoding::First ? first : second;
}

const BuiltinWord* findBuiltin(Encoding e, const std::string& name)
{
    for (const BuiltinWord& w : builtinWords(e))
        if (name == w.name)
            return &w;
    return nullptr;
}

// Words of two instructions, such as "!", are passed over, as one instruction cannot stand for
// them. If two words had equal fields, the earlier in the list would win.
const BuiltinWord* builtinForInstruction(Encoding e, const AluFields& f)
{
    for (const BuiltinWord& w : builtinWords(e))
        if (w.code.size() == 1 && w.code[0] == f)
            return &w;
    return nullptr;
}

} // namespace coproasm
