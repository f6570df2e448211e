#include "GeneratedFileWriter.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

// Whether the file holds exactly these bytes. The file is read piece by
// piece into a buffer of its own; each read asks for one byte more than is
// left, so that a file of the right length ends with it.
bool holds(QFile& file, QByteArray const& bytes)
{
    qint64 const size = bytes.size();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    char buffer[16384];
    qint64 offset = 0;
    for (;;) {
        qint64 const wanted = qMin<qint64>(static_cast<qint64>(sizeof buffer), size - offset + 1);
        qint64 const length = file.read(buffer, wanted);
        if (length < 0 || length > size - offset)
            return false;
        if (std::memcmp(buffer, bytes.constData() + offset, static_cast<size_t>(length)) != 0)
            return false;
        offset += length;
        // A short read ends the file.
        if (length < wanted)
            return offset == size;
    }
}

} // namespace

GeneratedFileWriter::Result GeneratedFileWriter::write(QString const& path, QString const& text, QString* error)
{
    // The conversion is quick for the plain ASCII that generated text
    // mostly is, quicker than comparing the text's own characters.
    QByteArray const bytes = text.toUtf8();
    {
        QFile existing(path);
        if (holds(existing, bytes))
            return Result::Unchanged;
    }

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
