// A clean desktop build of a project of 100 page documents and its
// application with the widget libraries, through the designer's build (one
// tool at a time, as the build runs its steps), beside make -j of the same
// sources with the same compiler and link lines as the yardstick.
#include "BenchApplication.h"
#include <ApplicationDocument.h>
#include <CommandTemplates.h>
#include <EnvironmentExpander.h>
#include <ContainerObject.h>
#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <ProblemLog.h>
#include <ProjectBuilder.h>
#include <SettingsProgrammer.h>
#include <SettingsToolchain.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

// Times a clean build of one generated project in two ways. The designer's way drives
// ProjectBuilder and waits in an event loop for its status signal; the yardstick runs make on a
// Makefile written beforehand. Both use the one Project that project() builds on first use, before
// either timing loop, so generating the pages is not measured. Each benchmark deletes its own
// output folder, Build or Make, while the timer is paused, so no run finds the objects of the run
// before.
constexpr int kDocuments = 100;

QApplication& application()
{
    return benchApplication<QApplication>("DesignerBuildCleanBuildBench");
}

QString quoted(const QString& word)
{
    // Within single quotes the shell takes every character literally, so a quote inside the word
    // has to close the string, follow as an escaped quote and open it again: it's becomes
    // 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The project: generated sources of 100 pages (a layout, a label, a button
// and a slider each) and the application showing the first, the libraries'
// sources, and a Makefile with the same compile and link lines.
struct Project
{
    Project()
    {
        application();
        // These apply to the whole process, and processes started later inherit them, so they are
        // set before the settings and libraries are touched.
        qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
        qputenv("KRO30_LIBRARIES", LOOMWRIGHT_DATA_LIBRARIES);
        toolchains.load();
        // This has to be the name that the toolchainName hook returns in BM_DesignerCleanBuild, or
        // the two builds would compile with different tools.
        toolchain = toolchains.getToolchain(QStringLiteral("GCC Linux"));

        // The built-in types go in before a header is parsed or a document object is created from
        // the library.
        registerWorkcoreMetaObjects(&library);
        LogicDocument::registerMetaObjects(&library);
        WidgetDocument::registerMetaObjects(&library);
        ApplicationDocument::registerMetaObjects(&library);
        MetaParser parser(&library);
        for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
            // Folder and name are joined without a separator, so LOOMWRIGHT_DATA_LIBRARIES has to
            // end with a slash.
            QDirIterator it(QStringLiteral(LOOMWRIGHT_DATA_LIBRARIES) + QLatin1String(name),
                {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                sources.append(it.next());
        }
        // QDirIterator promises no order. Sorting gives the same order of parsing and compiling on
        // each run.
        sources.sort();
        for (const QString& file : qAsConst(sources)) {
            // Headers below a Simulation folder add no types to the library, but they stay in
            // sources and so still count for the include folders.
            if (file.endsWith(QLatin1String(".h")) && !file.contains(QLatin1String("/Simulation/")))
                parser.parseFile(file);
        }

        LogicCodesmith codesmith(&library);
        const QString generated = dir.filePath(QStringLiteral("Generated/Default/Demo"));
        QDir().mkpath(generated);
        // Generates one document's source and header, then parses the header so that the library
        // knows the new class. The 101 documents add 202 entries behind the sorted library files,
        // half of them to be compiled.
        auto generate = [&](const QSharedPointer<LogicDocument>& document, const QString& name) {
            const QString source = generated + QLatin1Char('/') + name + QStringLiteral("__Generated.c");
            const QString header = generated + QLatin1Char('/') + name + QStringLiteral(".h");
            codesmith.generate(document, name, source, header);
            parser.parseFile(header);
            sources << source << header;
        };
        for (int i = 0; i < kDocuments; ++i) {
            auto page = library.createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
            page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
            auto container = page->getWidgetContainer();
            // A null parent means the page's own container. With a parent given, the widget goes
            // into that one, which must be a ContainerObject because the cast result is used
            // unchecked.
            auto add = [&](const QSharedPointer<BaseObject>& parent, const char* type, const char* name, int y) {
                auto widget = library.createObjectEx(QLatin1String(type), QStringLiteral("_Widget"));
                widget->setName(QLatin1String(name));
                widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
                widget->setProperty(QStringLiteral("_widgetY"), y);
                (parent ? parent.dynamicCast<ContainerObject>() : container)->add(widget);
                return widget;
            };
            // Body goes straight into the page; the label, button and slider below go into Body.
            auto body = add({}, "Vx_Kro_Layout_Fixed", "Body", 0);
            add(body, "Vx_Kro_Label", "Title", 10);
            add(body, "Vx_Kro_Button", "Go", 80);
            add(body, "Vx_Kro_Slider", "Level", 160);
            generate(page, QStringLiteral("Page%1").arg(i));
        }
        auto app = library.createObject(QStringLiteral("_ApplicationDocument")).dynamicCast<LogicDocument>();
        // Page0 is asked for by its class name, which works because generate() has parsed its
        // header. The application therefore has to come after the pages.
        auto shown = library.createObjectEx(QStringLiteral("Page0"), QStringLiteral("_Widget"));
        shown->setName(QStringLiteral("Screen"));
        shown->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
        app->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>()->add(shown);
        generate(app, QStringLiteral("App"));

        // Comes last, as it reads the complete list of sources.
        writeMakefile();
    }

    // Turns sources and the toolchain entry into one rule for each .c file and one link rule.
    // Headers contribute only their folders.
    void writeMakefile()
    {
        QStringList includes;
        QStringList compiled;
        for (const QString& file : qAsConst(sources)) {
            const QString folder = QFileInfo(file).absolutePath();
            // A folder is added at its first header only, so many headers in one folder give a
            // single -I.
            if (file.endsWith(QLatin1String(".h")) && !includes.contains(QStringLiteral("-I") + folder))
                includes << QStringLiteral("-I") + folder;
            if (file.endsWith(QLatin1String(".c")))
                compiled << file;
        }
        for (const QString& path : toolchain.IncludePath)
            includes << QStringLiteral("-I") + expandEnvironmentStrings(path);
        QStringList definitions;
        for (const QString& definition : toolchain.Definition + projectDefinitions())
            definitions << QStringLiteral("-D") + definition;
        QString rules;
        QStringList objects;
        for (int i = 0; i < compiled.size(); ++i) {
            // Objects are numbered instead of named after their source, so files of the same name
            // in different folders do not overwrite each other's object.
            const QString object = dir.filePath(QStringLiteral("Make/o%1.o").arg(i));
            objects << object;
            const ToolCommand command = CommandTemplates::makeCompileCommand(
                toolchain.CompilerCommand.first(), object, compiled[i], includes, definitions);
            QStringList words{command.program};
            for (const QString& argument : command.arguments)
                words << quoted(argument);
            // The rule depends on the .c file alone. Changed headers would not trigger a compile,
            // which does not matter here because the objects are deleted before each run.
            rules += object + QStringLiteral(": ") + compiled[i] + QStringLiteral("\n\t@")
                + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
        }
        QStringList libraries;
        for (const QString& path : toolchain.LibraryPath)
            libraries << expandEnvironmentStrings(path);
        const ToolCommand link = CommandTemplates::makeLinkCommand(
            toolchain.LinkerCommand.first(), dir.filePath(QStringLiteral("Make/Demo")), objects, libraries);
        QStringList words{link.program};
        for (const QString& argument : link.arguments)
            words << quoted(argument);
        QFile makefile(dir.filePath(QStringLiteral("Makefile")));
        makefile.open(QIODevice::WriteOnly);
        // The all rule stands first because make is started without a target and then takes the
        // first one. The @ keeps make from echoing the command, and a $ in the link words is
        // doubled because make would otherwise expand it.
        makefile.write(("all: " + dir.filePath(QStringLiteral("Make/Demo")) + "\n"
            + dir.filePath(QStringLiteral("Make/Demo")) + ": " + objects.join(QLatin1Char(' ')) + "\n\t@"
            + words.join(QLatin1Char(' ')).replace(QStringLiteral("$"), QStringLiteral("$$")) + "\n" + rules)
                           .toUtf8());
        compiledCount = compiled.size();
    }

    // Used by both the Makefile and the BuildRequest, which keeps the project's defines the same
    // in the two builds.
    static QStringList projectDefinitions()
    {
        return {QStringLiteral("QB215"), QStringLiteral("VX_DISP_WIDTH=480"), QStringLiteral("VX_DISP_HEIGHT=272")};
    }

    QTemporaryDir dir;
    MetaLibrary library;
    SettingsToolchain toolchains;
    ToolchainEntry toolchain;
    // Library files in sorted order, then a source and header pair for each generated document.
    QStringList sources;
    // Counts the .c files only; both benchmarks report it as their sources counter.
    int compiledCount = 0;
};

// Qt calls a URL handler by the name of its method, so this needs to be a QObject with a real
// slot, and the moc output is included at the end.
class UrlSink : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl&) { }
};

