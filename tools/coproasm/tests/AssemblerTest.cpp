/*
 * Assembles short programs held in strings and compares the words, labels, file lists and
 * diagnostics with values worked out by hand. The source passes through a helper that replaces the
 * disk with a map of file names to contents, and other helpers trim the image to its used part and
 * join the errors into readable text. Literals are also run on a small simulated stack, which
 * checks the value they push as well as their encoding. Each helper call builds its own assembler,
 * so the tests share no state and can run in any order.
 */
#include "Assembler.h"
#include "Encoding.h"

#include <gtest/gtest.h>

#include <map>

using namespace coproasm;

namespace {

AssemblyResult assemble(const std::string& text, int generation = 3,
    const std::map<std::string, std::string>& files = {}, std::vector<std::pair<std::string, int64_t>> defines = {})
{
    AssemblyOptions options;
    options.generation = generation;
    options.defines = std::move(defines);
    // An include of "common.inc" is found under the map key "lib/common.inc" through this folder.
    options.includeDirs = {"lib"};
    // The map is captured by copy, so the reader does not depend on how long the argument lives.
    options.fileReader = [files](const std::string& path, std::string& contents) {
        auto it = files.find(path);
        if (it == files.end())
            return false;
        contents = it->second;
        return true;
    };
    // Expected messages such as "already defined at test.cas:1" contain this name.
    return Assembler(options).assembleText(text, "test.cas");
}

// The words from address 0 up to the last used one.
std::vector<uint16_t> words(const AssemblyResult& r)
{
    // Unused gaps below the last used word are kept, so an index in the result is also an address.
    // With only 0x10 to 0x12 used, end becomes 0x13 and 19 words are returned. An image with
    // nothing used gives an empty vector.
    size_t end = 0;
    for (size_t i = 0; i < r.used.size(); ++i)
        if (r.used[i])
            end = i + 1;
    return std::vector<uint16_t>(r.image.begin(), r.image.begin() + static_cast<long>(end));
}

// Puts each diagnostic on its own line, for failure messages and for searches by the tests.
std::string errors(const AssemblyResult& r)
{
    std::string all;
    for (const Diagnostic& d : r.errors)
        all += d.text() + "\n";
    return all;
}

// Runs a straight-line literal sequence the way the processor would.
uint32_t evaluateLiterals(Encoding e, const std::vector<uint16_t>& code)
{
    // The sequence must be well formed: a join needs two values on the stack and an inversion
    // needs one, and neither is checked before back() is called.
    std::vector<uint32_t> stack;
    for (uint16_t w : code) {
        if (classify(e, w) == InstructionClass::Literal) {
            stack.push_back(literalValue(e, w));
            continue;
        }
        AluFields f = decodeAlu(w);
        if (f.op == 14) {
            uint32_t t = stack.back();
            stack.pop_back();
            uint32_t n = stack.back();
            // The high part is pushed first and the low part is on top. A literal carries 15 bits
            // in the first encoding and 14 in the other, so the literals 1 and 0 join to 0x8000 or
            // to 0x4000.
            stack.back() = e == Encoding::First ? (n << 15) | (t & 0x7FFF) : (n << 14) | (t & 0x3FFF);
        } else if (f.op == 6) {
            // Inverting all 32 bits reaches high values cheaply: the literal 0 becomes 0xFFFFFFFF.
            stack.back() = ~stack.back();
        } else if (!(f.op == 0 && f.store == 0 && f.dmove == 0 && f.rmove == 0 && !f.ret)) {
            // Operation 0 without a store, stack move or return is passed over because it changes
            // nothing. Other instructions fail the test, but the loop goes on.
            ADD_FAILURE() << "unexpected instruction " << std::hex << w;
        }
    }
    // A failed expectation does not stop the function, so the return below still has to handle an
    // empty stack.
    EXPECT_EQ(stack.size(), 1u);
    return stack.empty() ? 0 : stack.back();
}

} // namespace

