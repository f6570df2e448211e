// rasterkit: converts one image into a chip format.
#include "ChipEncoder.h"
#include "ChipFormat.h"
#include "ImageInput.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void usage()
{
    QString text = QStringLiteral("Usage: rasterkit -i IMAGE -f FORMAT\n"
                                  "Converts IMAGE (a PNG, JPEG or BMP file) into a chip format. The outputs go to\n"
                                  "the folder NAME_FORMATNAME/ of the current folder, NAME being IMAGE's base name:\n"
                                  "  NAME.raw   the texels (NAME_index.raw for the paletted formats)\n"
                                  "  NAME.bin   the same as a zlib stream\n"
                                  "  NAME.rawh  a text header: resolution, format and stride\n"
                                  "  NAME_FORMATNAME_LUT/NAME_lut.raw  the palette (paletted formats only)\n"
                                  "FORMAT is one of:\n");
    // The list is built from the format table, so a format added there shows up here without an
    // edit.
    for (auto f = ChipFormat::begin(); f != ChipFormat::end(); ++f)
        text += QStringLiteral("  %1  %2\n").arg(f->number, 2).arg(QLatin1String(f->name));
    text += QStringLiteral("Exit codes: 0 done, 1 wrong arguments, 2 the image cannot be read (missing,\n"
                           "corrupt or too large), 3 an output cannot be written.\n");
    std::fputs(text.toUtf8().constData(), stderr);
}

} // namespace

// Works in a fixed order: arguments, image, encoding, then folders and files. Nothing is written
// to disk until the image has been loaded and encoded, so exit codes 1 and 2 leave no output
// folder behind.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments().mid(1);
    QString input;
    QString formatText;
    for (int i = 0; i < args.size(); ++i) {
        // An option given last without its value fails the size check and ends in the usage text,
        // as does an unknown word. When an option is repeated, its last value counts.
        if (args[i] == QLatin1String("-i") && i + 1 < args.size())
            input = args[++i];
        else if (args[i] == QLatin1String("-f") && i + 1 < args.size())
            formatText = args[++i];
        else {
            usage();
            return ToolOutput::UsageError;
        }
    }
    // toInt clears numeric for an empty or non-numeric text, so a missing -f and a format given by
    // name both end in the usage text below.
    bool numeric = false;
    int const number = formatText.toInt(&numeric);
    ChipFormat const* format = numeric ? ChipFormat::byNumber(number) : nullptr;
    if (input.isEmpty() || !format) {
        usage();
        return ToolOutput::UsageError;
    }

    QString error;
    QImage const image = ImageInput::load(input, &error);
    if (image.isNull()) {
        ToolOutput::fail(error);
        return ToolOutput::InputError;
    }
    ChipEncoder::Result const encoded = ChipEncoder::encode(image, *format);

    // Only the last suffix is dropped: "a.b.png" gives "a.b". The input's own folder goes too, so
    // the outputs land under the current folder wherever the image lies.
    QString const name = QFileInfo(input).completeBaseName();
    QString const formatName = QLatin1String(format->name);
    QString const folder = name + QLatin1Char('_') + formatName;
    QString const base = folder + QLatin1Char('/') + name + (format->paletted() ? QStringLiteral("_index") : QString());
    // Each arg() fills the lowest marker still left, so the calls must stay in the order of %1 to
    // %5.
    QString const header = QStringLiteral("/*('file properties: ', 'resolution ', %1, 'x', %2, 'format ', '%3', "
                                          "'stride ', %4, ' total size ', %5)*/\n")
                               .arg(image.width())
                               .arg(image.height())
                               .arg(formatName)
                               .arg(encoded.stride)
                               .arg(encoded.data.size());
    // mkpath also succeeds when the folder exists, so a second run replaces the files of the
    // first.
    if (!QDir().mkpath(folder)) {
        ToolOutput::fail(QStringLiteral("Could not make the folder '%1'").arg(folder));
        return ToolOutput::OutputError;
    }
    // The chain stops at the first failure, whose reason write() has already printed. Files
    // finished before it stay on disk.
    if (!ToolOutput::write(base + QStringLiteral(".raw"), encoded.data)
        || !ToolOutput::write(base + QStringLiteral(".bin"), ChipEncoder::deflate(encoded.data, 6))
        || !ToolOutput::write(base + QStringLiteral(".rawh"), header.toUtf8()))
        return ToolOutput::OutputError;
    if (format->paletted()) {
        // The folder's name is repeated inside it: pic.png in a format named PALETTED gives
        // pic_PALETTED/pic_PALETTED_LUT/pic_lut.raw.
        QString const lutFolder = folder + QLatin1Char('/') + folder + QStringLiteral("_LUT");
        if (!QDir().mkpath(lutFolder)) {
            ToolOutput::fail(QStringLiteral("Could not make the folder '%1'").arg(lutFolder));
            return ToolOutput::OutputError;
        }
        if (!ToolOutput::write(lutFolder + QLatin1Char('/') + name + QStringLiteral("_lut.raw"), encoded.palette))
            return ToolOutput::OutputError;
    }
    return ToolOutput::Success;
}