Project& project()
{
    static Project p;
    return p;
}

void BM_DesignerCleanBuild(benchmark::State& state)
{
    // Has to come before the QTextEdit, since the Project constructor makes the QApplication that
    // a widget needs.
    Project& p = project();
    SettingsProgrammer programmers;
    ProblemLog problems;
    QTextEdit view;
    // Declared after the objects whose addresses it gets, so it is destroyed before them.
    ProjectBuilder builder(&p.toolchains, &programmers, &problems, nullptr);
    builder.setOutputView(&view);
    BuildHooks hooks;
    hooks.request = [&p] {
        BuildRequest request;
        request.projectFile = p.dir.filePath(QStringLiteral("Demo.kro"));
        request.target = QStringLiteral("Default");
        request.sources = p.sources;
        request.definitions = Project::projectDefinitions();
        return request;
    };
    hooks.toolchainName = [] { return QStringLiteral("GCC Linux"); };
    builder.setHooks(hooks);
    // The Bin folder is opened at the end of each build: not in a benchmark.
    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(p.dir.filePath(QStringLiteral("Build"))).removeRecursively();
        state.ResumeTiming();
        QEventLoop loop;
        // The loop is the context object, so the connection ends with this iteration's loop and
        // does not pile up on the builder.
        QObject::connect(&builder, &ProjectBuilder::buildStatusChanged, &loop, [&loop](bool building) {
            if (!building)
                loop.quit();
        });
        builder.buildProject(false);
        // If the build has already ended inside buildProject(), its signal came before the loop
        // ran and the quit() had no effect; exec() would then wait forever.
        if (builder.isBuilding())
            loop.exec();
        // Success is read from the output text: a build whose text does not end in Ready counts as
        // failed.
        if (!view.toPlainText().endsWith(QLatin1String("Ready"))) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    state.counters["sources"] = p.compiledCount;
}

