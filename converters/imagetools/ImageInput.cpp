/*
 * Takes an image from a path or from memory to a decoded QImage, or to its size alone, through one
 * chain of checks. The file is read with a size limit, then check identifies the content, tests
 * the announced size and looks for damage, and only then does decode produce pixels. Each step
 * writes its reason to error when it fails and leaves error alone on success, so callers must go
 * by the returned value and pass a valid pointer.
 */
#include "ImageInput.h"

#include "ImageIntegrity.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

bool ImageInput::checkSize(QString const& name, QSize const& size, QString* error)
{
    if (!size.isValid() || size.isEmpty()) {
        *error = QStringLiteral("Image '%1' has no size").arg(name);
        return false;
    }
    // Both limits are inclusive and apply together: 8192 x 512 is exactly 4194304 pixels and
    // passes, 8192 x 513 does not.
    if (size.width() > MaxSide || size.height() > MaxSide || qint64(size.width()) * size.height() > MaxTexels) {
        *error = QStringLiteral("Image '%1' is too large: %2 x %3 pixels (at most %4 pixels a side and %5 pixels)")
                     .arg(name)
                     .arg(size.width())
                     .arg(size.height())
                     .arg(MaxSide)
                     .arg(MaxTexels);
        return false;
    }
    return true;
}

// An empty result means failure, with the reason set; an empty file counts as one, so callers need
// only test isEmpty().
QByteArray ImageInput::readFile(QString const& path, QString* error)
{
    QFileInfo const info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not read file '%1'").arg(path);
        return {};
    }
    // Tested before readAll, so that an oversized file is not loaded into memory.
    if (info.size() > MaxFileBytes) {
        *error = QStringLiteral("Image '%1' is too large: %2 bytes (at most %3)")
                     .arg(path)
                     .arg(info.size())
                     .arg(MaxFileBytes);
        return {};
    }
    QByteArray const bytes = file.readAll();
    // A differing count means the read stopped early or the file changed since its size was taken.
    if (bytes.size() != info.size()) {
        *error = QStringLiteral("Could not read file '%1'").arg(path);
        return {};
    }
    if (bytes.isEmpty())
        *error = QStringLiteral("Image '%1' is empty").arg(path);
    return bytes;
}

bool ImageInput::check(QByteArray const& bytes, QString const& name, QByteArray* format, QSize* size, QString* error)
{
    // Needed for decode, which can be called directly with bytes that did not come through
    // readFile.
    if (bytes.isEmpty()) {
        *error = QStringLiteral("Image '%1' is empty").arg(name);
        return false;
    }
    ImageIntegrity::Format const kind = ImageIntegrity::formatOf(bytes);
    if (kind == ImageIntegrity::Unknown) {
        *error = QStringLiteral("Could not load image '%1': it is not a PNG, JPEG or BMP image").arg(name);
        return false;
    }
    *format = ImageIntegrity::readerFormat(kind);
    // The size from the header first: an image too large is refused
    // before the rest of it is read.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    *size = QImageReader(&buffer, *format).size();
    // An invalid size is let through here, so that the damage test can give a more exact reason;
    // the last checkSize refuses it if no damage is found.
    if (size->isValid() && !checkSize(name, *size, error))
        return false;
    QString const damage = ImageIntegrity::problem(bytes, kind);
    if (!damage.isEmpty()) {
        *error = QStringLiteral("Could not load image '%1': %2").arg(name, damage);
        return false;
    }
    return checkSize(name, *size, error);
}

QSize ImageInput::size(QString const& path, QString* error)
{
    QByteArray const bytes = readFile(path, error);
    QByteArray format;
    QSize size;
    // The conditional fully evaluates check before it reads size, so the value returned is the one
    // check filled in.
    return !bytes.isEmpty() && check(bytes, path, &format, &size, error) ? size : QSize();
}

QImage ImageInput::load(QString const& path, QString* error)
{
    QByteArray const bytes = readFile(path, error);
    return bytes.isEmpty() ? QImage() : decode(bytes, path, error);
}

QImage ImageInput::decode(QByteArray const& bytes, QString const& name, QString* error)
{
    QByteArray format;
    QSize announced;
    if (!check(bytes, name, &format, &announced, error))
        return {};
    // Decoding starts on a fresh buffer at position 0, as the one used for the header belonged to
    // check.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        *error = QStringLiteral("Could not load image '%1': %2").arg(name, reader.errorString());
        return {};
    }
    // A header that announced a small image must not let a larger one
    // through.
    if (!checkSize(name, image.size(), error))
        return {};
    return image;
}
