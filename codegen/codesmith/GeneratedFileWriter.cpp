#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QStringView>

#include <cstring>

namespace {

// Reads up to `length` bytes, as many as the file has left.
qint64 readFully(QFile& file, char* buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        qint64 const read = file.read(buffer + done, length - done);
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

// Whether the file holds exactly the text as UTF-8. The text is converted
// piece by piece and each piece compared with as many bytes of the file: a
// large text takes no copy of its whole length, one more large block taken
// from the system and given back, page by page, every generation.
bool holds(QFile& file, QString const& text)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Characters per piece; a piece of UTF-8 has at most three bytes for
    // each.
    constexpr int kPiece = 8192;
    char buffer[3 * kPiece];
    int const size = text.size();
    int offset = 0;
    for (;;) {
        int length = qMin(kPiece, size - offset);
        // A pair of surrogates is converted together.
        if (offset + length < size && text.at(offset + length - 1).isHighSurrogate())
            --length;
        QByteArray const piece = QStringView(text).mid(offset, length).toUtf8();
        if (readFully(file, buffer, piece.size()) != piece.size()
            || std::memcmp(buffer, piece.constData(), static_cast<size_t>(piece.size())) != 0)
            return false;
        offset += length;
        if (offset == size) {
            char more;
            return readFully(file, &more, 1) == 0;
        }
    }
}

} // namespace

GeneratedFileWriter::Result GeneratedFileWriter::write(QString const& path, QString const& text, QString* error)
{
    // The conversion is quick for the plain ASCII that generated text
    // mostly is, quicker than comparing the text's own characters.
    {
        QFile existing(path);
        if (holds(existing, text))
            return Result::Unchanged;
    }
    QByteArray const bytes = text.toUtf8();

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