TEST(Assembler, EncodesEveryInstructionClassInBothEncodings)
{
    struct Case
    {
        int generation;
        const char* source;
        std::vector<uint16_t> expected;
    };
    // Operands are combined with the class bits: for generation 3, "call 0x1234" is 0x4000 |
    // 0x1234 = 0x5234. The expected value is a list because one source word can need several
    // instructions: '@' takes two for generation 3 and one for generation 1.
    const std::vector<Case> cases = {
        // Second and third generation: 000/001 jump, 010/011 call, 10x literal, 110 ALU, 111 jz.
        {3, "jump 0x3FFF", {0x3FFF}},
        {3, "call 0x1234", {0x5234}},
        {3, "0x3FFF", {0xBFFF}},
        {3, "5", {0x8005}},
        {3, "jz 0x0010", {0xE010}},
        {3, "dup", {0xC011}},
        {3, "drop", {0xC103}},
        {3, "+", {0xC203}},
        {3, ">r", {0xC127}},
        {3, "r>", {0xCB1D}},
        {3, "exit", {0xC08C}},
        {3, "@", {0xC070, 0xCC00}},
        {3, "!", {0xC043, 0xC103}},
        {3, "c!", {0xC063, 0xC103}},
        {3, "{ crc [T]->latch }", {0xD070}},
        {3, "{ jpegfeed T->N d+1 }", {0xDF11}},
        {3, "{ op=31 s=3 ret r-2 d-2 }", {0xDFBA}},
        {3, "ring+ reg", {0xD600, 0xDB00}},
        {2, "{ add N->[T].8 r+1 d-1 }", {0xC267}},
        // First generation: bit 15 literal, then 00 jump, 01 jz, 10 call, 11 ALU.
        {1, "0x7FFF", {0xFFFF}},
        {1, "jump 0x1FFF", {0x1FFF}},
        {1, "jz 0x0100", {0x2100}},
        {1, "call 0x0100", {0x4100}},
        {1, "dup", {0x6011}},
        {1, "@", {0x6C00}},
        {1, "{ top R+1 }", {0x6030}},
        {1, "r=", {0x7600}},
    };
    for (const Case& c : cases) {
        AssemblyResult r = assemble(c.source, c.generation);
        // The error text is streamed here so that a case that stops the test shows its cause.
        ASSERT_TRUE(r.ok) << c.source << "\n" << errors(r);
        EXPECT_EQ(words(r), c.expected) << c.source << " (generation " << c.generation << ")";
    }
}

TEST(Assembler, LiteralsOfAnySizeUseTheJoinOperation)
{
    struct Case
    {
        int generation;
        uint32_t value;
        size_t length;
    };
    // With 14 bits per literal, 0x0FFFFFFF needs two literals and a join, while 0x10000000 needs
    // three literals and two joins. Values with many high bits set are shorter when inverted:
    // 0xFFFFC000 is the literal 0x3FFF plus an inversion, and 0xFFFF0000 takes three words for
    // 0xFFFF plus one. For 0x80000000 the inverted form would take six words, so the plain five
    // are expected.
    const std::vector<Case> cases = {
        {3, 0, 1},
        {3, 0x3FFF, 1},
        {3, 0x4000, 3},
        {3, 0x0FFFFFFF, 3},
        {3, 0x10000000, 5},
        {3, 0x12345678, 5},
        {3, 0xFFFFFFFF, 2},
        {3, 0xFFFFC000, 2},
        {3, 0xFFFF0000, 4},
        {3, 0x80000000, 5},
        {1, 0x7FFF, 1},
        {1, 0x8000, 3},
        {1, 0x3FFFFFFF, 3},
        {1, 0x40000000, 5},
        {1, 0xFFFFFFFE, 2},
        {1, 0x309000, 3},
    };
    for (const Case& c : cases) {
        Encoding e = c.generation == 1 ? Encoding::First : Encoding::Second;
        std::vector<uint16_t> seq = Assembler::literalSequence(e, c.value);
        EXPECT_EQ(seq.size(), c.length) << std::hex << c.value;
        EXPECT_EQ(evaluateLiterals(e, seq), c.value) << std::hex << c.value;
        // The same value written as a decimal number in source text must give the same words as
        // the direct call.
        AssemblyResult r = assemble(std::to_string(static_cast<uint64_t>(c.value)), c.generation);
        ASSERT_TRUE(r.ok) << errors(r);
        EXPECT_EQ(words(r), seq);
    }
    // Negative numbers and expressions are literals too.
    AssemblyResult r = assemble("-1 [0x300000 + 4 * 3] 'A'");
    ASSERT_TRUE(r.ok) << errors(r);
    std::vector<uint16_t> w = words(r);
    // The indices follow from the literal sizes: -1 takes two words, 0x30000C takes three and 'A'
    // takes one. The middle value also shows that '*' binds tighter than '+', since 0x300000 + 12
    // is expected.
    EXPECT_EQ(evaluateLiterals(Encoding::Second, {w[0], w[1]}), 0xFFFFFFFFu);
    EXPECT_EQ(evaluateLiterals(Encoding::Second, {w[2], w[3], w[4]}), 0x30000Cu);
    EXPECT_EQ(w[5], 0x8041);
}

