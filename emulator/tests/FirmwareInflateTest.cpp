// CMD_INFLATE: zlib streams made by zlib itself (stored, fixed and dynamic
// blocks) decompressed by the firmware bit for bit, on every generation,
// against the command-set model; corrupt streams fault and a reset
// recovers.
#include "FirmwareCommands.h"
#include "FirmwareRig.h"
#include "TestJpegEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <random>

using namespace fw;

namespace {

const int kModes[] = {0x815, 0x810, 0x800};

// Compresses in one call. Window bits of 15 select the zlib wrapper, so the result has a two byte
// header in front and a four byte Adler-32 behind; CorruptStreamsFault picks its byte positions by
// that layout.
std::vector<uint8_t> compress(const std::vector<uint8_t>& data, int level, int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    // deflateBound is asked after deflateInit2 so that it knows the level and strategy. With that
    // much room a single Z_FINISH call can take the whole input, which is why Z_STREAM_END is
    // expected at once, without a loop.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Compressible data with many repeats at varying distances. The last word is cut off by the final
// resize, so the length is exact. The seed is fixed and the generator is defined by the standard,
// so each run sees the same bytes.
std::vector<uint8_t> text(size_t size)
{
    static const char* words[] = {"loom ", "weft ", "warp ", "shuttle ", "heddle ", "reed ", "beam ", "treadle "};
    std::mt19937 random(7);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = words[random() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

// Bytes with next to no repetition, the opposite of text(): deflate finds hardly any matches in
// them.
std::vector<uint8_t> noise(size_t size)
{
    std::mt19937 random(11);
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// The four words behind the stream show that the firmware picks up the ring again at the right
// word: CMD_GET_POINTER has its result written over the 0 after it, which is the third word from
// the end of the batch.
std::vector<uint32_t> inflateBatch(uint32_t ptr, const std::vector<uint8_t>& stream)
{
    std::vector<uint32_t> b = {CMD_INFLATE, ptr};
    const std::vector<uint32_t> words = TestJpegEncoder::toWords(stream);
    b.insert(b.end(), words.begin(), words.end());
    b.insert(b.end(), {CMD_GET_POINTER, 0, CMD_LIST_START, 0x02000001});
    return b;
}

struct Stream
{
    const char* name;
    std::vector<uint8_t> data;
    int level;
    int strategy;
};

// Built once and shared. OnTheEmulatorsThread picks entries by index, so a new entry belongs at
// the end. A stored block holds at most 65535 bytes, so the 70000 bytes at level 0 need more than
// one block.
const std::vector<Stream>& streams()
{
    static const std::vector<Stream> all = {
        {"empty", {}, 6, Z_DEFAULT_STRATEGY},
        {"one byte, stored", {0x42}, 0, Z_DEFAULT_STRATEGY},
        {"text, stored", text(70000), 0, Z_DEFAULT_STRATEGY},
        {"text, fixed codes", text(20000), 6, Z_FIXED},
        {"text, dynamic codes", text(60000), 9, Z_DEFAULT_STRATEGY},
        {"runs, fixed codes", std::vector<uint8_t>(5000, 0xAA), 6, Z_FIXED},
        {"runs only, dynamic codes", std::vector<uint8_t>(30000, 0), 9, Z_RLE},
        {"literals only, dynamic codes", text(8000), 6, Z_HUFFMAN_ONLY},
        {"noise", noise(9000), 9, Z_DEFAULT_STRATEGY},
        {"text, fastest", text(40000), 1, Z_DEFAULT_STRATEGY},
    };
    return all;
}

} // namespace

TEST(FirmwareInflate, ZlibStreamsRoundTripBitForBit)
{
    for (int mode : kModes) {
        // One rig takes the streams of a mode one after the other without a reset, so state left
        // over from one stream would show in the next.
        FirmwareRig rig(mode);
        for (const Stream& s : streams()) {
            SCOPED_TRACE(std::string(s.name) + ", mode " + std::to_string(mode));
            // An odd address, so that the output does not start on a word boundary.
            const uint32_t ptr = 0x1003;
            // The filler reaches 8 bytes past the expected output. For the empty stream the byte
            // at ptr itself must still be 0x5A afterwards.
            rig.poke(ptr, std::vector<uint8_t>(s.data.size() + 8, 0x5A));
            const std::vector<uint32_t> batch = inflateBatch(ptr, compress(s.data, s.level, s.strategy));
            rig.run(batch);
            rig.expectSame(s.name);
            ASSERT_FALSE(rig.faulted()) << rig.errorMessage();
            EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), rig.target->ram() + ptr));
            EXPECT_EQ(rig.target->ram()[ptr + s.data.size()], 0x5A) << "nothing written past the end";
            // Index size - 3 is the placeholder behind CMD_GET_POINTER in the tail that
            // inflateBatch adds.
            EXPECT_EQ(rig.ringWord(rig.first + 4 * static_cast<uint32_t>(batch.size() - 3)), ptr + s.data.size())
                << "CMD_GET_POINTER gives the end of the output";
        }
    }
}

TEST(FirmwareInflate, OnTheEmulatorsThread)
{
    for (int mode : kModes) {
        FirmwareRig rig(mode, FirmwareRig::On::Emulator);
        // Entries 2, 4 and 6 of streams(): stored text, text with dynamic codes, and long runs.
        for (size_t i : {2u, 4u, 6u}) {
            const Stream& s = streams()[i];
            SCOPED_TRACE(std::string(s.name) + ", mode " + std::to_string(mode));
            rig.run(inflateBatch(0x800, compress(s.data, s.level, s.strategy)));
            rig.expectSame(s.name);
            EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), rig.target->ram() + 0x800));
        }
    }
}

