/*
 * Collects the C files of the widget libraries for one platform flavour and turns them into gcc
 * arguments or into a program linked in memory. files() walks the library folders and drops those
 * of other platforms; its result feeds compileArguments() for gcc and compileSimulation() for
 * libtcc. Apart from these, declaredFunctions() reads a header as text and picks out its
 * prototypes with regular expressions, without a real C parser. No state is kept between calls
 * except constant tables and patterns, so the folders are read afresh each time.
 */
#include "LibrarySources.h"

#include "TccProgram.h"

#include "qb2xxemu.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace LibrarySources {

namespace {

// The platform folders (Hdr/<name>, Src/<name>) of each flavour.
QString platformFolder(Flavour flavour)
{
    return flavour == Flavour::Simulation ? QStringLiteral("Simulation") : QStringLiteral("MSVC");
}

// Tells whether a path inside a library runs through the folder of a platform the flavour does not
// build. For the simulation, "Src/MSVC/a.c" gives true, while "Src/Simulation/a.c" and "Src/a.c"
// give false.
bool belongsToOtherPlatform(QString const& relativePath, Flavour flavour)
{
    // VX500 is the folder of neither flavour, so its files are left out of both builds.
    static const QStringList platforms{QStringLiteral("Simulation"), QStringLiteral("MSVC"), QStringLiteral("VX500")};
    QStringList const parts = relativePath.split(QLatin1Char('/'));
    // The bound stops before the last part, which is the file name and not a folder.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (platforms.contains(parts[i]) && parts[i] != platformFolder(flavour))
            return true;
    }
    return false;
}

} // namespace

// The folder is fixed when the tests are built, through a macro; cleanPath resolves any ".." in
// it, so that paths built on it compare well.
QString librariesDir()
{
    return QDir::cleanPath(QStringLiteral(LOOMWRIGHT_LIBRARIES_DIR));
}

// The order counts: files() keeps it for the sources and for the include folders, and so for the
// order in which the compiler searches them.
QStringList libraryNames()
{
    return {QStringLiteral("VX_Ixa_Hal"), QStringLiteral("VX_Kro_Framework"), QStringLiteral("VX_Kro_Widgets")};
}

Files files(Flavour flavour, QStringList const& libraries)
{
    Files result;
    // The set answers whether a folder was seen; the list in the result keeps the order of first
    // appearance, which a set would lose.
    QSet<QString> includeDirs;
    for (QString const& library : libraries) {
        QDir const root(QDir(librariesDir()).filePath(library));
        // A library without a folder adds nothing and is not reported.
        if (!root.exists())
            continue;
        QDirIterator it(root.path(), {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found.append(it.next());
        // The iterator promises no order; sorting gives the same compile order on every machine.
        found.sort();
        for (QString const& path : found) {
            // Tested relative to the library, so a folder named MSVC somewhere above the libraries
            // excludes nothing.
            if (belongsToOtherPlatform(root.relativeFilePath(path), flavour))
                continue;
            if (path.endsWith(QLatin1String(".c"))) {
                result.sources.append(path);
            } else {
                result.headers.append(path);
                // The folder of the header itself is added, so headers can be included by bare
                // file name. A folder holding just sources never becomes an include folder.
                QString const dir = QFileInfo(path).absolutePath();
                if (!includeDirs.contains(dir)) {
                    includeDirs.insert(dir);
                    result.includeDirs.append(dir);
                }
            }
        }
    }
    return result;
}

QStringList declaredFunctions(QString const& headerPath)
{
    QFile file(headerPath);
    // An unreadable header gives an empty list, the same as one without prototypes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Comments go first, since a semicolon or brace inside one would upset the steps below. The
    // match is lazy, to end at the nearest closing mark instead of the last one in the file.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    // Preprocessor lines (with their continuations) and annotation lines.
    text.remove(QRegularExpression(QStringLiteral("^[ \t]*#([^\n]*\\\\\n)*[^\n]*"),
                                   QRegularExpression::MultilineOption));
    // The whole line goes: an annotation left in without a semicolon would join the declaration
    // after it and hide its name.
    text.remove(QRegularExpression(QStringLiteral("^[ \t]*KRO_[A-Z_]+[ \t]*\\([^\n]*"),
                                   QRegularExpression::MultilineOption));
    // Braced bodies (structures, enumerations) are never prototypes.
    static const QRegularExpression braces(QStringLiteral("\\{[^{}]*\\}"));
    // The pattern matches just innermost pairs, so nesting is peeled from the inside: for "struct
    // { union { int a; } u; }" the first round removes the union's body and the second the
    // structure's.
    while (text.contains(braces))
        text.replace(braces, QStringLiteral(" "));
    // The captured name is the identifier before the single pair of parentheses that ends the
    // statement. "extern int Foo(void)" gives Foo; "int (*cb)(int)" does not match, as no name
    // stands before its first parenthesis.
    static const QRegularExpression prototype(
        QStringLiteral("^(?:extern\\s+)?[A-Za-z_][\\w\\s\\*]*?[\\s\\*]([A-Za-z_]\\w*)\\s*\\([^()]*\\)$"));
    QStringList names;
    for (QString statement : text.split(QLatin1Char(';'))) {
        // Line breaks and runs of blanks become single spaces, so a prototype spread over several
        // lines is matched as one.
        statement = statement.simplified();
        // "typedef int Fn(int)" would otherwise pass for a prototype of Fn.
        if (statement.startsWith(QLatin1String("typedef")))
            continue;
        QRegularExpressionMatch const match = prototype.match(statement);
        if (match.hasMatch())
            names.append(match.captured(1));
    }
    return names;
}

// Gives no sources, output name or libraries; the caller appends them. `files` should come from
// files() with the same flavour, or defines and folders disagree.
QStringList compileArguments(Flavour flavour, Files const& files)
{
    QStringList arguments{QStringLiteral("-std=gnu11")};
    if (flavour == Flavour::Simulation)
        arguments.append(QStringLiteral("-DKRO_SIMULATION"));
    for (QString const& dir : files.includeDirs)
        arguments << QStringLiteral("-I") + dir;
    arguments << QStringLiteral("-I") + QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR)
              << QStringLiteral("-I") + QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR);
    return arguments;
}

