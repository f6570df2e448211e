// Random and mutated headers never crash the parser, and whatever it reads
// keeps its promises: false exactly when an error was logged, every message
// inside the file's lines, and the catalogue untouched by a rejected file.
//
// HEADERSCAN_FUZZ_ITERATIONS (rounds of each test) and HEADERSCAN_FUZZ_SEED
// run it longer or with another seed.
#include "ParserFixture.h"

#include "FuzzKnobs.h"

#include <QDir>
#include <QFile>

#include <random>

namespace {

const QString kFrameworkDir = QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR);

// Pieces that make mutations likely to reach deep into the parser.
const char* const kPieces[] = {
    "KRO_TYPE(",
    "KRO_ENUM(",
    "KRO_IDENTIFIER(",
    "KRO_END()",
    "KRO_FUNCTION(",
    "KRO_METHOD(",
    "KRO_UPDATE(",
    "KRO_RENDER(",
    "KRO_LOGIC(",
    "KRO_ACTOR(",
    "KRO_WIDGET(",
    "KRO_PAGE(",
    "KRO_APPLICATION(",
    "KRO_PARAMETER(",
    "KRO_INPUT(",
    "KRO_VARIABLE(",
    "KRO_WRITER(",
    "KRO_OUTPUT(",
    "KRO_SLOT(",
    "KRO_SIGNAL(",
    "KRO_CATEGORY(",
    "(",
    ")",
    ",",
    "=",
    "\"",
    "\\",
    "\\\"",
    "//",
    "/*",
    "*/",
    "#",
    "#define ",
    "enum ",
    "\n",
    "\r\n",
    " ",
    "\t",
    "_",
    "3",
    "x",
    "Default",
    "Type",
    "Private",
    "ReadOnly",
    "\xC3\xA9",
    "\xFF",
    "\\x",
    "\\xe9",
    "Width = 10",
    "Layout",
    "Page",
    "Native = int",
    "Edit = fixed16",
};

class ParserFuzzTest : public ParserFixture
{
protected:
    // A failed ASSERT leaves this function but not the test that called it, so callers have to
    // look at HasFatalFailure() after each call.
    void check(QByteArray const& bytes)
    {
        QString const file = dir.filePath("Fuzz.h");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // `out` lives until the end of the function, so it is closed by hand to get the buffered
        // bytes onto disk before the parser opens the file.
        out.close();

        // Every round writes the same file name, so this is the group left by the last accepted
        // round. It has to be taken before the parser runs.
        auto const before = library->list(file);
        messages.clear();
        bool const ok = parser->parseFile(file);

        // Message lines count from zero. "a\nb" has one line break, giving 2 lines and allowing 0
        // and 1; an empty file gives 1 and allows 0 alone.
        int const lines = bytes.count('\n') + 1;
        bool anyError = false;
        for (ParserMessage const& m : messages) {
            anyError = anyError || m.type == ErrorTypeError;
            ASSERT_GE(m.line, 0);
            ASSERT_LT(m.line, lines);
            ASSERT_GE(m.column, 0);
        }
        // Checks both directions: a file with nothing but warnings must be accepted, and a refusal
        // must come with an error.
        ASSERT_EQ(ok, !anyError) << bytes.toStdString();
        if (!ok) {
            ASSERT_EQ(library->list(file), before);
        }
    }

    // GoogleTest makes a new fixture object for each test, so each one starts from the seed again
    // and its input does not depend on which tests ran before.
    std::mt19937 random{fuzzknobs::seed("HEADERSCAN", 20261217)};
    int const rounds = fuzzknobs::iterations("HEADERSCAN", 1500);
};

TEST_F(ParserFuzzTest, RandomHeaders)
{
    // Both bounds of the distribution are inclusive. A count of 0 gives an empty file, and the
    // piece index below has to stop at the array size minus 1.
    std::uniform_int_distribution<int> pieceCount(0, 60);
    std::uniform_int_distribution<size_t> piece(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes;
        int const count = pieceCount(random);
        for (int i = 0; i < count; ++i) {
            // About one step in eight adds a raw byte, including NUL and bytes that are not valid
            // UTF-8.
            if (random() % 8 == 0)
                bytes.append(static_cast<char>(byte(random)));
            else
                bytes.append(kPieces[piece(random)]);
        }
        check(bytes);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ParserFuzzTest, MutatedFrameworkHeaders)
{
    QList<QByteArray> seeds;
    for (QString const& name : QDir(kFrameworkDir).entryList({"*.h"}, QDir::Files, QDir::Name)) {
        QFile file(QDir(kFrameworkDir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        seeds.append(file.readAll());
    }
    // This seed brings logic, input, slot and enumeration annotations into the pool whatever the
    // folder holds. It also keeps the pool from being empty, which the modulo below depends on.
    seeds.append("KRO_LOGIC(L, DisplayName = \"a, b\")\n\tKRO_INPUT(x, Type = int, Default = 5)\n"
                 "KRO_VARIABLE(v, Private)\nKRO_SLOT(Go)\nKRO_END()\n"
                 "KRO_ENUM(E, Flags)\nenum e { A = 1, B, };\n#define C 4\nKRO_END()\n");
    std::uniform_int_distribution<size_t> piece(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes = seeds.at(static_cast<int>(random() % seeds.size()));
        int const edits = 1 + static_cast<int>(random() % 8);
        // An edit can remove everything, and the position is taken modulo the size, so the loop
        // stops at an empty array before it would divide by zero.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            int const at = static_cast<int>(random() % static_cast<unsigned>(bytes.size()));
            switch (random() % 4) {
            case 0:
                // A length reaching past the end is cut: removing 16 bytes at position 8 of 10
                // leaves 8.
                bytes.remove(at, 1 + static_cast<int>(random() % 16));
                break;
            case 1:
                bytes.insert(at, kPieces[piece(random)]);
                break;
            case 2:
                bytes[at] = static_cast<char>(random() % 256);
                break;
            default:
                // Copies up to 40 bytes from a random place to another, which can repeat or nest
                // whole annotations.
                bytes.insert(at, bytes.mid(static_cast<int>(random() % static_cast<unsigned>(bytes.size())), 40));
                break;
            }
        }
        check(bytes);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