TEST(Assembler, ForwardLabelsSettleLiteralSizes)
{
    // A literal holding the byte address of a label placed after it: the
    // address is only known once the literal's own size is.
    AssemblyResult r = assemble(".org 0x1FF0\n [target * 2] drop\n .org 0x3000\ntarget: exit");
    ASSERT_TRUE(r.ok) << errors(r);
    EXPECT_EQ(r.labels.at("target"), 0x3000u);
    // Twice 0x3000 is 0x6000, which does not fit in 14 bits, so the literal fills the three words
    // from 0x1FF0 to 0x1FF2 and drop comes after them.
    std::vector<uint16_t> seq(r.image.begin() + 0x1FF0, r.image.begin() + 0x1FF3);
    EXPECT_EQ(evaluateLiterals(Encoding::Second, seq), 0x6000u);
}

TEST(Assembler, ColonDefinitionsCallsAndReturns)
{
    AssemblyResult r = assemble("jump main\n"
                                ": twice ( x -- 2x ) dup + ;\n" // return joins '+'
                                ": four twice twice ;\n" // the last call becomes a jump
                                ": top-of-r r> ;\n" // r> moves R: a separate return
                                ": maybe if 1 then ;\n" // 'then' marks the next address: separate return
                                "main: 3 four recurse-free: jump recurse-free\n");
    ASSERT_TRUE(r.ok) << errors(r);
    // Addresses are taken from the labels, so the checks below depend on the layout inside each
    // definition and not on where it starts.
    const uint32_t twice = r.labels.at("twice"), four = r.labels.at("four"), main = r.labels.at("main");
    const uint32_t topr = r.labels.at("top-of-r"), maybe = r.labels.at("maybe");
    EXPECT_EQ(r.image[0], 0x0000 | main);
    EXPECT_EQ(r.image[twice], 0xC011); // dup
    // The plain '+' is 0xC203 and a lone exit is 0xC08C. Setting the exit's low bits 0x8C in the
    // '+' word gives 0xC28F, so no further word is needed.
    EXPECT_EQ(r.image[twice + 1], 0xC28F); // + with return and r-1
    EXPECT_EQ(r.image[four], 0x4000 | twice);
    EXPECT_EQ(r.image[four + 1], 0x0000 | twice);
    // The next definition starts right after the final jump, which proves that no separate return
    // was laid behind it.
    EXPECT_EQ(four + 2, topr);
    EXPECT_EQ(r.image[topr], 0xCB1D);
    EXPECT_EQ(r.image[topr + 1], 0xC08C);
    // The jz skips the literal at maybe + 1 and lands on the return at maybe + 2, so that return
    // must be a word of its own.
    EXPECT_EQ(r.image[maybe], 0xE000 | (maybe + 2));
    EXPECT_EQ(r.image[maybe + 1], 0x8001);
    EXPECT_EQ(r.image[maybe + 2], 0xC08C);
    // The literal 3 occupies the word at main, which puts the call one address later.
    EXPECT_EQ(r.image[main + 1], 0x4000 | four);
}