// Whatever is wrong with a stream, the coprocessor ends in the fault state
// with a message, and a reset recovers it.
TEST(FirmwareInflate, CorruptStreamsFault)
{
    const std::vector<uint8_t> good = compress(text(3000), 9);
    struct Bad
    {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t ptr;
        const char* message; // nullptr: either corrupt or a checksum mismatch
    };
    std::vector<Bad> bad;
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> s = good;
        s[at] = value;
        return s;
    };
    // The two header bytes, read as a big-endian number, must be a multiple of 31; flipping the
    // lowest bit breaks that.
    bad.push_back({"header check bits", with(1, good[1] ^ 1), 0, "Corrupt compressed data"});
    // 0x7709 is 31 * 983, so the header check passes and the method, 7 instead of 8, is what must
    // be refused.
    bad.push_back({"not deflate", {0x77, 0x09, 0, 0}, 0, "Corrupt compressed data"});
    // 0x78BB is 31 * 997, so this header is consistent too; bit 5 of the second byte announces the
    // dictionary.
    bad.push_back({"a preset dictionary", {0x78, 0xBB, 0, 0, 0, 0, 0x03, 0}, 0, "Corrupt compressed data"});
    // The low three bits of 0x07 are a set final flag and block type 3, which deflate reserves.
    bad.push_back({"block type 3", {0x78, 0x9C, 0x07, 0, 0, 0, 0, 0}, 0, "Corrupt compressed data"});
    // The length is 0x0002, so its complement should be 0xFFFD; the bytes give 0xFEFD.
    bad.push_back({"stored length check", {0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFE, 'a', 'b', 0, 0, 0, 0}, 0,
        "Corrupt compressed data"});
    std::vector<uint8_t> checksum = good;
    // The last byte belongs to the Adler-32, so the deflate data still decodes in full and the
    // mismatch comes to light at the very end.
    checksum.back() ^= 0x40;
    bad.push_back({"checksum", checksum, 0, "Compressed data checksum mismatch"});
    // Near the start, in the middle, and at size - 6, which is two bytes before the four byte
    // checksum.
    for (size_t at : {size_t{3}, size_t{10}, good.size() / 2, good.size() - 6})
        bad.push_back({"a byte changed", with(at, static_cast<uint8_t>(good[at] ^ 0x24)), 0, nullptr});
    for (size_t at = 2; at < good.size(); at += 7)
        bad.push_back({"a byte changed", with(at, static_cast<uint8_t>(good[at] ^ 0x24)), 0, nullptr});
    // The pointer is a marker, since the size of RAM_G is known once a rig exists. The loop below
    // turns it into 1000 bytes before the end, too little for 5000 bytes of output.
    bad.push_back({"output past the end of RAM_G", compress(text(5000), 6), 0xFFFFFF00u, nullptr});
    for (int mode : kModes) {
        FirmwareRig rig(mode);
        const uint32_t end = rig.map().RAM_G_SIZE;
        // A copy on purpose: the marker pointer and message are filled in below, and the entry
        // must still hold the marker for the next mode.
        for (Bad b : bad) {
            SCOPED_TRACE(std::string(b.name) + ", mode " + std::to_string(mode));
            if (b.ptr == 0xFFFFFF00u)
                b.ptr = end - 1000, b.message = "Inflated data past the end of RAM_G";
            std::vector<uint32_t> batch = {CMD_INFLATE, b.ptr};
            const std::vector<uint32_t> words = TestJpegEncoder::toWords(b.stream);
            batch.insert(batch.end(), words.begin(), words.end());
            // Enough further words for a stream read past its end.
            batch.insert(batch.end(), 64, 0);
            rig.host().execute(batch);
            // A changed byte may leave a stream that still wants data: the
            // firmware takes what follows, and output it cannot hold ends in
            // a fault at the end of RAM_G at the latest.
            for (int more = 0; more < 64 && !rig.faulted(); ++more)
                rig.host().execute(std::vector<uint32_t>(1024, 0xFFFFFFFFu));
            ASSERT_TRUE(rig.faulted()) << "read offset " << rig.readOffset();
            if (b.message)
                EXPECT_EQ(rig.errorMessage(), b.message);
            else
                EXPECT_TRUE(rig.errorMessage() == "Corrupt compressed data"
                    || rig.errorMessage() == "Compressed data checksum mismatch"
                    || rig.errorMessage() == "Inflated data past the end of RAM_G")
                    << rig.errorMessage();
            rig.reset();
            // A stream that faulted may have left part of its output behind, so RAM_G is cleared
            // before the contents are compared again.
            rig.poke(0, std::vector<uint8_t>(end, 0));
            rig.run({CMD_LIST_START, 0x02000001});
            rig.expectSame("after the reset");
        }
        // The first address past RAM_G is refused as a destination even with no stream behind the
        // command.
        rig.run({CMD_INFLATE, end});
        EXPECT_TRUE(rig.faulted());
        EXPECT_EQ(rig.errorMessage(), "Inflated data past the end of RAM_G");
    }
}
