/*
 * Packs an image into the texels of a chip format and, separately, compresses bytes into a zlib
 * stream. The encoder first brings the image to 32-bit ARGB; it then takes indices and colours
 * from PaletteQuantiser, or packs each row texel by texel with the helpers below, which scale the
 * channels to the format's bit widths. The compressor runs deflatePiece on slices of its input and
 * joins the results in order between a zlib header and a checksum.
 */
#include "ChipEncoder.h"

#include "PaletteQuantiser.h"

#include <QVector>

#include <zlib.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// Stores the bytes one by one, so the host's byte order does not matter: 0xF800 becomes 00 F8.
void put16(uchar* at, quint16 v)
{
    at[0] = uchar(v & 0xFF);
    at[1] = uchar(v >> 8);
}

quint16 rgb565(QRgb p)
{
    return quint16(ChipEncoder::quantise(qRed(p), 5) << 11 | ChipEncoder::quantise(qGreen(p), 6) << 5
        | ChipEncoder::quantise(qBlue(p), 5));
}

// Opaque red gives 0xFF00; at alpha 128 the opacity becomes (128 * 15 + 127) / 255 = 8, hence
// 0x8F00.
quint16 argb4(QRgb p)
{
    return quint16(ChipEncoder::quantise(qAlpha(p), 4) << 12 | ChipEncoder::quantise(qRed(p), 4) << 8
        | ChipEncoder::quantise(qGreen(p), 4) << 4 | ChipEncoder::quantise(qBlue(p), 4));
}

// One bit of opacity: alpha 127 clears it and 128 sets it, while the colour bits are kept either
// way.
quint16 argb1555(QRgb p)
{
    return quint16((qAlpha(p) >= 128 ? 0x8000 : 0) | ChipEncoder::quantise(qRed(p), 5) << 10
        | ChipEncoder::quantise(qGreen(p), 5) << 5 | ChipEncoder::quantise(qBlue(p), 5));
}

uchar rgb332(QRgb p)
{
    return uchar(ChipEncoder::quantise(qRed(p), 3) << 5 | ChipEncoder::quantise(qGreen(p), 3) << 2
        | ChipEncoder::quantise(qBlue(p), 2));
}

uchar argb2(QRgb p)
{
    return uchar(ChipEncoder::quantise(qAlpha(p), 2) << 6 | ChipEncoder::quantise(qRed(p), 2) << 4
        | ChipEncoder::quantise(qGreen(p), 2) << 2 | ChipEncoder::quantise(qBlue(p), 2));
}

} // namespace

// White at alpha 128 gives 128, and a fully transparent pixel gives 0 whatever its colour.
int ChipEncoder::luminance(QRgb pixel)
{
    return (qGray(pixel) * qAlpha(pixel) + 127) / 255;
}

ChipEncoder::Result ChipEncoder::encode(QImage const& image, ChipFormat const& format)
{
    // ARGB32 is not premultiplied, so colours are not darkened by their alpha, and its rows can be
    // read as QRgb values.
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    int const w = argb.width();
    int const h = argb.height();
    Result result;
    result.stride = format.stride(w);
    // The zero fill matters for the luminance formats, which only OR bits into their bytes.
    result.data = QByteArray(result.stride * h, '\0');
    if (format.paletted()) {
        // The palette of PALETTED565 has no opacity.
        PaletteQuantiser::Result const reduced = PaletteQuantiser::quantise(argb, format.number != 10);
        // The indices lie w to a row without padding, while the output advances by its own stride.
        for (int y = 0; y < h; ++y)
            memcpy(result.data.data() + y * result.stride, reduced.indices.constData() + y * w, size_t(w));
        QVector<QRgb> const& table = reduced.palette;
        int const entry = format.paletteEntryBytes();
        // The palette has room for 256 entries however few the image needs; unused ones stay zero.
        result.palette = QByteArray(256 * entry, '\0');
        auto* pal = reinterpret_cast<uchar*>(result.palette.data());
        for (int i = 0; i < table.size(); ++i) {
            QRgb const c = table[i];
            if (format.number == 10)
                put16(pal + 2 * i, rgb565(c));
            else if (format.number == 11)
                put16(pal + 2 * i, argb4(c));
            else {
                // Little-endian ARGB: blue, green, red, alpha.
                pal[4 * i] = uchar(qBlue(c));
                pal[4 * i + 1] = uchar(qGreen(c));
                pal[4 * i + 2] = uchar(qRed(c));
                pal[4 * i + 3] = uchar(qAlpha(c));
            }
        }
        return result;
    }
    for (int y = 0; y < h; ++y) {
        QRgb const* row = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<uchar*>(result.data.data()) + y * result.stride;
        switch (format.number) {
        case 0:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, argb1555(row[x]));
            break;
        case 6:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, argb4(row[x]));
            break;
        case 7:
            for (int x = 0; x < w; ++x)
                put16(dst + 2 * x, rgb565(row[x]));
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = rgb332(row[x]);
            break;
        case 5:
            for (int x = 0; x < w; ++x)
                dst[x] = argb2(row[x]);
            break;
        default: {
            // Luminance: the first texel in the highest bits of its byte.
            int const bits = format.bitsPerTexel;
            int const perByte = 8 / bits;
            for (int x = 0; x < w; ++x) {
                int const v = quantise(luminance(row[x]), bits);
                // With 2 bits and x = 5, a byte holds 4 texels, so the texel goes to byte 1 with
                // shift 8 - 2 * 2 = 4. With 8 bits the shift is 0.
                int const shift = 8 - bits * (x % perByte + 1);
                dst[x / perByte] |= uchar(v << shift);
            }
            break;
        }
        }
    }
    return result;
}

