// Writes the seed inputs of the image-input fuzz target into the folder
// named on the command line: the test images in every file form the
// converters take (PNG with opacity, JPEG, BMP, a BMP of runs), small so
// that the fuzzer's changes reach every part of them.
#include "TestImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    QDir const folder(QString::fromLocal8Bit(argv[1]));
    QImage const icon = TestImages::icon().scaled(16, 16);
    QImage const blocks = TestImages::blocks();
    struct Seed
    {
        char const* name;
        QByteArray bytes;
    } const seeds[] = {
        {"icon.png", TestImages::encoded(icon, "PNG")},
        {"blocks.png", TestImages::encoded(blocks, "PNG")},
        {"icon.jpg", TestImages::encoded(icon, "JPEG")},
        {"blocks.bmp", TestImages::encoded(blocks.convertToFormat(QImage::Format_RGB32), "BMP")},
        {"runs.bmp", TestImages::rle8Bitmap()},
    };
    for (Seed const& seed : seeds) {
        QFile out(folder.filePath(QLatin1String(seed.name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