QByteArray programStubs()
{
    // The host functions depend on KRO_SIMULATION, so this text must be compiled with the same
    // defines as the libraries. The running stub answers 0, meaning that the program is not to
    // run.
    return R"(
#include <stdio.h>
void Vx_Main__Start(void) { }
void Vx_Main__Update(void) { }
void Vx_Main__Render(void) { }
void Vx_Main__Idle(void) { }
void Vx_Main__End(void) { }
#ifdef KRO_SIMULATION
typedef struct QB2XXEMU_Emulator QB2XXEMU_Emulator;
int Vx_Main__Running__KRO(void) { return 0; }
void Vx_Main__Start__KRO(void) { }
void Vx_Main__Update__KRO(void) { }
void Vx_Main__Render__KRO(void) { }
void Vx_Main__Idle__KRO(void) { }
void Vx_Main__End__KRO(void) { }
void LogError__KRO(const char *text) { (void)text; }
void LogWarning__KRO(const char *text) { (void)text; }
void LogMessage__KRO(const char *text) { (void)text; }
void Vx_Sleep__KRO(int milliseconds) { (void)milliseconds; }
void Vx_MainReady__KRO(QB2XXEMU_Emulator *emulator) { (void)emulator; }
#endif
)";
}

bool compileSimulation(TccProgram& tcc, QByteArray const& host, QString const& scratchFolder, void const* run)
{
    Files const f = files(Flavour::Simulation);
    QString const hostPath = QDir(scratchFolder).filePath(QStringLiteral("host.c"));
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(host) != host.size())
        return false;
    // Closing writes out the buffered text before tcc opens the file by its path.
    file.close();
    // Defines, include folders and symbols are set before the first addFile, which compiles with
    // what is set by then.
    tcc.define(QStringLiteral("KRO_SIMULATION"));
    tcc.define(QStringLiteral("VX_KRO_NO_MAIN"));
    for (QString const& include : f.includeDirs)
        tcc.addIncludePath(include);
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR));
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR));
    // The program is linked in memory against these addresses. A given `run` is added under the
    // name QB2XXEMU_run, so the libraries call it unchanged; as it arrives as a plain pointer, its
    // signature must match by the caller's care.
    for (auto const& [name, function] : std::initializer_list<std::pair<char const*, void const*>>{
             {"QB2XXEMU_defaults", reinterpret_cast<void const*>(&QB2XXEMU_defaults)},
             {"QB2XXEMU_run", run ? run : reinterpret_cast<void const*>(&QB2XXEMU_run)},
             {"QB2XXEMU_stop", reinterpret_cast<void const*>(&QB2XXEMU_stop)},
             {"QB2XXEMU_destroy", reinterpret_cast<void const*>(&QB2XXEMU_destroy)},
             {"QB2XXEMU_isRunning", reinterpret_cast<void const*>(&QB2XXEMU_isRunning)},
             {"QB2XXEMU_transfer", reinterpret_cast<void const*>(&QB2XXEMU_transfer)},
             {"QB2XXEMU_chipSelect", reinterpret_cast<void const*>(&QB2XXEMU_chipSelect)}})
        tcc.addSymbol(name, function);
    bool compiled = tcc.addFile(hostPath);
    // addFile stands before `compiled` so that it runs even after a failure, and tcc.errors()
    // covers all the sources.
    for (QString const& source : f.sources)
        compiled = tcc.addFile(source) && compiled;
    // Linking is tried just when everything compiled; symbols can be looked up after it succeeds.
    return compiled && tcc.relocate();
}

} // namespace LibrarySources
