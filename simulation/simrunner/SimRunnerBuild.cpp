// The in-memory build: compiler states configured with the data folder's
// TinyCC, the project's include folders, definitions and the host symbols;
// the build job with its progress, status and log framing; the unload.
#include "HostSymbols.h"
#include "LogText.h"
#include "SimMessageTypes.h"
#include "SimRunner.h"

#include <QDir>
#include <QFileInfo>

#include <libtcc.h>

#include <cstring>

namespace {

// The two marker strings are compiled before and after the project's files, so their variables
// bracket the initialised data of those files in the state's memory. The explicit initial value
// matters: a variable without one would go to the uninitialised section and mark no range there.
char const firstMarker[]
    = "void *s__Kro_VarFirst = (void *)1; void f__Kro_DummyFirst() { s__Kro_VarFirst = (void *)1; }";
char const lastMarker[] = "void *s__Kro_VarLast = (void *)1; void f__Kro_DummyLast() { s__Kro_VarLast = (void *)1; }";

} // namespace

// Returns a configured state that the caller owns and must end with tcc_delete, or null. When the
// compiler folder is unusable, BuildFailed is posted whatever `report` says; the flag only decides
// whether a log line explains it.
TCCState* SimRunner::createTccState(bool report)
{
    TCCState* state = tcc_new();
    if (!state)
        return nullptr;
    tcc_set_error_func(state, this, &SimRunner::classifyCompilerMessage);

    QString const folder = qEnvironmentVariable("KRO30_TINYCC");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        postToMain([this] { sendBuildStatus(BuildFailed); });
        if (report)
            postToMain([this] {
                sendLog(QStringLiteral("BUILD"), 0, QStringLiteral("Cannot find TinyCC distribution directory"));
            });
        tcc_delete(state);
        return nullptr;
    }
    if (!QFileInfo(folder + QStringLiteral("/lib/")).isDir()
        || !QFileInfo(folder + QStringLiteral("/include/")).isDir()) {
        postToMain([this] { sendBuildStatus(BuildFailed); });
        if (report)
            postToMain([this, folder] {
                sendLog(QStringLiteral("BUILD"), 0,
                    QStringLiteral("TinyCC distribution directory '") + folder.toHtmlEscaped()
                        + QStringLiteral("' is missing 'lib' or 'include' directories"));
            });
        tcc_delete(state);
        return nullptr;
    }
    // Must come before tcc_set_output_type, which derives the compiler's own include and library
    // paths from this folder.
    tcc_set_lib_path(state, QFile::encodeName(folder).constData());
    tcc_set_options(state, "-Wimplicit-function-declaration");

    // Several sources in one folder add its include path once: /p/a.c and /p/b.c give a single
    // /p/.
    QSet<QString> folders;
    for (QString const& path : qAsConst(sources)) {
        QString const dir = QFileInfo(path).absolutePath();
        if (folders.contains(dir))
            continue;
        folders.insert(dir);
        tcc_add_include_path(state, QFile::encodeName(dir + QLatin1Char('/')).constData());
    }
    tcc_set_output_type(state, TCC_OUTPUT_MEMORY);
    tcc_define_symbol(state, "KRO_SIMULATION", "1");
    for (QString const& definition : qAsConst(definitions)) {
        // "SIZE=4" defines SIZE as 4, "SIZE" alone takes the null branch and acts like -DSIZE, and
        // "=4" has no name and is skipped.
        QStringList const parts = definition.split(QLatin1Char('='));
        QByteArray const name = parts.value(0).toLatin1();
        if (name.isEmpty())
            continue;
        if (parts.size() >= 2)
            tcc_define_symbol(state, name.constData(), parts.at(1).toLatin1().constData());
        else
            tcc_define_symbol(state, name.constData(), nullptr);
    }
    HostSymbols::addTo(state);
    return state;
}

// Called by TinyCC on whichever thread is compiling, so it only classifies the text and queues the
// logging to the runner's thread. The text is copied into a QString first, as the compiler's
// buffer need not outlive the call.
void SimRunner::classifyCompilerMessage(void*, char const* text)
{
    SimRunner* runner = instance();
    if (!runner)
        return;
    QString const message = QString::fromUtf8(text);
    int const type = LogText::compilerMessageType(message);
    QMetaObject::invokeMethod(runner, "currentFileLog", Qt::QueuedConnection, Q_ARG(int, type),
        Q_ARG(QString, LogText::fromCompiler(message)));
}