TEST(Assembler, StructuredControlWords)
{
    AssemblyResult r = assemble("if 1 else 2 then\n" // 0 jz 3, 1 lit, 2 jump 4, 3 lit
                                "begin dup while 1- repeat\n" // 4 dup, 5 jz 8, 6 1-, 7 jump 4
                                "begin 1- dup until\n" // 8 1-, 9 dup, 10 jz 8
                                "begin again\n"); // 11 jump 11
    ASSERT_TRUE(r.ok) << errors(r);
    // A forward jz has to pass the jump that closes its own branch. The one from 'if' goes to 3,
    // beyond the jump at 2, and the one from 'while' goes to 8, beyond the jump at 7.
    std::vector<uint16_t> expected
        = {0xE003, 0x8001, 0x0004, 0x8002, 0xC011, 0xE008, 0xCA00, 0x0004, 0xCA00, 0xC011, 0xE008, 0x000B};
    EXPECT_EQ(words(r), expected);
}

TEST(Assembler, ConditionalJumpStaysInItsHalf)
{
    // The literal is at 0x2100 and the jz at 0x2101. Only the low 13 bits of the target are
    // stored, so 0x2100 becomes 0x0100 and the word is 0xE100.
    AssemblyResult ok = assemble(".org 0x2100\n begin 1 until");
    ASSERT_TRUE(ok.ok) << errors(ok);
    EXPECT_EQ(ok.image[0x2101], 0xE100); // the processor adds the half bit

    // The three literals fill 0x1FFE to 0x2000, so the jz falls at 0x2001, in the upper half,
    // while its target is still in the lower one.
    AssemblyResult bad = assemble(".org 0x1FFE\n begin 0 0 0 until");
    ASSERT_FALSE(bad.ok);
    EXPECT_NE(errors(bad).find("half"), std::string::npos) << errors(bad);
}

TEST(Assembler, IncludesMacrosAndConditionalSections)
{
    std::map<std::string, std::string> files = {
        {"lib/common.inc",
            ".macro store-at addr\n  addr !\n.endm\n"
            ".macro twice w\n  w w\n.endm\n"
            ".if GEN == 1\n.equ SCRATCH 0x110000\n.else\n.equ SCRATCH 0x310000\n.endif\n"},
    };
    // The first true branch wins: with FAST defined the literal is 7 even for generation 2, which
    // would otherwise give 8. Generation 3 reaches '.else' and gives 9.
    const char* source = ".include \"common.inc\"\n"
                         ".ifdef FAST\n 7\n.elif GEN == 2\n 8\n.else\n 9\n.endif\n"
                         "5 store-at SCRATCH twice 1+\n";
    AssemblyResult gen3 = assemble(source, 3, files);
    ASSERT_TRUE(gen3.ok) << errors(gen3);
    AssemblyResult gen2 = assemble(source, 2, files);
    AssemblyResult fast = assemble(source, 2, files, {{"FAST", 1}});
    AssemblyResult gen1 = assemble(source, 1, files);
    ASSERT_TRUE(gen2.ok && fast.ok && gen1.ok);
    EXPECT_EQ(gen3.image[0], 0x8009);
    EXPECT_EQ(gen2.image[0], 0x8008);
    EXPECT_EQ(fast.image[0], 0x8007);
    // 5, the scratch address in three words, '!' in two, 1+ twice.
    std::vector<uint16_t> w3 = words(gen3);
    ASSERT_EQ(w3.size(), 1u + 1 + 3 + 2 + 2);
    EXPECT_EQ(evaluateLiterals(Encoding::Second, {w3[2], w3[3], w3[4]}), 0x310000u);
    // The argument of the macro appears twice in its body, so the single 1+ in the source is laid
    // twice.
    EXPECT_EQ(w3[7], 0xD800);
    EXPECT_EQ(w3[8], 0xD800);
    std::vector<uint16_t> w1 = words(gen1);
    // 0x110000 also needs two literals and a join with 15-bit parts, so the address sits at the
    // same indices as for generation 3.
    EXPECT_EQ(evaluateLiterals(Encoding::First, {w1[2], w1[3], w1[4]}), 0x110000u);
    // The list holds the path that was opened, not the name written in the source, and leaves out
    // the main text, which did not come from a file.
    EXPECT_EQ(gen3.filesRead, std::vector<std::string>{"lib/common.inc"});
}

