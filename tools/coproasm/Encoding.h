#pragma once
// The coprocessor's two instruction encodings: the first generation's and the
// one shared by the second and third generations. Shared by the assembler and
// the disassembler.

#include <cstdint>
#include <string>
#include <vector>

namespace coproasm {

enum class Encoding {
    First, // VX100: 15-bit literals, 13-bit targets, 8,192 words
    Second // VX110/VX111 and QB215: 14-bit literals, 14-bit targets, 16,384 words
};

// Generation 1, 2 or 3 to its encoding; anything else gives false.
bool encodingForGeneration(int generation, Encoding& encoding);

unsigned programWords(Encoding encoding);
unsigned literalBits(Encoding encoding);
uint32_t literalLimit(Encoding encoding); // first value a single literal cannot push
uint32_t branchLimit(Encoding encoding); // first target a jump or call cannot reach

enum class InstructionClass {
    Literal,
    Jump,
    Call,
    JumpIfZero,
    Alu
};

// Stack moves as the two-bit fields hold them: 00 0, 01 +1, 10 -2, 11 -1.
enum StackMove : unsigned {
    MoveNone = 0,
    MovePush = 1,
    MoveDrop2 = 2,
    MoveDrop = 3
};
int stackMoveDelta(unsigned field);

// Store field values of the second encoding (the first reuses 1, 2, 4, 5, 6;
// its 3 increments R, its 7 does nothing).
enum StoreField : unsigned {
    StoreNone = 0,
    StoreTToN = 1,
    StoreTToR = 2,
    StoreRIncrement = 3, // first encoding only
    StoreWrite32 = 4,
    StoreWrite16 = 5,
    StoreWrite8 = 6,
    StoreRead32 = 7 // second encoding only: the read latch
};

struct AluFields
{
    unsigned op = 0; // 0..31
    bool ret = false; // bit 7
    unsigned store = 0; // bits 6:4
    unsigned rmove = 0; // bits 3:2
    unsigned dmove = 0; // bits 1:0
    bool operator==(const AluFields& o) const
    {
        return op == o.op && ret == o.ret && store == o.store && rmove == o.rmove && dmove == o.dmove;
    }
};

InstructionClass classify(Encoding encoding, uint16_t word);

uint16_t encodeLiteral(Encoding encoding, uint32_t value); // value below literalLimit
uint16_t encodeJump(Encoding encoding, uint32_t target);
uint16_t encodeCall(Encoding encoding, uint32_t target);
// The second encoding keeps the target within the 8,192-word half of the
// instruction's own address; canReachConditional says whether it can.
uint16_t encodeJumpIfZero(Encoding encoding, uint32_t target);
bool canReachConditional(Encoding encoding, uint32_t address, uint32_t target);
uint16_t encodeAlu(Encoding encoding, const AluFields& fields);

uint32_t literalValue(Encoding encoding, uint16_t word);
uint32_t branchTarget(Encoding encoding, uint16_t word, uint32_t address);
AluFields decodeAlu(uint16_t word);

// ALU operation and store field names; an empty string where the encoding
// gives the number no name of its own.
std::string aluOpName(Encoding encoding, unsigned op);
int aluOpByName(Encoding encoding, const std::string& name); // -1 if unknown
bool aluOpNameInOtherEncoding(Encoding encoding, const std::string& name);
std::string storeName(Encoding encoding, unsigned store);
int storeByName(Encoding encoding, const std::string& name);
bool storeNameInOtherEncoding(Encoding encoding, const std::string& name);

// The ALU field list as the assembler reads it between braces, e.g.
// "{ add d-1 }"; every encodable combination has such a form.
std::string aluBraceForm(Encoding encoding, const AluFields& fields);

// Built-in words of the stack language that stand for a fixed instruction
// sequence, per encoding.
struct BuiltinWord
{
    const char* name;
    std::vector<AluFields> code;
};
const std::vector<BuiltinWord>& builtinWords(Encoding encoding);
const BuiltinWord* findBuiltin(Encoding encoding, const std::string& name);
// The built-in word that is exactly this one instruction, or null.
const BuiltinWord* builtinForInstruction(Encoding encoding, const AluFields& fields);

} // namespace coproasm
