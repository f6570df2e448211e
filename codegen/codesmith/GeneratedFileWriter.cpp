#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

#include <cstring>

namespace {

// Eight characters at a time: the words of a text hold four UTF-16 units
// each, little-endian; the bytes of a file one character each.
constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

quint64 load64(void const* data)
{
    quint64 word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

// Four bytes, each widened to the low byte of a 16-bit unit.
quint64 widen(quint64 bytes)
{
    bytes = (bytes | bytes << 16) & Q_UINT64_C(0x0000ffff0000ffff);
    return (bytes | bytes << 8) & Q_UINT64_C(0x00ff00ff00ff00ff);
}

bool isAscii(QString const& text)
{
    ushort const* c = text.utf16();
    int const size = text.size();
    int i = 0;
    quint64 high = 0;
    for (; i + 4 <= size; i += 4)
        high |= load64(c + i);
    ushort rest = 0;
    for (; i < size; ++i)
        rest |= c[i];
    return (high & Q_UINT64_C(0xff80ff80ff80ff80)) == 0 && rest < 0x80;
}

// Whether `length` bytes hold the same characters as as many UTF-16 units
// below 0x80.
bool sameAscii(char const* bytes, ushort const* text, qint64 length)
{
    qint64 i = 0;
    if (kLittleEndian) {
        for (; i + 8 <= length; i += 8) {
            quint64 const word = load64(bytes + i);
            if ((widen(word & 0xffffffffu) ^ load64(text + i)) | (widen(word >> 32) ^ load64(text + i + 4)))
                return false;
        }
    }
    for (; i < length; ++i) {
        if (static_cast<uchar>(bytes[i]) != text[i])
            return false;
    }
    return true;
}

// Whether the file holds exactly these bytes; `ascii` is the text itself
// when it is plain ASCII (its UTF-8 is then one byte per character), else
// `bytes` holds its UTF-8. The file is read piece by piece into a buffer of
// its own, so comparing allocates nothing; each read asks for one byte more
// than is left, so that a file of the right length ends with it.
bool holds(QFile& file, QString const* ascii, QByteArray const& bytes)
{
    qint64 const size = ascii ? ascii->size() : bytes.size();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    char buffer[16384];
    qint64 offset = 0;
    for (;;) {
        qint64 const wanted = qMin<qint64>(static_cast<qint64>(sizeof buffer), size - offset + 1);
        qint64 const length = file.read(buffer, wanted);
        if (length < 0 || length > size - offset)
            return false;
        if (ascii) {
            if (!sameAscii(buffer, ascii->utf16() + offset, length))
                return false;
        } else if (std::memcmp(buffer, bytes.constData() + offset, static_cast<size_t>(length)) != 0) {
            return false;
        }
        offset += length;
        // A short read ends the file.
        if (length < wanted)
            return offset == size;
    }
}

} // namespace

GeneratedFileWriter::Result GeneratedFileWriter::write(QString const& path, QString const& text, QString* error)
{
    bool const ascii = isAscii(text);
    QByteArray bytes;
    if (!ascii)
        bytes = text.toUtf8();
    {
        QFile existing(path);
        if (holds(existing, ascii ? &text : nullptr, bytes))
            return Result::Unchanged;
    }
    if (ascii)
        bytes = text.toUtf8();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return Result::Failed;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return Result::Failed;
    }
    return Result::Written;
}
