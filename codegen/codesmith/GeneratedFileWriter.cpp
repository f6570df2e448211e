#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

bool isAscii(QString const& text)
{
    ushort high = 0;
    for (QChar const c : text)
        high |= c.unicode();
    return high < 0x80;
}

// Whether the file holds exactly these bytes; `ascii` is the text itself
// when it is plain ASCII (its UTF-8 is then one byte per character), else
// `bytes` holds its UTF-8. The file is read piece by piece into a buffer of
// its own, so comparing allocates nothing.
bool holds(QFile& file, QString const* ascii, QByteArray const& bytes)
{
    qint64 const size = ascii ? ascii->size() : bytes.size();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != size)
        return false;
    char buffer[16384];
    qint64 offset = 0;
    while (offset < size) {
        qint64 const length = file.read(buffer, static_cast<qint64>(sizeof buffer));
        if (length <= 0 || length > size - offset)
            return false;
        if (ascii) {
            ushort const* text = ascii->utf16() + offset;
            for (qint64 i = 0; i < length; ++i) {
                if (static_cast<uchar>(buffer[i]) != text[i])
                    return false;
            }
        } else if (std::memcmp(buffer, bytes.constData() + offset, static_cast<size_t>(length)) != 0) {
            return false;
        }
        offset += length;
    }
    char extra;
    return file.read(&extra, 1) == 0;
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
