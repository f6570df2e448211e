#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TccProgram;

// The widget libraries of the data folder as a build sees them: their C
// sources and include folders for one platform flavour, and the functions
// their headers declare.
namespace LibrarySources {

enum class Flavour
{
    Simulation, // compiled by the runner with KRO_SIMULATION
    Desktop,    // built with gcc into a program linked with the emulator library
};

QString librariesDir();
QStringList libraryNames();

struct Files
{
    QStringList sources;
    QStringList headers;
    QStringList includeDirs;
};

// Every source and header of the named libraries (all three by default)
// that the flavour builds; the other flavours' platform folders are left out.
Files files(Flavour flavour, QStringList const& libraries = libraryNames());

// The names of the functions a header declares (prototypes at file scope;
// macros, function pointers and annotations are not functions).
QStringList declaredFunctions(QString const& headerPath);

// gcc's arguments for the flavour: defines, include folders.
QStringList compileArguments(Flavour flavour, Files const& files);

// C source of what the runner and the generated application provide to
// the libraries, as stubs that do nothing: the application's main functions
// and, with KRO_SIMULATION, the runner's host functions.
QByteArray programStubs();

// Compiles the simulation flavour of all three libraries into tcc, as the
// runner does, with `host` (C source of what the runner provides, such as
// programStubs()) written to a file in `scratchFolder`, the emulator
// functions the libraries call added as symbols (`run`, when given, in place
// of QB2XXEMU_run), and links it. False on an error, which tcc.errors() names.
bool compileSimulation(TccProgram& tcc, QByteArray const& host, QString const& scratchFolder, void const* run = nullptr);

} // namespace LibrarySources
