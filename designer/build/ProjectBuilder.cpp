/*
 * Turns a build request into a queue of steps and works it off one at a time, running the external
 * tools asynchronously. buildProject picks the desktop or the microcontroller route; either one
 * checks its tools, calls startBuild, queues compile and link steps and adds a Final step that
 * unlocks the user interface. queueNext starts the next step, and finishProcessStep calls it again
 * once a process has ended. The steps share m_Failed and m_ToolMissing, which decide what later
 * steps still do. Tool output passes through m_Parser to the view and the problem log.
 */
#include "ProjectBuilder.h"

#include "CommandTemplates.h"

#include <EnvironmentExpander.h>
#include <ProblemLog.h>
#include <Prompt.h>
#include <SettingsProgrammer.h>
#include <SettingsToolchain.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

namespace {

// Fills the file placeholders of commands that are only displayed or tested for their program, not
// run.
const QString kStar = QStringLiteral("*");

// Keeps the first occurrence of each path, in order.
void addOnce(QStringList& list, QSet<QString>& seen, const QString& path)
{
    if (!seen.contains(path)) {
        seen.insert(path);
        list.append(path);
    }
}

// "a.b.c" gives "c", and a name without a dot gives an empty string. Case is kept, so the
// comparisons in collectSources accept "c" but not "C".
QString suffixAfterLastDot(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The file name up to its first ".".
QString baseNameOf(const QString& path)
{
    // "main.board.c" gives "main", so different sources can share a base name;
    // makeUniqueObjectName keeps their objects apart.
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

// Sources (".c") and include folders (of ".h") of a list of paths.
void collectSources(const QStringList& paths, QStringList& sources, QSet<QString>& seenSources, QStringList& includes,
    QSet<QString>& seenIncludes)
{
    // A header contributes its folder, so ten headers in one folder add a single include path.
    // Files with other suffixes are skipped. The seen sets belong to the caller, which lets
    // several calls fill the same lists without duplicates.
    for (const QString& path : paths) {
        const QString suffix = suffixAfterLastDot(path);
        if (suffix == QLatin1String("c"))
            addOnce(sources, seenSources, QFileInfo(path).absoluteFilePath());
        else if (suffix == QLatin1String("h"))
            addOnce(includes, seenIncludes, QFileInfo(path).absolutePath());
    }
}

// Settings texts are trusted: their environment references are expanded.
QStringList expanded(const QStringList& texts)
{
    QStringList result;
    for (const QString& text : texts)
        result.append(expandEnvironmentStrings(text));
    return result;
}

// Accepts "libx.so" and the versioned "libx.so.1", but not "libx.sock".
bool isSharedLibrary(const QString& name)
{
    return name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."));
}

} // namespace

ProjectBuilder::ProjectBuilder(const SettingsToolchain* toolchains, const SettingsProgrammer* programmers,
    ProblemLog* problems, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_Toolchains(toolchains)
    , m_Programmers(programmers)
    , m_Problems(problems)
    , m_Window(window)
{
    // The callbacks read m_View when they fire, so a view set after construction still receives
    // the output.
    m_Parser.showLine = [this](const QString& line) { showLine(line); };
    m_Parser.showProgress = [this](const QString& text) { m_View.appendProgress(text); };
    m_Parser.addProblem = [this](const BuildOutputParser::Problem& problem) {
        if (m_Problems)
            m_Problems->add(problem.type, problem.group, problem.message);
    };
}

ProjectBuilder::~ProjectBuilder() = default;

void ProjectBuilder::setOutputView(QTextEdit* view)
{
    m_View.setView(view);
}

void ProjectBuilder::setProgressBar(QProgressBar* bar)
{
    m_ProgressBar = bar;
}

// For "/p/Demo.x", target "T" and toolchain "G" this gives "/p/Build/T/G", without a final slash.
// Building and browsing both use it, so they agree on where the program lies.
QString ProjectBuilder::buildFolder(const QString& projectFile, const QString& target, const QString& toolchain)
{
    return QFileInfo(projectFile).absolutePath() + QStringLiteral("/Build/") + target + QLatin1Char('/') + toolchain;
}

bool ProjectBuilder::isDesktopBuild(const QString& definitionsText)
{
    // The three display modules of the PC-side runtime, and this system's own
    // desktop platform, which runs the chip in the emulator on Linux.
    for (const char* name : {"KM113AU_WH50C", "KV216CU50A", "KV216C50A", "VX_PLATFORM_DESKTOP"}) {
        // A plain substring search over the joined definitions: the name counts wherever it
        // occurs, also inside a longer name or in a value.
        if (definitionsText.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// True means that the target is now up to date, whether or not a copy was needed. The size is
// compared as well as the time, so a source swapped for an older file of another length is still
// copied.
bool ProjectBuilder::copyWhenChanged(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.exists()) {
        if (to.size() == from.size() && to.lastModified() >= from.lastModified())
            return true;
        // QFile::copy refuses to overwrite an existing file, so the old one has to go first.
        if (!QFile::remove(target))
            return false;
    }
    return QFile::copy(source, target);
}

// ---------------------------------------------------------------- starting a build

void ProjectBuilder::buildProject(bool upload)
{
    // m_Building stays set until the queue has run empty, so a second request during a build is
    // ignored and cannot clear the queue under a running tool.
    if (m_Building || !m_Hooks.request)
        return;
    const BuildRequest request = m_Hooks.request();
    if (request.projectFile.isEmpty())
        return;
    const ToolchainEntry toolchain
        = m_Toolchains->getToolchain(m_Hooks.toolchainName ? m_Hooks.toolchainName() : QString());
    const QStringList definitions = toolchain.Definition + request.definitions;
    // This text serves the checks below. The list handed on still holds "=(1)", and each build
    // route removes it for itself.
    const QString definitionsText = definitions.join(QLatin1Char(';')).remove(QStringLiteral("=(1)"));

    // Has to come before the desktop check: KM113AU_WH50C alone would make isDesktopBuild true,
    // and the unsupported combination would be built as a desktop program.
    if (definitionsText.contains(QLatin1String("VX500_PLATFORM"), Qt::CaseInsensitive)
        && definitionsText.contains(QLatin1String("KM113AU_WH50C"), Qt::CaseInsensitive)) {
        const QString target = m_Hooks.buildTargetText ? m_Hooks.buildTargetText() : request.target;
        const QString name = m_Hooks.toolchainText ? m_Hooks.toolchainText() : toolchain.Name;
        Prompt::warning(m_Window, QStringLiteral("KRO"),
            target + tr(" does not support build with toolchain: ") + name
                + tr(" in KRO. However, you may export and build it."));
        return;
    }
    if (isDesktopBuild(definitionsText)) {
        buildDesktop(request, toolchain, definitions, upload);
        return;
    }
    buildMicrocontroller(request, toolchain, definitions, upload);
}

// Called after the tool checks, so a refused build leaves the user interface unlocked and the
// earlier output readable. The lock set here is released by the Final step, so whoever calls this
// must go on to queueFinalAndStart.
void ProjectBuilder::startBuild()
{
    // Whatever an earlier build left queued belongs to that build.
    m_Queue.clear();
    m_Running = false;
    m_Failed = false;
    m_ToolMissing = false;
    if (m_Hooks.lockUserInterface)
        m_Hooks.lockUserInterface(true);
    setBuilding(true);
    m_View.clear();
    m_Parser.startBuild();
}

QProcessEnvironment ProjectBuilder::environmentWithPath(const QStringList& environmentPath) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each element goes in front of the PATH built so far, so the last one listed is searched
    // first: A and B before P give B, A, P. The change is made in a copy; the designer's own
    // environment stays as it is.
    for (const QString& element : environmentPath) {
        const QString path = environment.value(QStringLiteral("PATH"));
        environment.insert(QStringLiteral("PATH"), expandEnvironmentStrings(element) + QDir::listSeparator() + path);
    }
    return environment;
}

// Makes each command with dummy files just to get its program, split and expanded exactly as for
// the real run. The first program not found ends the check, so the user sees one message. A
// template without words has an empty program and counts as not found.
bool ProjectBuilder::compilersAndLinkersExist(const ToolchainEntry& toolchain, const QString& compilerTitle,
    const QString& linkerTitle, const QString& text) const
{
    for (const QString& line : toolchain.CompilerCommand) {
        if (!QFileInfo::exists(CommandTemplates::makeCompileCommand(line, kStar, kStar, {}, {}).program)) {
            Prompt::critical(m_Window, compilerTitle, text);
            return false;
        }
    }
    for (const QString& line : toolchain.LinkerCommand) {
        if (!QFileInfo::exists(CommandTemplates::makeLinkCommand(line, kStar, {}, {}).program)) {
            Prompt::critical(m_Window, linkerTitle, text);
            return false;
        }
    }
    return true;
}

// Returns the number of steps queued, which is also the next free progress index. Three sources
// with two compiler commands and one linker command give 3 * 2 + 1 = 7 steps, numbered 0 to 6.
int ProjectBuilder::queueCompileAndLink(const ToolchainEntry& toolchain, const BuildPlan& plan)
{
    // Each compiler command is shown once with "*" for the files, since the compile steps
    // themselves show just the source as their heading.
    for (const QString& line : toolchain.CompilerCommand)
        m_Parser.parse(
            CommandTemplates::makeCompileCommand(line, kStar, kStar, plan.includes, plan.definitions).displayLine()
                + QLatin1Char('\n'),
            false, false);

    int index = 0;
    QSet<QString> names;
    QStringList objects;
    for (const QString& source : plan.sources) {
        // The set of used names spans all sources: a/main.c and b/main.c become "main" and
        // "main2", so neither object overwrites the other.
        const QString object
            = plan.objectFolder + CommandTemplates::makeUniqueObjectName(names, baseNameOf(source)) + plan.objectSuffix;
        objects.append(object);
        for (int n = 0; n < toolchain.CompilerCommand.size(); ++n) {
            Step step;
            step.kind = Step::Compile;
            step.index = index++;
            // Source and command number together make the group, so the problem entries of one
            // compile step stay apart from those of the others.
            step.group = QStringLiteral("TOOLCHAIN:") + source + QLatin1Char(':') + QString::number(n);
            step.heading = source;
            step.status = tr("Compiling ") + QFileInfo(source).fileName();
            step.command = CommandTemplates::makeCompileCommand(
                toolchain.CompilerCommand[n], object, source, plan.includes, plan.definitions);
            step.environment = plan.environment;
            step.output = object;
            step.outputPrefix = plan.outputPrefix;
            m_Queue.push_back(step);
        }
    }
    // Expanded here because expand leaves inserted values alone; an environment reference in a
    // library path would otherwise reach the linker as text.
    const QStringList libraries = expanded(toolchain.LibraryPath);
    for (int n = 0; n < toolchain.LinkerCommand.size(); ++n) {
        const QString& line = toolchain.LinkerCommand[n];
        Step step;
        step.kind = Step::Link;
        step.index = index++;
        step.group = QStringLiteral("TOOLCHAIN:Linking:") + QString::number(n);
        // The heading shows "*" in place of what may be a very long object list; the command below
        // gets the real objects.
        step.heading = CommandTemplates::makeLinkCommand(line, plan.programFile, {kStar}, libraries).displayLine()
            + QStringLiteral("\nLinking ...");
        step.status = tr("Linking ...");
        step.command = CommandTemplates::makeLinkCommand(line, plan.programFile, objects, libraries);
        step.environment = plan.environment;
        step.output = plan.programFile;
        step.outputPrefix = plan.outputPrefix;
        m_Queue.push_back(step);
    }
    return index;
}

// The Final step goes behind the process steps but is not counted in processSteps. The bar is set
// up before queueNext, because a step can end at once and move the bar during that call.
void ProjectBuilder::queueFinalAndStart(const QString& binFolder, int processSteps)
{
    Step final;
    final.kind = Step::Final;
    final.folder = binFolder;
    m_Queue.push_back(final);
    if (m_ProgressBar) {
        m_ProgressBar->setMaximum(processSteps);
        m_ProgressBar->setValue(0);
        m_ProgressBar->show();
    }
    queueNext();
}

void ProjectBuilder::buildMicrocontroller(
    const BuildRequest& request, const ToolchainEntry& toolchain, const QStringList& definitions, bool upload)
{
    const QString missingTitle = tr("VX5XX Toolchain not found");
    const QString missingText = QStringLiteral("VX5XX Toolchain was not found on this system");
    if (!compilersAndLinkersExist(toolchain, missingTitle, missingTitle, missingText))
        return;
    ProgrammerEntry programmer;
    if (upload) {
        // Without the hook the index is -1, which the range check turns into the same message as
        // an empty programmer list.
        const int index = m_Hooks.programmerIndex ? m_Hooks.programmerIndex() : -1;
        if (index < 0 || index >= m_Programmers->programmers.size()) {
            Prompt::warning(m_Window, QStringLiteral("KRO"),
                tr("No programmer is set up, so nothing can be uploaded. "
                   "Add one to Programmer.config and start the designer again."));
            return;
        }
        programmer = m_Programmers->programmers[index];
        // Tested before anything is compiled, so an absent upload tool is reported at once and not
        // after a long build.
        for (const QString& line : programmer.ProgrammerCommand) {
            if (!QFileInfo::exists(CommandTemplates::makeProgrammerCommand(line, kStar).program)) {
                Prompt::critical(m_Window, missingTitle, missingText);
                return;
            }
        }
    }

    startBuild();

    BuildPlan plan;
    QSet<QString> seenSources;
    QSet<QString> seenIncludes;
    // Project files are collected first, then the library's, then the toolchain's include paths,
    // and the include list keeps that order.
    collectSources(request.sources, plan.sources, seenSources, plan.includes, seenIncludes);
    const QDir fatfs(QDir::cleanPath(qEnvironmentVariable("KRO30_LIBRARIES") + QStringLiteral("/ThirdPartyLib/fatfs")));
    QStringList fatfsFiles;
    // Sorting by name keeps the compile and link order the same from run to run. A folder that
    // does not exist lists no files, so nothing is added.
    for (const QString& name : fatfs.entryList(QDir::Files, QDir::Name))
        fatfsFiles.append(fatfs.filePath(name));
    // Uses the same seen sets as the project's sources, so a library file that the project lists
    // too is compiled once.
    collectSources(fatfsFiles, plan.sources, seenSources, plan.includes, seenIncludes);

    const QString build = buildFolder(request.projectFile, request.target, toolchain.Name);
    plan.objectFolder = build + QStringLiteral("/Obj/");
    const QString binFolder = build + QStringLiteral("/Bin/");
    QDir().mkpath(plan.objectFolder);
    QDir().mkpath(binFolder);
    // baseNameOf cuts at the first dot, so "Demo.x" gives the program path "Bin/Demo" inside the
    // build folder.
    plan.programFile = binFolder + baseNameOf(request.projectFile);
    // The templates add the objects' and the program's endings themselves.
    plan.outputPrefix = true;
    plan.environment = environmentWithPath(toolchain.EnvironmentPath);
    for (const QString& path : toolchain.IncludePath)
        addOnce(plan.includes, seenIncludes, expandEnvironmentStrings(path));
    // Joining and splitting again breaks up entries that hold several definitions: "A=(1);B=2"
    // becomes "A" and "B=2". Empty parts are dropped.
    plan.definitions
        = definitions.join(QLatin1Char(';')).remove(QStringLiteral("=(1)")).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    // Upload steps go on counting from here, so the final index equals the number of process steps
    // and serves as the bar's maximum.
    int index = queueCompileAndLink(toolchain, plan);
    if (upload) {
        const QProcessEnvironment programmerEnvironment = environmentWithPath(programmer.EnvironmentPath);
        for (int n = 0; n < programmer.ProgrammerCommand.size(); ++n) {
            Step step;
            step.kind = Step::Upload;
            step.index = index++;
            step.group = QStringLiteral("TOOLCHAIN:Uploading:") + QString::number(n);
            step.heading = QStringLiteral("Uploading");
            step.status = tr("Uploading");
            // The programmer gets the same path as the linker, without an ending.
            step.command = CommandTemplates::makeProgrammerCommand(programmer.ProgrammerCommand[n], plan.programFile);
            step.environment = programmerEnvironment;
            m_Queue.push_back(step);
        }
    }
    queueFinalAndStart(binFolder, index);
}

// Differs from the microcontroller route in what the templates are given: objects carry ".o"
// already, and each include path and definition carries its compiler option. With run set, the
// program is started after the build.
void ProjectBuilder::buildDesktop(
    const BuildRequest& request, const ToolchainEntry& toolchain, const QStringList& definitions, bool run)
{
    if (!compilersAndLinkersExist(toolchain, tr("x86 Toolchain Compiler not found"),
            tr("x86 Toolchain Linker not found"), QStringLiteral("x86 Toolchain was not found on this system")))
        return;

    startBuild();

    BuildPlan plan;
    // Collected without "-I" so that duplicates are found by their plain path; the option is put
    // in front once the list is complete.
    QStringList includes;
    QSet<QString> seenSources;
    QSet<QString> seenIncludes;
    collectSources(request.sources, plan.sources, seenSources, includes, seenIncludes);

    const QString build = buildFolder(request.projectFile, request.target, toolchain.Name);
    plan.objectFolder = build + QStringLiteral("/Obj/");
    plan.objectSuffix = QStringLiteral(".o");
    const QString binFolder = build + QStringLiteral("/Bin");
    QDir().mkpath(plan.objectFolder);
    QDir().mkpath(binFolder);
    plan.programFile = binFolder + QLatin1Char('/') + baseNameOf(request.projectFile);
    plan.environment = environmentWithPath(toolchain.EnvironmentPath);
    for (const QString& path : toolchain.IncludePath)
        addOnce(includes, seenIncludes, expandEnvironmentStrings(path));
    for (const QString& path : qAsConst(includes))
        plan.includes.append(QStringLiteral("-I") + path);
    // The loop variable is a copy because remove changes it in place: "X=(1)" becomes "-DX", while
    // "X=2" becomes "-DX=2".
    for (QString definition : definitions)
        plan.definitions.append(QStringLiteral("-D") + definition.remove(QStringLiteral("=(1)")));

    queueFinalAndStart(binFolder, queueCompileAndLink(toolchain, plan));
    const QString programFile = plan.programFile;

    // While the first tool runs: the emulator library the program loads, and
    // the converted data it reads, next to the program. A copy is replaced
    // when its source has changed, so a rebuilt library or a reconverted
    // image is never shadowed by an old copy.
    const QDir runtime(
        QDir::cleanPath(qEnvironmentVariable("KRO30_LIBRARIES") + QStringLiteral("/VX_Ixa_Hal/Bin/Linux")));
    for (const QString& name : runtime.entryList(QDir::Files, QDir::Name)) {
        // A failed copy is logged and does not fail the build.
        if (isSharedLibrary(name) && !copyWhenChanged(runtime.filePath(name), binFolder + QLatin1Char('/') + name))
            qWarning().noquote() << "Build: cannot copy" << runtime.filePath(name) << "to" << binFolder;
    }
    // QDir takes an empty path as the working folder, so without this test the files found there
    // would be copied next to the program.
    if (!request.dataDir.isEmpty()) {
        const QDir data(request.dataDir);
        for (const QString& name : data.entryList(QDir::Files, QDir::Name)) {
            if (!copyWhenChanged(data.filePath(name), binFolder + QLatin1Char('/') + name))
                qWarning().noquote() << "Build: cannot copy" << data.filePath(name) << "to" << binFolder;
        }
    }

    if (run) {
        // Queued after the copying above, so the program cannot start before that is done, and
        // behind the Final step, so the user interface is unlocked by then. It has no progress
        // index because the bar is hidden already.
        Step step;
        step.kind = Step::Run;
        step.output = programFile;
        step.folder = binFolder;
        m_Queue.push_back(step);
        // The queue may have run empty already (a build without processes).
        queueNext();
    }
}

// ---------------------------------------------------------------- the queue

void ProjectBuilder::queueNext()
{
    // Steps that end at once (skipped ones, a tool that cannot start) come
    // back here from inside a step; the loop below takes their successor, so
    // a long chain never nests.
    if (m_InQueueNext)
        return;
    m_InQueueNext = true;
    // A process step returns with m_Running still set, which ends the loop until finishProcessStep
    // comes back here. A step that is done at once clears the flag, and the loop goes on to the
    // next.
    while (!m_Running && !m_Queue.empty()) {
        // Copied, because pop_front destroys the element in the queue.
        const Step step = m_Queue.front();
        m_Queue.pop_front();
        // Set before the step runs: a step that ends at once clears it inside runStep, and setting
        // it afterwards would stall the queue.
        m_Running = true;
        runStep(step);
    }
    m_InQueueNext = false;
    // Comes after m_InQueueNext is cleared, so a listener that starts another build from the
    // status signal finds the queue usable.
    if (!m_Running && m_Queue.empty())
        setBuilding(false);
}

void ProjectBuilder::runStep(const Step& step)
{
    switch (step.kind) {
    case Step::Compile:
    case Step::Link:
    case Step::Upload:
        runProcessStep(step);
        break;
    case Step::Final:
        runFinalStep(step);
        break;
    case Step::Run:
        runRunStep(step);
        break;
    }
}

// Deletes what an earlier build left, so a file found after the step was written by this run.
// Upload steps have no output, and the program just linked stays for them.
void ProjectBuilder::removeOldOutput(const Step& step) const
{
    if (step.output.isEmpty())
        return;
    QFile::remove(step.output);
    if (!step.outputPrefix)
        return;
    // The tool chose the ending, so the files are found by pattern: for "Obj/main" this removes
    // "main.o" and "main.d" but not "main2.o".
    const QFileInfo info(step.output);
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

void ProjectBuilder::runProcessStep(const Step& step)
{
    // A tool that cannot be started stops every later tool; a failed tool
    // stops linking and uploading, while the other sources still compile.
    if (m_ToolMissing || (m_Failed && step.kind != Step::Compile)) {
        m_Running = false;
        setProgress(step.index);
        return;
    }
    removeOldOutput(step);

    auto* process = new QProcess(this);
    // Sent before startStep and not as error output, so the heading cannot end up in a problem
    // entry.
    m_Parser.parse(step.heading + QLatin1Char('\n'), false, false);
    setStatus(step.status);
    m_Parser.startStep(step.group);
    // Paired with clearMarked in finishProcessStep; the entries this step adds fall between the
    // two calls.
    if (m_Problems)
        m_Problems->markClear(step.group);

    const bool progressLines = step.kind == Step::Upload;
    // Each stream decodes on its own, so a character split between two reads
    // is never broken.
    auto outDecoder = std::make_shared<std::unique_ptr<QTextDecoder>>(QTextCodec::codecForName("UTF-8")->makeDecoder());
    // The lambdas are copied into the connections. The shared pointers let every copy carry on
    // with the same decoder state, which a decoder per copy would lose.
    auto errDecoder = std::make_shared<std::unique_ptr<QTextDecoder>>(QTextCodec::codecForName("UTF-8")->makeDecoder());
    auto readOut = [this, process, outDecoder, progressLines] {
        m_Parser.parse((*outDecoder)->toUnicode(process->readAllStandardOutput()), false, progressLines);
    };
    auto readErr = [this, process, errDecoder, progressLines] {
        m_Parser.parse((*errDecoder)->toUnicode(process->readAllStandardError()), true, progressLines);
    };
    connect(process, &QProcess::readyReadStandardOutput, this, readOut);
    connect(process, &QProcess::readyReadStandardError, this, readErr);
    // Shared by the copies of finish held by both connections, so the step is closed once
    // whichever signal comes first. A second pass would start another step too early.
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, process, step, finished, readOut, readErr] {
        if (*finished)
            return;
        *finished = true;
        // Drains what is still buffered; finishProcessStep closes the parser's step, and later
        // text would miss its group.
        readOut();
        readErr();
        finishProcessStep(process, step);
    };
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, finish);
    connect(process, &QProcess::errorOccurred, this, [this, process, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash is followed by finished
        // Both flags must be set before finish, which goes on to queueNext: m_ToolMissing makes
        // the remaining tools skip, and m_Failed makes the result "Failed". finish is called here
        // because no finished signal follows a failed start.
        m_ToolMissing = true;
        m_Failed = true;
        m_Parser.parse(
            tr("%1 cannot be started: %2").arg(process->program(), process->errorString()) + QLatin1Char('\n'), false,
            false);
        finish();
    });
    process->setProcessEnvironment(step.environment);
    // The program checked before the build is the one started: a relative
    // path stays relative to the working folder, and is never looked up in
    // PATH instead.
    process->start(QFileInfo(step.command.program).absoluteFilePath(), step.command.arguments, QIODevice::ReadWrite);
}

void ProjectBuilder::finishProcessStep(QProcess* process, const Step& step)
{
    // This runs inside a signal of the process itself, so it must not be deleted on the spot.
    process->deleteLater();
    // Text the tool left without a final line feed is its own line, and its
    // last diagnostic is filed under this step, never under the next one.
    m_Parser.endStep();
    // A process that did not start has no exit status worth reading, and its message has been
    // shown already.
    if (!m_ToolMissing && process->state() == QProcess::NotRunning) {
        // Checked before the exit code, which means nothing after a crash.
        if (process->exitStatus() == QProcess::CrashExit) {
            m_Failed = true;
            showLine(tr("%1 crashed").arg(QFileInfo(step.command.program).fileName()));
        } else if (process->exitCode() != 0) {
            m_Failed = true;
            showLine(tr("%1 ended with exit code %2")
                         .arg(QFileInfo(step.command.program).fileName())
                         .arg(process->exitCode()));
        }
    }
    // Must precede queueNext, which takes no step while one counts as running.
    m_Running = false;
    if (m_Problems)
        m_Problems->clearMarked();
    setProgress(step.index);
    queueNext();
}

// Reached after failed builds as well, since failing steps are skipped and the queue is not cut
// short. This is what guarantees that the lock from startBuild is released.
void ProjectBuilder::runFinalStep(const Step& step)
{
    if (m_Hooks.lockUserInterface)
        m_Hooks.lockUserInterface(false);
    Prompt::openLocalPath(m_Window, step.folder);
    const QString result = m_Failed ? tr("Failed") : tr("Ready");
    m_Parser.parse(result + QLatin1Char('\n'), false, false);
    setStatus(result);
    if (m_ProgressBar)
        m_ProgressBar->hide();
    m_Running = false;
}

void ProjectBuilder::runRunStep(const Step& step)
{
    // Cleared first so that each way out leaves the queue free; the started program is not waited
    // for.
    m_Running = false;
    if (m_Failed) {
        showLine(tr("The program is not started: the build failed."));
        return;
    }
    // The hook replaces the default start when it is set. Both get the program's folder as working
    // folder, and a detached program keeps running when the designer is closed.
    const bool started = m_Hooks.startProgram ? m_Hooks.startProgram(step.output, step.folder)
                                              : QProcess::startDetached(step.output, {}, step.folder);
    if (!started)
        showLine(tr("%1 cannot be started").arg(step.output));
}

void ProjectBuilder::setBuilding(bool building)
{
    // queueNext may report the end more than once, for example when the Run step is queued after
    // the rest has finished; listeners hear of real changes only.
    if (m_Building == building)
        return;
    // Stored before the signal, so a listener that calls buildProject is not turned away.
    m_Building = building;
    emit buildStatusChanged(building);
}

// ---------------------------------------------------------------- the view

void ProjectBuilder::showLine(const QString& line)
{
    m_View.appendLine(line);
}

void ProjectBuilder::setStatus(const QString& message)
{
    if (m_Hooks.statusMessage)
        m_Hooks.statusMessage(message);
}

void ProjectBuilder::setProgress(int value)
{
    if (m_ProgressBar)
        m_ProgressBar->setValue(value);
}

// ---------------------------------------------------------------- browsing

void ProjectBuilder::browseToExecutable()
{
    if (!m_Hooks.request)
        return;
    const BuildRequest request = m_Hooks.request();
    if (request.projectFile.isEmpty())
        return;
    const ToolchainEntry toolchain
        = m_Toolchains->getToolchain(m_Hooks.toolchainName ? m_Hooks.toolchainName() : QString());
    // Follows the toolchain chosen now: after a switch, this looks in the new toolchain's folder
    // and not where the last build wrote.
    const QString binFolder
        = buildFolder(request.projectFile, request.target, toolchain.Name) + QStringLiteral("/Bin/");
    if (QFileInfo(binFolder).isDir())
        Prompt::openLocalPath(m_Window, binFolder);
    else
        Prompt::information(m_Window, QStringLiteral("KRO"), tr("No executable available, build the project first"));
}
