// Every chip format the image tools write, read back through the
// emulator's texel fetch and compared with the source image within the
// format's precision.
#include "ChipEncoder.h"
#include "ChipFormat.h"
#include "TestImages.h"
#include "ToolRun.h"

#include "core/ChipMap.h"
#include "graphics/AstcBlockCache.h"
#include "graphics/BitmapHandleTable.h"
#include "graphics/TexelFetch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

using namespace qb2xxemu;

namespace {

// A file that cannot be opened reads as empty, so a missing output shows up in the callers' size
// checks.
QByteArray readAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The largest difference allowed for a channel of that many bits. For 5 bits: 255 / 31 is 8, half
// of it 4, plus 5 gives 9. bits must not be 0, which would divide by zero; the test leaves out
// channels that are not kept.
int tolerance(int bits)
{
    // Half a step, and the expansion's top value (251 for 3 bits).
    return bits >= 8 ? 0 : 255 / ((1 << bits) - 1) / 2 + 5;
}

// The bits each channel keeps in a format. With luminance set, alphaBits is the precision of the
// grey value, which is read back from alpha, and the colour bits are unused.
struct Expectation
{
    int alphaBits; // 0: alpha not kept
    int redBits, greenBits, blueBits;
    bool luminance;
};

Expectation expectationOf(ChipFormat const& f)
{
    // The cases are the tool's own format numbers. For 10 and 11 the precision is that of the
    // palette entries, not of the index. A number without a case is held to an exact match, since
    // tolerance(8) is 0.
    switch (f.number) {
    case 0:
        return {1, 5, 5, 5, false};
    case 1:
        return {1, 0, 0, 0, true};
    case 2:
        return {4, 0, 0, 0, true};
    case 3:
        return {8, 0, 0, 0, true};
    case 4:
        return {0, 3, 3, 2, false};
    case 5:
        return {2, 2, 2, 2, false};
    case 6:
        return {4, 4, 4, 4, false};
    case 7:
        return {0, 5, 6, 5, false};
    case 9:
        return {2, 0, 0, 0, true};
    case 10:
        return {0, 5, 6, 5, false};
    case 11:
        return {4, 4, 4, 4, false};
    default:
        return {8, 8, 8, 8, false}; // PALETTED, PALETTED8
    }
}

// The emulator's texels of the converted image.
class EmulatedBitmap
{
public:
    static constexpr uint32_t PaletteAddress = 0x80000;

    // Lays the data out at address 0 and the palette behind it, with no bounds check: the data
    // must end below the palette's address, or the second copy overwrites texels. The format is
    // kept by reference and must outlive this object.
    EmulatedBitmap(ChipFormat const& format, QByteArray const& data, QByteArray const& palette, int stride, int height)
        : m_Format(format)
        , m_Memory(4 * 1024 * 1024, 0)
    {
        memcpy(m_Memory.data(), data.constData(), size_t(data.size()));
        // The first generation keeps the palette of PALETTED in its own RAM;
        // the later ones read it from memory.
        m_Generation = format.number == 8 ? Generation::First
            : format.number == 12         ? Generation::Second
                                          : Generation::Third;
        uint32_t const paletteAt
            = format.number == 8 ? ChipMap::forGeneration(Generation::First).RAM_PALETTE : PaletteAddress;
        // The formats without a palette pass an empty array, which copies nothing.
        memcpy(m_Memory.data() + paletteAt, palette.constData(), size_t(palette.size()));
        // m_Chip points into m_Memory, so the vector must not be resized after this.
        m_Chip.data = m_Memory.data();
        m_Chip.size = m_Memory.size();
        m_Info.format = uint32_t(chipCode());
        m_Info.layoutStride = uint32_t(stride);
        m_Info.layoutPixelHeight = uint32_t(height);
    }

    // Translates the tool's format number into the code the texel fetch uses. The two differ for 9
    // to 12; other numbers pass unchanged.
    int chipCode() const
    {
        switch (m_Format.number) {
        case 9:
            return TexelFetch::L2;
        case 10:
            return TexelFetch::PALETTED565;
        case 11:
            return TexelFetch::PALETTED4444;
        case 12:
            return TexelFetch::PALETTED8;
        default:
            return m_Format.number;
        }
    }

    bool decodes() const
    {
        AstcBlockCache cache;
        TexelFetch fetch(GenerationRules::of(m_Generation), m_Chip, cache, nullptr);
        return fetch.decodes(uint32_t(chipCode()));
    }