TEST(Assembler, DataWordsOrgAndAssertions)
{
    AssemblyResult r = assemble(".equ BASE 0x10\n.org BASE\nhere:\n.word 0x1234, here, -1\n.assert . == 0x13\n"
                                ".org 0x20\n.assert . < 0x10 \"code past its window\"\n");
    // The result is not checked for success, since one error is intended. The image is still
    // filled, and -1 is stored as its low 16 bits.
    EXPECT_EQ(r.image[0x10], 0x1234);
    EXPECT_EQ(r.image[0x11], 0x10);
    EXPECT_EQ(r.image[0x12], 0xFFFF);
    ASSERT_EQ(r.errors.size(), 1u) << errors(r);
    EXPECT_EQ(r.errors[0].message, "code past its window");
    EXPECT_EQ(r.errors[0].line, 7);
    // Moving the address with .org does not count the skipped words as used.
    EXPECT_EQ(r.usedWords, 3u);
}

TEST(Assembler, ReportsErrorsWithTheirLines)
{
    struct Case
    {
        int generation;
        const char* source;
        int line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {3, "1\nfrobnicate\n", 2, "unknown word 'frobnicate'"},
        {3, ": a ;\n: a ;\n", 2, "'a' is already defined at test.cas:1"},
        {3, ": a if ;\n", 1, "ends inside an unclosed if"},
        {3, "then\n", 1, "'then' without 'if'"},
        {3, "begin repeat\n", 1, "'repeat' without 'while'"},
        {3, ".endif\n", 1, "'.endif' without '.if'"},
        {3, ".if 1\n", 1, "'.if' without '.endif'"},
        {3, ": a\n", 1, "without ';'"},
        {3, ";\n", 1, "';' outside a definition"},
        {1, "{ crc }\n", 1, "'crc' does not exist in the first-generation encoding"},
        {3, "{ R+1 }\n", 1, "'R+1' does not exist in the second/third-generation encoding"},
        {3, "{ add sub }\n", 1, "two operations"},
        {3, "{ add\n", 1, "'{' without '}'"},
        {3, "1 2\n.org 1\n3\n", 3, "address 0x0001 is used twice (also by test.cas:1)"},
        {3, ".org 0x3FFF\n1 2\n", 2, "program memory full"},
        {1, ".org 0x2000\n", 1, "outside program memory"},
        {3, "[1 << 33]\n", 1, "needs more than 32 bits"},
        {3, ".equ K 4\njump K\n", 2, "'K' is a constant, not a word or label"},
        {3, "jump 0x4000\n", 1, "out of reach"},
        {1, "call 0x2000\n", 1, "out of reach"},
        {3, ".macro m a\n a\n.endm\nm\n", 4, "needs 1 argument(s)"},
        {3, ".include \"missing.inc\"\n", 1, "cannot open 'missing.inc'"},
        {3, ".equ dup 1\n", 1, "'dup' is a built-in word"},
        {3, "[UNKNOWN + 1]\n", 1, "unknown name 'UNKNOWN'"},
        {3, ".if later\n.endif\nlater:\n", 1, "unknown name 'later'"},
        {3, "0x\n", 1, "bad number '0x'"},
        {3, "( open comment\n", 1, "'(' comment not closed"},
        {3, ".frob\n", 1, "unknown directive '.frob'"},
        {3, ".error \"stop here\"\n", 1, "stop here"},
        {3, ".macro again-and-again\n again-and-again\n.endm\nagain-and-again\n", 4, "nested too deeply"},
    };
    for (const Case& c : cases) {
        AssemblyResult r = assemble(c.source, c.generation);
        ASSERT_FALSE(r.ok) << c.source;
        ASSERT_FALSE(r.errors.empty());
        // Only the first diagnostic is compared, so errors that follow from it do not affect the
        // case.
        const Diagnostic& d = r.errors.front();
        EXPECT_NE(d.message.find(c.message), std::string::npos) << c.source << " gave: " << errors(r);
        EXPECT_EQ(d.line, c.line) << c.source << " gave: " << errors(r);
    }
}

