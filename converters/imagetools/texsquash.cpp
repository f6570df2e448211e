// texsquash: block-compresses one image for the chip.
#include "Dxt1Encoder.h"
#include "ImageInput.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// Goes to standard error; the exit codes listed here are a promise to callers and have to agree
// with the ToolOutput values that main returns.
void usage()
{
    std::fputs("Usage: texsquash -i IMAGE\n"
               "Block-compresses IMAGE (a PNG, JPEG or BMP file; padded to a multiple of 4\n"
               "pixels each way) into four files in the current folder, NAME being\n"
               "IMAGE's base name:\n"
               "  NAME_b0.raw, NAME_b1.raw  low and high bit of each texel's weight (L1)\n"
               "  NAME_c0.raw, NAME_c1.raw  the two end colours of each 4 x 4 block (RGB565)\n"
               "Exit codes: 0 done, 1 wrong arguments, 2 the image cannot be read (missing,\n"
               "corrupt or too large), 3 an output cannot be written.\n",
        stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument is the program's own name.
    QStringList const args = app.arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("-i") || args[1].isEmpty()) {
        usage();
        return ToolOutput::UsageError;
    }
    QString error;
    QImage const image = ImageInput::load(args[1], &error);
    // A null image is the sign of failure, and the error text is used only then.
    if (image.isNull()) {
        ToolOutput::fail(error);
        return ToolOutput::InputError;
    }
    Dxt1Encoder::Result const r = Dxt1Encoder::encode(image);
    // Drops the folder and the last suffix only: "art/logo.v2.png" gives "logo.v2", so the outputs
    // land in the current folder whatever folder the image is in.
    QString const name = QFileInfo(args[1]).completeBaseName();
    // The chain stops at the first write that fails: the remaining files are not attempted and the
    // exit code is OutputError.
    if (!ToolOutput::write(name + QStringLiteral("_b0.raw"), r.b0)
        || !ToolOutput::write(name + QStringLiteral("_b1.raw"), r.b1)
        || !ToolOutput::write(name + QStringLiteral("_c0.raw"), r.c0)
        || !ToolOutput::write(name + QStringLiteral("_c1.raw"), r.c1))
        return ToolOutput::OutputError;
    return ToolOutput::Success;
}
