/*
 * Turns one bitmap resource into generated C text and data files, driven by run(). One of three
 * producers, passThrough(), convertWithRasterkit() or convertWithTexsquash(), fills the record
 * describing the image and appends source and target pairs to m_Deliveries; deliver() then writes
 * the text from the record and copies the pairs. The settings must be read first, since they pick
 * the producer. deliver() must run while the work folder still exists, because the pairs of both
 * tools point into it. m_Deliveries is never cleared, so an object serves for a single run.
 */
#include "BitmapConversion.h"

#include "ChipEncoder.h"
#include "GeneratedText.h"
#include "ImageInput.h"
#include "ImageToolRunner.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The converter's own numbering of the formats, its "-f" argument.
int formatNumber(QString const& format)
{
    // The position in this list is the number handed to the tool: L8 gives 3 and PALETTED8 gives
    // 12. Inserting or reordering names changes which format the tool is asked for.
    static char const* const names[] = {"ARGB1555", "L1", "L4", "L8", "RGB332", "ARGB2", "ARGB4", "RGB565", "PALETTED",
        "L2", "PALETTED565", "PALETTED4444", "PALETTED8"};
    for (int i = 0; i < int(sizeof(names) / sizeof(names[0])); ++i) {
        if (format == QLatin1String(names[i]))
            return i;
    }
    // A name that is not listed, an empty one included, yields 0, which is also the number of
    // ARGB1555.
    return 0;
}

// The data files of every format, removed before the new ones are copied,
// so that a change of format leaves none of the former behind.
char const* const kDataSuffixes[] = {".bin", ".raw", "_index.bin", "_lut.bin", "_index.raw", "_lut.raw", "_c0.raw",
    "_c1.raw", "_b0.raw", "_b1.raw", "_c0.bin", "_c1.bin", "_b0.bin", "_b1.bin", ".jpg", ".png"};

void print(QString const& line)
{
    // fputs takes the text as it stands, so a percent sign in a path is harmless. The flush hands
    // each line on at once, even when the output goes to a pipe.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Copies a file as a whole or not at all; the copy is dated now.
bool copyFile(QString const& from, QString const& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile collects the data in a temporary file and puts it in place of the target at
    // commit(). Each early return below drops that temporary, so a failed read or write leaves the
    // target as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        qint64 const got = in.read(buffer, sizeof(buffer));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return false;
    }
    return out.commit();
}

// Gives an existing file a modification time of now, its content unchanged.
bool touchFile(QString const& path)
{
    // ReadWrite keeps the content, where WriteOnly alone would truncate it. setFileTime() works
    // only on an open file.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

// Reads width, height, format name and stride from a .rawh header.
bool scanRawh(QByteArray text, int* width, int* height, QString* format, int* stride)
{
    static char const* const forms[] = {
        "/*('file properties: ', 'resolution ', %i, 'x', %i, 'format ', '%31[A-Z0-9]', 'stride ', %i",
        "/*\n('file properties: ', 'resolution ', %i, 'x', %i, 'format ', '%31[A-Z0-9]', 'stride ', %i",
        "/*\r\n('file properties: ', 'resolution ', %i, 'x', %i, 'format ', '%31[A-Z0-9]', 'stride ', %i",
    };
    for (char const* form : forms) {
        char name[32] = {};
        // A result of 4 means that size, name and stride were all found. A shorter match may
        // already have stored width or height, so the outputs count only when the function returns
        // true. The name is cut at 31 characters, which leaves room for the terminator in the
        // 32-byte buffer.
        if (std::sscanf(text.constData(), form, width, height, name, stride) == 4) {
            *format = QString::fromLatin1(name);
            return true;
        }
    }
    return false;
}

} // namespace

BitmapConversion::BitmapConversion(ConverterOptions const& options)
    : m_Options(options)
{ }

// Returns false for every message, so that a bool method can print and leave in one statement.
// run() must not return its result: false would become exit code 0, which stands for success.
bool BitmapConversion::fail(QString const& message)
{
    print(message);
    return false;
}

// Run on a tool's outputs even after exit code 0, so that a missing or empty file stops the
// conversion before deliver() replaces anything.
bool BitmapConversion::requireFile(QString const& path)
{
    QFileInfo const info(path);
    if (!info.isFile())
        return fail(QStringLiteral("The image tool wrote no '%1'").arg(info.fileName()));
    if (info.size() == 0)
        return fail(QStringLiteral("The image tool wrote an empty '%1'").arg(info.fileName()));
    return true;
}