TEST(Assembler, RecursiveIncludeIsRefused)
{
    // The key has no folder, so the file is found beside the including source and not through
    // "lib".
    std::map<std::string, std::string> files = {{"a.inc", ".include \"a.inc\"\n"}};
    AssemblyResult r = assemble(".include \"a.inc\"\n", 3, files);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(errors(r).find("includes itself"), std::string::npos) << errors(r);
}

TEST(Assembler, CommentsAndStackPictures)
{
    AssemblyResult r = assemble("\\ a whole-line comment\n"
                                ": inc ( x -- x+1 ) 1+ ; \\ trailing comment\n"
                                ".equ LIMIT 3 \\ comment after a directive\n"
                                "LIMIT inc\n");
    ASSERT_TRUE(r.ok) << errors(r);
    // The definition comes first and is one word, 1+ joined with its return. The literal 3
    // follows, and the call to address 0 is 0x4000.
    EXPECT_EQ(words(r), (std::vector<uint16_t>{0xD88C, 0x8003, 0x4000}));
}

TEST(Assembler, StringsPushTheirPackedWordsAndCount)
{
    for (int generation : {1, 3}) {
        const Encoding e = generation == 1 ? Encoding::First : Encoding::Second;
        AssemblyResult r = assemble("\"Bad input!\" \"\"", generation);
        // Bytes are packed low byte first, so "Bad " becomes 0x20646142. The count is pushed after
        // the words and ends on top. The empty string still has its NUL, which gives one zero word
        // and the count 1.
        ASSERT_TRUE(r.ok) << errors(r);
        // "Bad input!" with its NUL is 11 bytes: three words, the last first.
        const std::vector<uint32_t> expected = {0x00002174, 0x75706E69, 0x20646142, 3, 0, 1};
        std::vector<uint16_t> w = words(r);
        std::vector<uint32_t> pushed;
        // Index of the first word not yet compared. Each value takes as many words as its literal
        // needs, which differs between the encodings.
        size_t i = 0;
        for (uint32_t value : expected) {
            std::vector<uint16_t> seq = Assembler::literalSequence(e, value);
            ASSERT_LE(i + seq.size(), w.size());
            EXPECT_EQ(
                std::vector<uint16_t>(w.begin() + static_cast<long>(i), w.begin() + static_cast<long>(i + seq.size())),
                seq)
                << std::hex << value;
            i += seq.size();
        }
        // Words left over would mean that more was pushed than expected.
        EXPECT_EQ(i, w.size());
    }
    // With the NUL, 60 characters take 61 bytes, or 16 words, and are refused. The 59 characters
    // below fill exactly 15 words and are accepted.
    AssemblyResult tooLong = assemble("\"" + std::string(60, 'x') + "\"");
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(assemble("\"" + std::string(59, 'x') + "\"").ok);
}
