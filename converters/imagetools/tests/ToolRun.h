#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs one of the image tools to its end in a folder.
struct ToolRun
{
    int exitCode = -1;
    QString output; // standard output and error

    static ToolRun run(QString const& program, QStringList const& arguments, QString const& folder)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ToolRun r;
        if (!process.waitForStarted(60000) || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            r.output = QStringLiteral("did not run: ") + process.errorString();
            return r;
        }
        r.output = QString::fromUtf8(process.readAll());
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return r;
    }
};

// Test images.
namespace TestImages {

// 61 x 24 pixels (rows not a whole number of bytes in the small formats),
// 96 colours of blocks of 4 x 4 with varying opacity.
inline QImage blocks()
{
    QImage image(61, 24, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int const bx = x / 4;
            int const by = y / 4;
            image.setPixel(x, y, qRgba(bx * 17, by * 51, (bx * by * 13) % 256, 255 - ((bx + by) % 4) * 60));
        }
    }
    return image;
}

// A smooth opaque gradient, for the lossy block compression.
inline QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 128));
    }
    return image;
}

} // namespace TestImages