namespace {

// One piece of a zlib stream: the raw deflate data of data[begin, end),
// primed with the 32 KiB before it, ending on a byte boundary (or with the
// final block for the last piece).
QByteArray deflatePiece(QByteArray const& data, int begin, int end, int level, bool last)
{
    z_stream z{};
    // The negative window size asks for raw deflate data without header or checksum, as deflate
    // adds these once for the whole stream.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    int const window = qMin(begin, 32768);
    // Matches may then reach back into the piece before, which a decompressor has already restored
    // by that point. Without it each piece would start with an empty history and compress worse.
    if (window > 0)
        deflateSetDictionary(&z, reinterpret_cast<Bytef const*>(data.constData() + begin - window), uInt(window));
    // The 16 extra bytes leave room for the marker that a sync flush appends.
    QByteArray out(int(deflateBound(&z, uLong(end - begin))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + begin));
    z.avail_in = uInt(end - begin);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int const result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Success is never an empty array, since even empty input yields a final block; the caller can
    // therefore read empty as failure.
    bool const ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return ok ? out : QByteArray();
}

} // namespace

QByteArray ChipEncoder::deflate(QByteArray const& data, int level)
{
    // Large data is compressed in pieces, one a processor, each primed
    // with the end of the piece before, and joined into one zlib stream
    // (the pieces end on byte boundaries; only the last is final). A
    // piece is no smaller than the window it is primed with.
    constexpr int MinPieceBytes = 32 * 1024;
    int const processors = qMax(1, int(std::thread::hardware_concurrency()));
    // 100000 bytes on 8 processors give 3 pieces of 33334, 33334 and 33332 bytes. Input below 64
    // KiB, empty input included, stays one piece.
    int const pieces = qBound(1, data.size() / MinPieceBytes, processors);
    int const pieceBytes = (data.size() + pieces - 1) / pieces;
    std::vector<std::future<QByteArray>> parts;
    for (int i = 0; i < pieces; ++i) {
        int const begin = i * pieceBytes;
        int const end = qMin(data.size(), begin + pieceBytes);
        bool const last = i == pieces - 1;
        // A single piece is deferred and runs inside get() on the calling thread, which saves
        // starting a thread.
        parts.push_back(std::async(pieces > 1 ? std::launch::async : std::launch::deferred,
            [&data, begin, end, level, last] { return deflatePiece(data, begin, end, level, last); }));
    }
    // The zlib header: deflate with a 32 KiB window, the level's hint, and
    // the check bits.
    int const hint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int header = 0x7800 | (hint << 6);
    // The two header bytes, read as one number, must be a multiple of 31. Level 9 gives 0x78C0,
    // remainder 5, so 26 is added to make 0x78DA.
    header += 31 - header % 31;
    QByteArray out;
    out.reserve(data.size() / 2);
    out.append(char(header >> 8));
    out.append(char(header & 0xFF));
    for (auto& part : parts) {
        QByteArray const piece = part.get();
        // Leaving early is possible because the futures wait for their tasks when destroyed, so no
        // task outlives the data it refers to.
        if (piece.isEmpty())
            return {};
        out.append(piece);
    }
    // The checksum covers the uncompressed input as a whole, not the pieces, and is stored with
    // its highest byte first.
    uLong const check
        = adler32(adler32(0, nullptr, 0), reinterpret_cast<Bytef const*>(data.constData()), uInt(data.size()));
    out.append(char(check >> 24));
    out.append(char(check >> 16));
    out.append(char(check >> 8));
    out.append(char(check));
    return out;
}