void SimRunner::build()
{
    // Requests coalesce: with three counted and three jobs queued, the first two see 2 and 1 and
    // return, and only the last sees 0 and builds. Each job therefore needs its request counted
    // before it runs.
    if (--buildRequests != 0)
        return;
    building = true;
    QString const buildSource = QStringLiteral("BUILD");
    QString const linkerSource = QStringLiteral("LINKER");

    if (sources.isEmpty()) {
        postToMain([this, buildSource] {
            sendBuildStatus(BuildSucceeded);
            sendClearLog(buildSource);
        });
        // The program must be stopped before its state is deleted, because its code and data live
        // in that state's memory.
        stopSimulation();
        unloadProgram();
        building = false;
        return;
    }

    postToMain([this, buildSource] {
        sendBuildStatus(Building);
        sendClearLog(buildSource);
    });
    QMetaObject::invokeMethod(this, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, buildSource));

    // Nothing has been stopped yet, so a failure here leaves the previous program loaded.
    TCCState* state = createTccState(true);
    if (!state) {
        building = false;
        return;
    }

    int const total = sources.size();
    int done = 0;
    int compiled = 0;
    int failed = 0;
    postToMain([this, total] { sendBuildProgress(0, total); });
    tcc_compile_string(state, firstMarker);
    for (QString const& path : qAsConst(sources)) {
        QFileInfo const info(path);
        QString const absolute = info.absoluteFilePath();
        // Entries that are not readable .c files are not compiled, but they still count as done,
        // so the progress can reach the total.
        if (info.exists() && info.isFile() && info.isReadable() && absolute.endsWith(QLatin1String(".c"))) {
            QMetaObject::invokeMethod(this, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, absolute));
            // The job reads m_currentFile when it runs on the main thread, not now, so it relies
            // on the setCurrentFile queued just before it.
            postToMain([this] { sendBeginLog(m_currentFile); });
            if (tcc_add_file(state, QFile::encodeName(absolute).constData()) == 0)
                ++compiled;
            else
                ++failed;
            postToMain([this] { sendEndLog(m_currentFile); });
        }
        ++done;
        postToMain([this, done, total] { sendBuildProgress(done, total); });
        // A newer request makes this build stale. Leaving the loop with the count above zero also
        // keeps the link step from running, so `result` stays -1 and the state is discarded.
        if (buildRequests != 0)
            break;
    }
    tcc_compile_string(state, lastMarker);

    postToMain([this, linkerSource] { sendBeginLog(linkerSource); });
    QMetaObject::invokeMethod(this, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, linkerSource));
    int result = -1;
    // Linking needs more files compiled than failed: 3 against 2 goes ahead, 2 against 2 does not.
    if (compiled > 0 && compiled > failed && buildRequests == 0)
        result = tcc_relocate(state, TCC_RELOCATE_AUTO);
    postToMain([this, linkerSource] { sendEndLog(linkerSource); });
    QMetaObject::invokeMethod(this, "setCurrentFile", Qt::QueuedConnection, Q_ARG(QString, buildSource));

    if (result != 0) {
        postToMain([this] { sendBuildStatus(BuildFailed); });
        tcc_delete(state);
        building = false;
        return;
    }

    // Only now, with the new program linked, is the running one stopped; every earlier exit after
    // compiling leaves it untouched. It has to stop before its state is deleted below.
    stopSimulation();
    int const status = failed != 0 ? BuildPartial : BuildSucceeded;
    postToMain([this, status] { sendBuildStatus(status); });
    // tcc_get_symbol gives the address of the marker variable, not the value stored in it.
    auto* const first = static_cast<char*>(tcc_get_symbol(state, "s__Kro_VarFirst"));
    auto* const last = static_cast<char*>(tcc_get_symbol(state, "s__Kro_VarLast"));
    TCCState* const old = program;
    program = state;
    if (first && last && last >= first) {
        varFirst = first;
        varLast = last;
        // Copies the bytes from the first marker up to, but not including, the last, before the
        // new program has run, so it holds the initial values. Markers 0x400 apart give 1024
        // bytes.
        globalsSnapshot = QByteArray(first, int(last - first));
    } else {
        varFirst = nullptr;
        varLast = nullptr;
        globalsSnapshot.clear();
    }
    if (old)
        tcc_delete(old);
    for (TCCState* setter : qAsConst(setterStates))
        tcc_delete(setter);
    setterStates.clear();
    // Comes after `program` has been replaced, so that lookups through programSymbol() find the
    // new code and not the deleted state's.
    reresolveAllInstances();
    building = false;
}

// Expects the simulation to be stopped already, as build() does before calling it. Without a
// loaded program it still drops the setter states and clears both logs.
void SimRunner::unloadProgram()
{
    if (program) {
        varFirst = nullptr;
        varLast = nullptr;
        globalsSnapshot.clear();
        tcc_delete(program);
        program = nullptr;
    }
    for (TCCState* setter : qAsConst(setterStates))
        tcc_delete(setter);
    setterStates.clear();
    // With `program` null by now, programSymbol() answers null for every name.
    reresolveAllInstances();
    postToMain([this] {
        sendClearLog(QStringLiteral("BUILD"));
        sendClearLog(QStringLiteral("LINKER"));
    });
}

// The pointer leads into the loaded program's memory and is valid only until that state is deleted
// by the next successful build or an unload. Null means no program or no such symbol.
void* SimRunner::programSymbol(QString const& name) const
{
    if (!program)
        return nullptr;
    return tcc_get_symbol(program, name.toLatin1().constData());
}
