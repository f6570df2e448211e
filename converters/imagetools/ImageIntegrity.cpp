#include "ImageIntegrity.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

QString const kTruncated = QStringLiteral("the file is truncated");

QString corrupt(QString const& what)
{
    return QStringLiteral("the file is corrupt: ") + what;
}

quint32 le32(QByteArray const& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(QByteArray const& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// libjpeg reports a fault by calling error_exit, which must not return;
// warnings (corrupt or missing data that it would paper over) come to
// emit_message with level -1. Both end the check here.
struct StrictJpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopJpeg(j_common_ptr info)
{
    auto* errors = reinterpret_cast<StrictJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegMessage(j_common_ptr info, int level)
{
    // Two warnings name harmless oddities of the headers, not damage.
    int const code = info->err->msg_code;
    if (level < 0 && code != JWRN_ADOBE_XFORM && code != JWRN_JFIF_MAJOR)
        stopJpeg(info);
}

// Reads every scan of the JPEG's entropy-coded data up to its end marker
// (without the pixel transform); false with libjpeg's message at the first
// fault or warning. Holds no object with a destructor across the jump.
bool readWholeJpeg(unsigned char const* data, unsigned long size, char* message)
{
    jpeg_decompress_struct info;
    StrictJpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopJpeg;
    errors.manager.emit_message = jpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    jpeg_read_coefficients(&info);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

ImageIntegrity::Format ImageIntegrity::formatOf(QByteArray const& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return Png;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return Jpeg;
    if (bytes.startsWith("BM"))
        return Bmp;
    return Unknown;
}

QByteArray ImageIntegrity::readerFormat(Format format)
{
    switch (format) {
    case Png:
        return "png";
    case Jpeg:
        return "jpeg";
    case Bmp:
        return "bmp";
    case Unknown:
        break;
    }
    return {};
}

QString ImageIntegrity::problem(QByteArray const& bytes, Format format)
{
    switch (format) {
    case Png:
        return pngProblem(bytes);
    case Jpeg:
        return jpegProblem(bytes);
    case Bmp:
        return bmpProblem(bytes);
    case Unknown:
        break;
    }
    return QStringLiteral("the file is not a PNG, JPEG or BMP image");
}

// A PNG is its signature and a run of chunks (length, type, data, check
// sum) from IHDR to IEND. The decoder checks the sums of the chunks it
// needs; a file that ends before IEND is cut short.
QString ImageIntegrity::pngProblem(QByteArray const& bytes)
{
    qint64 const size = bytes.size();
    qint64 at = 8;
    for (bool first = true;; first = false) {
        if (at + 8 > size)
            return kTruncated;
        quint32 const length = qFromBigEndian<quint32>(bytes.constData() + at);
        QByteArray const type = bytes.mid(int(at + 4), 4);
        for (char c : type) {
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return corrupt(QStringLiteral("a chunk has no valid type"));
        }
        if (first && type != "IHDR")
            return corrupt(QStringLiteral("it does not begin with the image header"));
        if (length > 0x7FFFFFFFu)
            return corrupt(QStringLiteral("a chunk has an impossible length"));
        qint64 const end = at + 12 + qint64(length);
        if (end > size)
            return kTruncated;
        if (type == "IEND")
            return {};
        at = end;
    }
}

QString ImageIntegrity::jpegProblem(QByteArray const& bytes)
{
    char message[JMSG_LENGTH_MAX];
    if (readWholeJpeg(reinterpret_cast<unsigned char const*>(bytes.constData()),
            static_cast<unsigned long>(bytes.size()), message))
        return {};
    QString const text = QString::fromLatin1(message);
    // libjpeg's words for a file that ends early.
    if (text.startsWith(QLatin1String("Premature end of JPEG file")))
        return kTruncated;
    return corrupt(text);
}

// A BMP is a file header, an information header of one of the known
// sizes, and pixel data at the offset the file header gives: rows of a
// fixed size, or run-length codes ending with the end-of-bitmap code.
QString ImageIntegrity::bmpProblem(QByteArray const& bytes)
{
    qint64 const size = bytes.size();
    if (size < 18)
        return kTruncated;
    qint64 const dataAt = le32(bytes, 10);
    quint32 const headerSize = le32(bytes, 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64
        && headerSize != 108 && headerSize != 124)
        return corrupt(QStringLiteral("unknown header size %1").arg(headerSize));
    if (14 + qint64(headerSize) > size)
        return kTruncated;
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = le16(bytes, 18);
        height = le16(bytes, 20);
        bits = le16(bytes, 24);
    } else {
        width = qint32(le32(bytes, 18));
        height = qint32(le32(bytes, 22));
        bits = le16(bytes, 28);
        compression = le32(bytes, 30);
    }
    if (width <= 0 || height == 0)
        return corrupt(QStringLiteral("no size"));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return corrupt(QStringLiteral("%1 bits a pixel").arg(bits));
    if (dataAt < 14 + qint64(headerSize))
        return corrupt(QStringLiteral("the pixels begin inside the header"));
    if (dataAt > size)
        return kTruncated;

    enum Compression {
        Rgb = 0,
        Rle8 = 1,
        Rle4 = 2,
        BitFields = 3,
        AlphaBitFields = 6
    };
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields) {
        qint64 const rowBytes = (width * bits + 31) / 32 * 4;
        return dataAt + rowBytes * qAbs(height) > size ? kTruncated : QString();
    }
    if ((compression == Rle8 && bits == 8) || (compression == Rle4 && bits == 4)) {
        // Pairs of count and value; a count of 0 is an escape: 0 ends a
        // row, 1 the bitmap, 2 moves by the two bytes after it, and any
        // larger value n starts n pixels given as they are, padded to a
        // whole number of 16-bit words.
        qint64 at = dataAt;
        while (at + 2 <= size) {
            int const count = uchar(bytes[int(at)]);
            int const value = uchar(bytes[int(at + 1)]);
            at += 2;
            if (count > 0 || value == 0)
                continue;
            if (value == 1)
                return {};
            if (value == 2) {
                at += 2;
                continue;
            }
            qint64 const literal = compression == Rle8 ? value : (value + 1) / 2;
            at += literal + (literal & 1);
        }
        return kTruncated;
    }
    return corrupt(QStringLiteral("compression %1 is not supported").arg(compression));
}
