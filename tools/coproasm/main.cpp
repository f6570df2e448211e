// coproasm: assembles coprocessor programs, or disassembles images.

#include "Assembler.h"
#include "Disassembler.h"
#include "ImageWriter.h"
#include "SourceStack.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace coproasm;

namespace {

// The default array name in this text is not taken from the code: it repeats the initial value of
// symbol in main(), so both must be changed together.
void usage()
{
    std::fprintf(stderr,
        "usage: coproasm [options] SOURCE\n"
        "       coproasm --disassemble [-g N] [--origin ADDRESS] [--source] IMAGE\n"
        "  -g, --generation N   chip generation 1, 2 or 3 (default 3)\n"
        "  -I DIR               folder searched by .include\n"
        "  -D NAME[=VALUE]      constant (default value 1)\n"
        "  -o FILE              image as little-endian 16-bit words\n"
        "  --c-source FILE      image as a C array\n"
        "  --c-header FILE      declarations of that array\n"
        "  --symbol NAME        name of the array (default coprocessor_program)\n"
        "  --listing FILE       addresses, words, instructions and labels\n"
        "  --depfile FILE       make-style dependencies of the first output\n"
        "  --stats              print the number of words used\n");
}

// Base 0 lets strtoll choose the radix from the prefix: "0x10" gives 16, "010" gives 8 and "10"
// gives 10. The whole text must be used up, so "12x" fails with end left on the 'x'. On that
// failure value already holds 12, so callers may use it only after a true result.
bool parseInt(const std::string& text, long long& value)
{
    // strtoll would leave end on the terminating zero here, and an empty text would pass as the
    // number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return end && *end == 0;
}

// The result is the exit status for main(): 2 for a bad generation, 1 for an unreadable file, 0
// once the text is on standard output.
int disassemble(int generation, long long origin, bool asSource, const std::string& path)
{
    Encoding encoding;
    if (!encodingForGeneration(generation, encoding)) {
        std::fprintf(stderr, "coproasm: generation must be 1, 2 or 3\n");
        return 2;
    }
    std::string bytes;
    if (!SourceStack::readFromDisk(path, bytes)) {
        std::fprintf(stderr, "coproasm: cannot read '%s'\n", path.c_str());
        return 1;
    }
    std::vector<uint16_t> words;
    // Words are stored low byte first, so the bytes 34 12 (hex) become 0x1234. The casts to
    // unsigned char keep a byte of 0x80 or more from being sign-extended over the other half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    Disassembler dis(encoding);
    // main() has already limited the origin to 0 to 0xFFFF, so the cast to 32 bits loses nothing.
    std::string text = asSource ? dis.source(words, static_cast<uint32_t>(origin))
                                : dis.listing(words, static_cast<uint32_t>(origin));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

} // namespace

// Exit status is 2 for a bad command line, 1 when reading, assembling or writing fails, and 0
// otherwise. All arguments are parsed before any file is opened, so options may also follow the
// source name.
int main(int argc, char** argv)
{
    AssemblyOptions options;
    std::string source, binaryOut, cSourceOut, cHeaderOut, listingOut, depfileOut;
    std::string symbol = "coprocessor_program";
    bool stats = false, disasm = false, asSource = false;
    long long origin = 0;

    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advancing i here makes the loop skip the value it has taken. The reference a was bound
        // before that, so the message still names the option. A value may itself begin with '-'.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "coproasm: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            out = args[++i];
        };
        std::string v;
        if (a == "-g" || a == "--generation") {
            value(v);
            long long g = 0;
            if (!parseInt(v, g)) {
                std::fprintf(stderr, "coproasm: bad generation '%s'\n", v.c_str());
                return 2;
            }
            options.generation = static_cast<int>(g);
        } else if (a == "-I") {
            value(v);
            options.includeDirs.push_back(v);
        } else if (a.compare(0, 2, "-I") == 0) {
            // The bare "-I" was taken by the branch above, so at least one character follows the
            // prefix here.
            options.includeDirs.push_back(a.substr(2));
        } else if (a == "-D" || a.compare(0, 2, "-D") == 0) {
            if (a == "-D")
                value(v);
            else
                v = a.substr(2);
            // "-D N=0x20" defines N as 32 and "-D N" defines it as 1. "-D N=" is refused, because
            // parseInt() rejects empty text.
            size_t eq = v.find('=');
            long long n = 1;
            if (eq != std::string::npos && !parseInt(v.substr(eq + 1), n)) {
                std::fprintf(stderr, "coproasm: bad value in -D %s\n", v.c_str());
                return 2;
            }
            // Without '=', eq is npos and substr() keeps the whole text as the name.
            options.defines.push_back({v.substr(0, eq), n});
        } else if (a == "-o") {
            value(binaryOut);
        } else if (a == "--c-source") {
            value(cSourceOut);
        } else if (a == "--c-header") {
            value(cHeaderOut);
        } else if (a == "--symbol") {
            value(symbol);
        } else if (a == "--listing") {
            value(listingOut);
        } else if (a == "--depfile") {
            value(depfileOut);
        } else if (a == "--stats") {
            stats = true;
        } else if (a == "--disassemble") {
            disasm = true;
        } else if (a == "--source") {
            asSource = true;
        } else if (a == "--origin") {
            value(v);
            if (!parseInt(v, origin) || origin < 0 || origin > 0xFFFF) {
                std::fprintf(stderr, "coproasm: bad origin '%s'\n", v.c_str());
                return 2;
            }
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            // This test has to come after the known options, since it catches whatever else starts
            // with '-'.
            std::fprintf(stderr, "coproasm: unknown option '%s'\n", a.c_str());
            usage();
            return 2;
        } else if (source.empty()) {
            source = a;
        } else {
            std::fprintf(stderr, "coproasm: more than one input\n");
            return 2;
        }
    }
    if (source.empty()) {
        usage();
        return 2;
    }
    // Leaving here skips the symbol check and the output files, which belong to assembling only.
    if (disasm)
        return disassemble(options.generation, origin, asSource, source);
    if (!ImageWriter::isCIdentifier(symbol)) {
        std::fprintf(stderr, "coproasm: '%s' is not a C identifier\n", symbol.c_str());
        return 2;
    }

    AssemblyResult result = Assembler(options).assembleFile(source);
    for (const Diagnostic& d : result.errors)
        std::fprintf(stderr, "%s\n", d.text().c_str());
    // Nothing has been written yet, so a failed assembly leaves earlier output files as they were.
    if (!result.ok)
        return 1;

    std::string error;
    // path refers to one of the strings declared at the top of main(), which outlive the list. It
    // must not be bound to a temporary.
    struct Output
    {
        const std::string& path;
        std::string contents;
    };
    // The order of these blocks is fixed whatever the order of the options, and the first entry
    // becomes the target in the dependency file. With both --listing and -o given, that is the -o
    // file.
    std::vector<Output> outputs;
    if (!binaryOut.empty())
        outputs.push_back({binaryOut, ImageWriter::binary(result.image)});
    if (!cSourceOut.empty())
        outputs.push_back({cSourceOut, ImageWriter::cSource(result, symbol, source)});
    if (!cHeaderOut.empty())
        outputs.push_back({cHeaderOut, ImageWriter::cHeader(result, symbol)});
    if (!listingOut.empty())
        outputs.push_back({listingOut, ImageWriter::listing(result)});
    for (const Output& o : outputs)
        if (!ImageWriter::writeFile(o.path, o.contents, error)) {
            std::fprintf(stderr, "coproasm: %s\n", error.c_str());
            return 1;
        }
    // This runs last, so the dependency file is only written once its target has been. The check
    // for an empty list also protects the front() call below.
    if (!depfileOut.empty()) {
        if (outputs.empty()) {
            std::fprintf(stderr, "coproasm: --depfile needs an output\n");
            return 2;
        }
        if (!ImageWriter::writeFile(depfileOut, ImageWriter::depfile(outputs.front().path, result.filesRead), error)) {
            std::fprintf(stderr, "coproasm: %s\n", error.c_str());
            return 1;
        }
    }
    if (stats)
        std::printf("coproasm: %s: %u of %zu words used (generation %d)\n", source.c_str(), result.usedWords,
            result.image.size(), result.generation);
    return 0;
}
