#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads an image file with Qt's image readers, refusing what a chip cannot
// hold before any pixel is decoded: an empty, truncated or corrupt file, or
// an image larger than the limits below, gives a message naming the file.
class ImageInput
{
public:
    // Largest side and largest number of texels of an image we convert.
    static constexpr int MaxSide = 8192;
    static constexpr qint64 MaxTexels = 4 * 1024 * 1024;

    // The decoded image; on failure a null image and the reason in error.
    static QImage load(QString const& path, QString* error);
    // The image's size from its header only (the image is not decoded).
    static QSize size(QString const& path, QString* error);

private:
    static bool checkSize(QString const& path, QSize const& size, QString* error);
};
