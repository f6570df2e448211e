/*
 * Compiles a C program together with the library sources into one binary, runs it in the given
 * folder and reads the PPM frames it leaves there. build() sets the binary's path that run()
 * starts, so it has to come first; run() then replaces the kept output. Frame::load() has to
 * succeed before bright() or differing() is called, because these index the pixels without
 * checking bounds.
 */
#include "DesktopProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

DesktopProgram::DesktopProgram(QString const& folder)
    : m_Folder(folder)
{
}

QString DesktopProgram::build(QString const& source, QStringList const& extraArguments)
{
    using namespace LibrarySources;
    Files const f = files(Flavour::Desktop);
    // The binary is named after the source without its folder and suffix: DesktopPage.c becomes
    // DesktopPage in the program's folder. The path is set before gcc runs, so binary() returns it
    // even when the build fails.
    m_Binary = QDir(m_Folder).filePath(QFileInfo(source).baseName());
    QStringList arguments = compileArguments(Flavour::Desktop, f);
    QString const library =
        m_EmulatorLibrary.isEmpty() ? QStringLiteral(LOOMWRIGHT_EMULATOR_LIBRARY) : m_EmulatorLibrary;
    // The test programs bring their own main.
    if (!m_LibraryMain)
        arguments << QStringLiteral("-DVX_KRO_NO_MAIN");
    // The library follows the sources because the linker resolves symbols in the order of its
    // inputs. The rpath lets the binary find a shared library in that folder when it runs, without
    // any change to the environment.
    arguments << QStringLiteral("-Wall") << QStringLiteral("-Wextra")
              << extraArguments << QStringLiteral("-o") << m_Binary << source << f.sources << library
              << QStringLiteral("-Wl,-rpath,") + QFileInfo(library).absolutePath() << QStringLiteral("-pthread");
    QProcess gcc;
    gcc.setProcessChannelMode(QProcess::MergedChannels);
    gcc.start(QStringLiteral("gcc"), arguments);
    // Also reached when gcc could not be started. Returning destroys the QProcess, which kills a
    // gcc that is still running.
    if (!gcc.waitForFinished(120000))
        return QStringLiteral("gcc did not finish");
    QString const output = QString::fromUtf8(gcc.readAll());
    // Only a crash or a nonzero exit code counts as failure; warnings alone still give an empty
    // result.
    if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
        return QStringLiteral("gcc failed:\n") + output;
    return QString();
}

bool DesktopProgram::run(QStringList const& arguments, int timeoutMs)
{
    QProcess program;
    program.setWorkingDirectory(m_Folder);
    // The emulator plays the chip's sound; the tests listen to none, and the
    // machine's sound library would otherwise talk about its missing card.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(m_Binary, arguments);
    bool const finished = program.waitForFinished(timeoutMs);
    // The second wait lets the killed process end, so that what it printed until then can still be
    // read below.
    if (!finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    m_Output = QString::fromUtf8(program.readAll());
    return finished && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

bool Frame::load(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray const data = file.readAll();
    // "P6\n<width> <height>\n255\n" and the pixels.
    QList<QByteArray> const lines = data.left(64).split('\n');
    // The fourth piece is the start of the pixel data; its presence shows that the newline after
    // 255 was found. Pixel bytes equal to a newline only add further pieces, which are ignored.
    if (lines.size() < 4 || lines[0] != "P6" || lines[2] != "255")
        return false;
    QList<QByteArray> const size = lines[1].split(' ');
    if (size.size() != 2)
        return false;
    width = size[0].toInt();
    height = size[1].toInt();
    // The three header lines plus their three newlines: for a 480 x 272 frame 2 + 7 + 3 + 3 = 15
    // bytes.
    int const offset = lines[0].size() + lines[1].size() + lines[2].size() + 3;
    // toInt() gives 0 for text that is no number, so a bad size is refused here too. The length
    // check keeps the loop below inside the data.
    if (width <= 0 || height <= 0 || data.size() < offset + width * height * 3)
        return false;
    auto const* bytes = reinterpret_cast<unsigned char const*>(data.constData()) + offset;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

// The box is half open, x1 and y1 excluded, and must lie within the frame.
int Frame::bright(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t const c = at(x, y);
            n += channel(c, 16) >= 0xC0 && channel(c, 8) >= 0xC0 && channel(c, 0) >= 0xC0;
        }
    }
    return n;
}

// The box must lie within both frames; their sizes are not compared.
int Frame::differing(Frame const& other, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            n += at(x, y) != other.at(x, y);
    }
    return n;
}
