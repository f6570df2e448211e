#include "ImageInput.h"

#include <QFileInfo>
#include <QImageReader>

bool ImageInput::checkSize(QString const& path, QSize const& size, QString* error)
{
    if (!size.isValid() || size.isEmpty()) {
        *error = QStringLiteral("Image '%1' has no size").arg(path);
        return false;
    }
    if (size.width() > MaxSide || size.height() > MaxSide || qint64(size.width()) * size.height() > MaxTexels) {
        *error = QStringLiteral("Image '%1' is too large: %2 x %3 pixels (at most %4 pixels a side and %5 pixels)")
                     .arg(path)
                     .arg(size.width())
                     .arg(size.height())
                     .arg(MaxSide)
                     .arg(MaxTexels);
        return false;
    }
    return true;
}

QSize ImageInput::size(QString const& path, QString* error)
{
    QFileInfo const info(path);
    if (!info.isFile() || !info.isReadable()) {
        *error = QStringLiteral("Could not read file '%1'").arg(path);
        return {};
    }
    if (info.size() == 0) {
        *error = QStringLiteral("Image '%1' is empty").arg(path);
        return {};
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QSize const size = reader.size();
    if (!reader.canRead()) {
        *error = QStringLiteral("Could not load image '%1': %2").arg(path, reader.errorString());
        return {};
    }
    if (!checkSize(path, size, error))
        return {};
    return size;
}

QImage ImageInput::load(QString const& path, QString* error)
{
    QSize const expected = size(path, error);
    if (!expected.isValid())
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        *error = QStringLiteral("Could not load image '%1': %2").arg(path, reader.errorString());
        return {};
    }
    // A header that announced a small image must not let a larger one
    // through.
    if (!checkSize(path, image.size(), error))
        return {};
    return image;
}
