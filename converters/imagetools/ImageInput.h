#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reads an image file, refusing what a chip cannot hold before any pixel
// is decoded: a file that is empty, not a PNG, JPEG or BMP image (by its
// content), truncated or corrupt (ImageIntegrity), or an image larger than
// the limits below gives a message naming the file.
class ImageInput
{
public:
    // Largest side and largest number of texels of an image we convert.
    static constexpr int MaxSide = 8192;
    static constexpr qint64 MaxTexels = 4 * 1024 * 1024;
    // Largest file we read: far more than any such image needs.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

    // The decoded image; on failure a null image and the reason in error.
    static QImage load(QString const& path, QString* error);
    // The image's size, after the same checks as load (the pixels are not
    // decoded).
    static QSize size(QString const& path, QString* error);
    // load for a file already in memory; name stands for it in messages.
    static QImage decode(QByteArray const& bytes, QString const& name, QString* error);

private:
    static bool checkSize(QString const& name, QSize const& size, QString* error);
    static QByteArray readFile(QString const& path, QString* error);
    // The checks before decoding; the reader's format name and the
    // announced size, or false with the reason.
    static bool check(QByteArray const& bytes, QString const& name, QByteArray* format, QSize* size, QString* error);
};