void BM_MakeCleanBuild(benchmark::State& state)
{
    Project& p = project();
    // 0: as many jobs as processors (make -j's yardstick); 1: one compile at
    // a time, as the designer's build runs them.
    const int jobCount = state.range(0) == 0 ? QThread::idealThreadCount() : int(state.range(0));
    const QString jobs = QString::number(jobCount);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(p.dir.filePath(QStringLiteral("Make"))).removeRecursively();
        // Compiler and linker do not create the folder of their output file, so it has to be there
        // before make starts.
        QDir().mkpath(p.dir.filePath(QStringLiteral("Make")));
        state.ResumeTiming();
        QProcess make;
        make.setWorkingDirectory(p.dir.path());
        // Puts the compilers' error output into what readAll() returns for the message below.
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral("make"), {QStringLiteral("-j") + jobs, QStringLiteral("-s")});
        // Waits up to ten minutes. A timeout or a make that cannot be started fails the first
        // test, so the exit code is looked at only for a finished process.
        if (!make.waitForFinished(600000) || make.exitCode() != 0) {
            state.SkipWithError(make.readAll().left(2000).constData());
            break;
        }
    }
    state.counters["sources"] = p.compiledCount;
    state.counters["jobs"] = jobCount;
}

} // namespace

#include "DesignerBuildCleanBuildBench.moc"

// The compilers run as child processes whose processor time is not counted for this one, so wall
// time is what gets measured. One iteration is a whole build.
BENCHMARK(BM_DesignerCleanBuild)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MakeCleanBuild)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