int BitmapConversion::run()
{
    if (!m_Options.nameIsSafe()) {
        print(QStringLiteral("Invalid resource name '%1'").arg(m_Options.name));
        return 1;
    }
    if (!m_Settings.read(m_Options.propertiesPath())) {
        print(QStringLiteral("Could not read the properties file '%1'").arg(m_Options.propertiesPath()));
        return 1;
    }

    BitmapSourceText::Record record;
    record.paletted = m_Settings.paletted();
    record.dxt1 = m_Settings.dxt1();
    // A passed-through file needs neither a tool nor a work folder, so this path ends before
    // either is set up.
    if (m_Settings.passThrough()) {
        if (!passThrough(&record))
            return 1;
        return deliver(record) ? 0 : 1;
    }

    // The resource is checked here, so that a damaged one is named as the
    // user knows it, not as the tool's copy.
    QString error;
    // convertWithTexsquash() later derives the record's dimensions from this size.
    m_ImageSize = ImageInput::size(m_Settings.resourceFile, &error);
    if (!m_ImageSize.isValid()) {
        print(error);
        return 1;
    }

    // A fresh work folder of the system, else one in the cache folder,
    // removed at the end either way.
    auto temporary = std::make_unique<QTemporaryDir>();
    QString work;
    bool fallback = false;
    if (temporary->isValid()) {
        work = temporary->path();
    } else {
        work = m_Options.cacheDir + QStringLiteral("/Temporary/");
        fallback = true;
        // The fallback folder has a fixed name, so files of an interrupted run may still be there.
        // QFile::copy() does not overwrite, and a leftover input of the same name would make the
        // copy below fail.
        QDir(work).removeRecursively();
        if (!QDir().mkpath(work)) {
            print(QStringLiteral("Could not make a work folder"));
            return 1;
        }
    }
    struct Cleanup
    {
        QString folder;
        ~Cleanup()
        {
            // The path is empty when QTemporaryDir owns the folder and removes it itself. The test
            // matters because a QDir made from an empty path means the current directory, which
            // would then be deleted.
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    } cleanup{fallback ? work : QString()};

    QFileInfo const resource(m_Settings.resourceFile);
    // The copy takes the resource name because the tools' outputs are looked up under that name.
    // With the name Logo, a resource file photo.final.png becomes Logo.png, as suffix() gives only
    // the last extension.
    QString const input = m_Options.name + QLatin1Char('.') + resource.suffix();
    if (!QFile::copy(m_Settings.resourceFile, work + QLatin1Char('/') + input)) {
        print(QStringLiteral("Could not copy '%1' into the work folder").arg(m_Settings.resourceFile));
        return 1;
    }
    bool const converted
        = m_Settings.dxt1() ? convertWithTexsquash(work, input, &record) : convertWithRasterkit(work, input, &record);
    if (!converted)
        return 1;
    // deliver() finishes before the locals are destroyed, so the files in the work folder are
    // still there to be copied.
    return deliver(record) ? 0 : 1;
}

bool BitmapConversion::passThrough(BitmapSourceText::Record* record)
{
    QFile file(m_Settings.resourceFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not read file '%1'").arg(m_Settings.resourceFile));
    QByteArray const magic = file.read(4);
    file.close();
    // The content decides, not the configured format.
    bool png = false;
    // The bytes are compared as uchar because a plain char may be signed, and 0xFF would then read
    // as -1 and never match. A file of one byte passes neither size test and ends in the last
    // branch.
    if (magic.size() >= 2 && uchar(magic[0]) == 0xFF && uchar(magic[1]) == 0xD8)
        png = false;
    else if (magic.size() >= 2 && uchar(magic[0]) == 0x89 && magic[1] == 'P')
        png = true;
    else if (magic.isEmpty())
        return fail(QStringLiteral("Unsupported input file format\nImage '%1' is empty").arg(m_Settings.resourceFile));
    else
        return fail(QStringLiteral("Unsupported input file format\nImage '%1' is neither a PNG nor a JPEG file")
                        .arg(m_Settings.resourceFile));
    // Replaces the bin or raw that read() derived from the Compressed setting, which has no effect
    // on this path.
    m_Settings.dataExtension = png ? QStringLiteral("png") : QStringLiteral("jpg");

    QString error;
    QImage const image = ImageInput::load(m_Settings.resourceFile, &error);
    if (image.isNull()) {
        print(QStringLiteral("Could not load image '%1'").arg(m_Settings.resourceFile));
        print(error);
        for (QByteArray const& format : QImageReader::supportedImageFormats())
            print(QStringLiteral("- ") + QString::fromLatin1(format));
        return false;
    }
    // Stride and size count two bytes per pixel, and size covers the whole image while height is
    // that of one cell. An image of 100 x 60 with a cell height of 20 gives height 20, stride 200,
    // size 12000 and 3 cells. The cast to qint64 comes first so that the product cannot overflow
    // an int.
    record->width = image.width();
    record->height = m_Settings.cellHeight ? int(m_Settings.cellHeight) : image.height();
    record->format = png ? QStringLiteral("PNG") : QStringLiteral("JPEG");
    record->stride = image.width() * 2;
    record->size = qint64(image.width()) * 2 * image.height();
    record->cells = m_Settings.cellCount(image.height());
    m_Deliveries.append(
        {m_Settings.resourceFile, m_Options.data(png ? QStringLiteral(".png") : QStringLiteral(".jpg"))});
    return true;
}

bool BitmapConversion::convertWithRasterkit(QString const& work, QString const& input, BitmapSourceText::Record* record)
{
    QString error;
    // The input goes as a bare file name, which the tool resolves against the work folder it is
    // started in.
    if (!ImageToolRunner::run(QStringLiteral("rasterkit"),
            {QStringLiteral("-i"), input, QStringLiteral("-f"), QString::number(formatNumber(m_Settings.format))}, work,
            &error))
        return fail(error);
    QString const& n = m_Options.name;
    // These paths mirror the folder layout expected from the tool. For Logo in L8 the data is
    // Logo_L8/Logo.raw; in PALETTED8 it is Logo_PALETTED8/Logo_index.raw, with the table in
    // Logo_PALETTED8/Logo_PALETTED8_LUT/Logo_lut.raw.
    QString const folder = work + QLatin1Char('/') + n + QLatin1Char('_') + m_Settings.format + QLatin1Char('/');
    QString const base = folder + n + (record->paletted ? QStringLiteral("_index") : QString());
    QString const raw = base + QStringLiteral(".raw");
    QString const bin = base + QStringLiteral(".bin");
    QString const lut
        = folder + n + QLatin1Char('_') + m_Settings.format + QStringLiteral("_LUT/") + n + QStringLiteral("_lut.raw");

    QFile rawh(base + QStringLiteral(".rawh"));
    if (!rawh.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("Failed to open RAWH file"));
    int width = 0;
    int height = 0;
    int stride = 0;
    QString format;
    if (!scanRawh(rawh.read(4096), &width, &height, &format, &stride))
        return fail(QStringLiteral("The RAWH file does not describe the image"));
    // The raw file is required even when the bin file is delivered, because the record's size is
    // measured on it.
    if (!requireFile(raw) || (m_Settings.compressed && !requireFile(bin)) || (record->paletted && !requireFile(lut)))
        return false;

    record->width = width;
    record->height = m_Settings.cellHeight ? int(m_Settings.cellHeight) : height;
    record->format = format;
    record->stride = stride;
    record->size = QFileInfo(raw).size();
    // Counts from the full height in the header, not from record->height, which may already be
    // that of a single cell.
    record->cells = m_Settings.cellCount(height);
    QString const e = m_Settings.dataExtension;
    if (record->paletted) {
        // Only the index data follows the Compressed setting; the lookup table is delivered raw in
        // either case.
        m_Deliveries.append({m_Settings.compressed ? bin : raw, m_Options.data(QStringLiteral("_index.") + e)});
        m_Deliveries.append({lut, m_Options.data(QStringLiteral("_lut.raw"))});
    } else {
        m_Deliveries.append({m_Settings.compressed ? bin : raw, m_Options.data(QLatin1Char('.') + e)});
    }
    return true;
}

bool BitmapConversion::convertWithTexsquash(QString const& work, QString const& input, BitmapSourceText::Record* record)
{
    QString error;
    if (!ImageToolRunner::run(QStringLiteral("texsquash"), {QStringLiteral("-i"), input}, work, &error))
        return fail(error);
    QString const e = m_Settings.dataExtension;
    // Each part becomes a delivery of its own, compressed here when the settings ask for it, since
    // this tool is only expected to write raw files.
    for (char const* part : {"_b0", "_b1", "_c0", "_c1"}) {
        QString const raw = work + QLatin1Char('/') + m_Options.name + QLatin1String(part) + QStringLiteral(".raw");
        if (!requireFile(raw))
            return false;
        QString delivered = raw;
        if (m_Settings.compressed) {
            QFile in(raw);
            if (!in.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("Could not read '%1'").arg(raw));
            // The zlib stream of the part, as the chip's inflate takes it.
            QByteArray const stream = ChipEncoder::deflate(in.readAll(), 6);
            delivered = work + QLatin1Char('/') + m_Options.name + QLatin1String(part) + QStringLiteral(".bin");
            QSaveFile out(delivered);
            if (!out.open(QIODevice::WriteOnly) || out.write(stream) != stream.size() || !out.commit())
                return fail(QStringLiteral("Could not write '%1'").arg(delivered));
        }
        m_Deliveries.append({delivered, m_Options.data(QLatin1String(part) + QLatin1Char('.') + e)});
    }
    // Rounds both sides up to a multiple of 4, the edge of a DXT1 block: 10 becomes 13 / 4 * 4 =
    // 12, while 8 stays 8. The cells are counted from the rounded height, so 62 lines with a cell
    // height of 16 become 64 and give 4 cells, not 3. Stride and size keep their 0.
    int const w = (m_ImageSize.width() + 3) / 4 * 4;
    int const h = (m_ImageSize.height() + 3) / 4 * 4;
    record->width = w;
    record->height = m_Settings.cellHeight ? int(m_Settings.cellHeight) : h;
    record->format = QStringLiteral("DXT1");
    record->cells = m_Settings.cellCount(h);
    return true;
}

bool BitmapConversion::deliver(BitmapSourceText::Record const& record)
{
    BitmapSourceText const text(m_Options.name, m_Settings);
    // Tested before the first write, so a clash leaves the earlier output untouched.
    QString const clash = text.nameClash(record);
    if (!clash.isEmpty())
        return fail(clash);
    QString const header = m_Options.generated(QStringLiteral(".h"));
    QString const source = m_Options.generated(QStringLiteral(".c"));
    if (!GeneratedText::writeText(header, text.header(record.cells)))
        return fail(QStringLiteral("Could not write '%1'").arg(header));
    if (!GeneratedText::writeText(source, text.source(record)))
        return fail(QStringLiteral("Could not write '%1'").arg(source));

    // A resource file kept in the data folder under its delivered name is
    // neither removed nor copied onto itself.
    QStringList sources;
    for (Delivery const& d : m_Deliveries)
        sources.append(QFileInfo(d.first).canonicalFilePath());
    for (char const* suffix : kDataSuffixes) {
        QString const stale = m_Options.data(QLatin1String(suffix));
        if (QFileInfo::exists(stale) && !sources.contains(QFileInfo(stale).canonicalFilePath())
            && !QFile::remove(stale))
            return fail(QStringLiteral("Could not remove '%1'").arg(stale));
    }
    QStringList dataFiles;
    for (Delivery const& d : m_Deliveries) {
        // Canonical paths resolve links, so one file reached by two routes is recognised. A target
        // that does not exist yet has an empty canonical path and therefore counts as different
        // from its source.
        bool const same = QFileInfo(d.first).canonicalFilePath() == QFileInfo(d.second).canonicalFilePath();
        // A file that is its own target is only touched, which dates it now just as a fresh copy
        // would be.
        if (!(same ? touchFile(d.second) : copyFile(d.first, d.second)))
            return fail(QStringLiteral("Could not write '%1'").arg(d.second));
        dataFiles.append(d.second);
    }
    if (!GeneratedText::writeFilesList(m_Options.filesPath(), {source, header}, dataFiles))
        return fail(QStringLiteral("Could not write '%1'").arg(m_Options.filesPath()));
    return true;
}
