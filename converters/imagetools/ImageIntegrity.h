#pragma once

#include <QByteArray>
#include <QString>

// Tells whether an image file is whole before it is decoded. The image
// decoders make do with less: a JPEG cut short decodes with its missing
// part filled in grey, a BMP cut short with its missing rows black, a PNG
// without its end chunk as a whole image. A converter must refuse such a
// file instead of delivering a damaged picture as a success, so the
// structure of each format we take is walked here to its end.
class ImageIntegrity
{
public:
    enum Format {
        Unknown,
        Png,
        Jpeg,
        Bmp
    };

    // The format by the file's first bytes, whatever its name says.
    static Format formatOf(QByteArray const& bytes);
    // The name Qt's image readers know the format by.
    static QByteArray readerFormat(Format format);

    // What is wrong with a file of that format ("the file is truncated",
    // "the file is corrupt: ..."), or an empty text when it is whole.
    static QString problem(QByteArray const& bytes, Format format);

private:
    static QString pngProblem(QByteArray const& bytes);
    static QString jpegProblem(QByteArray const& bytes);
    static QString bmpProblem(QByteArray const& bytes);
};