    QRgb texel(int x, int y) const
    {
        // The cache and the fetch are made anew for each call, so no state carries over from one
        // texel to the next.
        AstcBlockCache cache;
        TexelFetch fetch(GenerationRules::of(m_Generation), m_Chip, cache, nullptr);
        if (m_Generation == Generation::Second) {
            // PALETTED8 is drawn in four passes, one channel each, chosen by
            // the palette address.
            uint32_t argb = 0;
            // Adding channel moves the palette address on by one byte a pass. The results are
            // merged with OR, so a pass that set bits outside its own channel would spoil the
            // others.
            for (uint32_t channel = 0; channel < 4; ++channel)
                argb |= fetch.fetchTexel(m_Info, m_Info.format, m_Chip, 0, x, y, PaletteAddress + channel, m_Table);
            return argb;
        }
        return fetch.fetchTexel(m_Info, m_Info.format, m_Chip, 0, x, y, PaletteAddress, m_Table);
    }

private:
    ChipFormat const& m_Format;
    std::vector<uint8_t> m_Memory;
    BitmapMemory m_Chip;
    BitmapInfo m_Info;
    BitmapHandleTable m_Table;
    Generation m_Generation;
};

class ChipReadbackTest : public ::testing::TestWithParam<int>
{ };

// Saves a source image, runs the real tool on it in a temporary folder, checks the size or text of
// each output, then compares every texel. The ASSERT checks guard what later steps rely on: with a
// wrong raw size, for example, the texel comparison would mean nothing.
TEST_P(ChipReadbackTest, ToolOutputDrawsAsTheSourceImage)
{
    ChipFormat const& format = *ChipFormat::byNumber(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage const source = TestImages::blocks();
    ASSERT_TRUE(source.save(dir.filePath(QStringLiteral("pic.png"))));
    ToolRun const run
        = ToolRun::run(QStringLiteral(RASTERKIT), {"-i", "pic.png", "-f", QString::number(format.number)}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QString const folder = dir.filePath(QStringLiteral("pic_") + QLatin1String(format.name));
    QString const base = folder + (format.paletted() ? QStringLiteral("/pic_index") : QStringLiteral("/pic"));
    QByteArray const raw = readAll(base + QStringLiteral(".raw"));
    int const stride = format.stride(source.width());
    ASSERT_EQ(raw.size(), stride * source.height());
    // The compressed file holds the same data as a zlib stream.
    QByteArray const bin = readAll(base + QStringLiteral(".bin"));
    // qUncompress wants the unpacked size as four big-endian bytes before the zlib stream, and the
    // tool writes the bare stream. A size of 1464 becomes 00 00 05 B8.
    QByteArray prefixed(4, '\0');
    qToBigEndian<quint32>(quint32(raw.size()), prefixed.data());
    EXPECT_EQ(qUncompress(prefixed + bin), raw);
    QString const rawh = QString::fromUtf8(readAll(base + QStringLiteral(".rawh")));
    // 61 and 24 are the size of the source image and must change with it. The total size that
    // follows the stride is not compared.
    EXPECT_TRUE(rawh.startsWith(QStringLiteral("/*('file properties: ', 'resolution ', 61, 'x', 24, 'format ', '%1', "
                                               "'stride ', %2")
                                    .arg(QLatin1String(format.name))
                                    .arg(stride)))
        << rawh.toStdString();
    QByteArray palette;
    if (format.paletted()) {
        palette = readAll(folder + QStringLiteral("/pic_%1_LUT/pic_lut.raw").arg(QLatin1String(format.name)));
        // The file must hold all 256 entries, however few colours the image uses.
        ASSERT_EQ(palette.size(), 256 * format.paletteEntryBytes());
    }

    EmulatedBitmap const bitmap(format, raw, palette, stride, source.height());
    ASSERT_TRUE(bitmap.decodes());
    Expectation const e = expectationOf(format);
    int failures = 0;
    // Both loops stop after five failures, so a broken format does not flood the log with every
    // texel.
    for (int y = 0; y < source.height() && failures < 5; ++y) {
        for (int x = 0; x < source.width() && failures < 5; ++x) {
            QRgb const want = source.pixel(x, y);
            QRgb const got = bitmap.texel(x, y);
            // One bit leaves only 0 and 255, split at 128: a source value of 127 must read back as
            // exactly 0. With 5 bits, a source value of 100 accepts 91 to 109.
            auto near = [](int a, int b, int bits) {
                return bits == 1 ? a == (b >= 128 ? 255 : 0) : std::abs(a - b) <= tolerance(bits);
            };
            bool ok = true;
            if (e.luminance) {
                ok = near(qAlpha(got), ChipEncoder::luminance(want), e.alphaBits);
            } else {
                // A format without alpha must read as fully opaque. Testing for 0 bits first also
                // keeps tolerance() from dividing by zero.
                ok = (e.alphaBits == 0 ? qAlpha(got) == 255 : near(qAlpha(got), qAlpha(want), e.alphaBits))
                    && near(qRed(got), qRed(want), e.redBits) && near(qGreen(got), qGreen(want), e.greenBits)
                    && near(qBlue(got), qBlue(want), e.blueBits);
            }
            if (!ok) {
                ++failures;
                ADD_FAILURE() << format.name << " texel " << x << "," << y << ": want " << std::hex << want << " got "
                              << got;
            }
        }
    }
}

// Range leaves out its end, so this runs formats 0 to 12. The format names become test names and
// must be unique.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ChipReadbackTest, ::testing::Range(0, 13),
    [](::testing::TestParamInfo<int> const& info) { return std::string(ChipFormat::byNumber(info.param)->name); });

// The block compression, drawn as the chip draws it: each texel's colour is
// c0 + (c1 - c0) * (b0 + 2 b1) / 3 from the two L1 weight bitmaps and the
// two RGB565 end-colour bitmaps at a quarter of the size.
TEST(Dxt1ReadbackTest, BlocksDrawAsTheSourceImageAndArePadded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither side is a multiple of 4, so both the width (30 to 32) and the height (17 to 20) need
    // padding.
    QImage const source = TestImages::gradient(30, 17);
    ASSERT_TRUE(source.save(dir.filePath(QStringLiteral("grad.png"))));
    ToolRun const run = ToolRun::run(QStringLiteral(TEXSQUASH), {"-i", "grad.png"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QByteArray const b0 = readAll(dir.filePath(QStringLiteral("grad_b0.raw")));
    QByteArray const b1 = readAll(dir.filePath(QStringLiteral("grad_b1.raw")));
    QByteArray const c0 = readAll(dir.filePath(QStringLiteral("grad_c0.raw")));
    QByteArray const c1 = readAll(dir.filePath(QStringLiteral("grad_c1.raw")));
    // Padded to 32 x 20: rows of 4 bytes of weights, 8 x 5 end colours.
    ASSERT_EQ(b0.size(), 4 * 20);
    ASSERT_EQ(b1.size(), 4 * 20);
    ASSERT_EQ(c0.size(), 8 * 5 * 2);
    ASSERT_EQ(c1.size(), 8 * 5 * 2);

    std::vector<uint8_t> memory(4 * 1024 * 1024, 0);
    // The four parts lie 4096 bytes apart, and the largest has 80 bytes, so they cannot overlap.
    uint32_t const at[4] = {0, 0x1000, 0x2000, 0x3000};
    QByteArray const* parts[4] = {&b0, &b1, &c0, &c1};
    for (int i = 0; i < 4; ++i)
        memcpy(memory.data() + at[i], parts[i]->constData(), size_t(parts[i]->size()));
    BitmapMemory chip{memory.data(), memory.size(), false};
    BitmapInfo weights;
    // Strides are in bytes: 4 bytes of one-bit weights make 32 texels, and the 16 bytes below make
    // 8 RGB565 colours.
    weights.layoutStride = 4;
    weights.layoutPixelHeight = 20;
    BitmapInfo ends;
    ends.layoutStride = 16;
    ends.layoutPixelHeight = 5;
    // 4 MiB less one, the last address of the memory above.
    uint32_t const mask = 0x3FFFFF;
    double total = 0;
    int worst = 0;
    // Only the source's own area is compared; the padding is covered by the size checks alone.
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            int const w0 = qAlpha(TexelFetch::fetchPlain<TexelFetch::L1>(weights, chip, at[0], x, y, mask)) ? 1 : 0;
            int const w1 = qAlpha(TexelFetch::fetchPlain<TexelFetch::L1>(weights, chip, at[1], x, y, mask)) ? 1 : 0;
            QRgb const e0 = TexelFetch::fetchPlain<TexelFetch::RGB565>(ends, chip, at[2], x / 4, y / 4, mask);
            QRgb const e1 = TexelFetch::fetchPlain<TexelFetch::RGB565>(ends, chip, at[3], x / 4, y / 4, mask);
            // 0 gives the first end colour, 3 the second. For ends 90 and 180, weight 1 gives (90
            // * 2 + 180 * 1) / 3 = 120.
            int const weight = w0 + 2 * w1;
            QRgb const want = source.pixel(x, y);
            int const got[3] = {(qRed(e0) * (3 - weight) + qRed(e1) * weight) / 3,
                (qGreen(e0) * (3 - weight) + qGreen(e1) * weight) / 3,
                (qBlue(e0) * (3 - weight) + qBlue(e1) * weight) / 3};
            int const wanted[3] = {qRed(want), qGreen(want), qBlue(want)};
            for (int c = 0; c < 3; ++c) {
                int const d = std::abs(got[c] - wanted[c]);
                total += d;
                worst = std::max(worst, d);
            }
        }
    }
    double const mean = total / (3.0 * source.width() * source.height());
    // The compression loses detail, so the limits are loose: the mean catches an error spread over
    // the picture, the worst value a single bad block that the mean would hide.
    EXPECT_LT(mean, 6.0);
    EXPECT_LT(worst, 40);
}

} // namespace
