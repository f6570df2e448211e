// Real builds with the shipped GCC toolchain: projects written with the
// models' own writers, their sources taken from the source manager, built
// with gcc against the data folder's libraries, and run.
#include "BuilderFixture.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <EmulatorWindowX11.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <SettingsConverter.h>
#include <SourceFile.h>
#include <SourceManager.h>
#include <SourceSink.h>
#include <WidgetDocument.h>
#include <WorkcoreMetaObjects.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

class QuietSink : public SourceSink
{
public:
    void updateSourceFiles(const QStringList&, const QStringList&) override {}
    void setDataPath(const QString&) override {}
    void stopAndEmpty() override {}
};

const QString kLibraries = QStringLiteral(LOOMWRIGHT_DATA_LIBRARIES);

// Every source and header of the three widget libraries in the data folder,
// as linked library projects hand them to a build.
QStringList librarySources()
{
    QStringList found;
    for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
        QDirIterator it(kLibraries + QLatin1String(name), {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
    }
    found.sort();
    return found;
}

} // namespace

class RealBuildTest : public BuilderFixture
{
protected:
    RealBuildTest()
    {
        registerWorkcoreMetaObjects(&library);
        LogicDocument::registerMetaObjects(&library);
        SourceFile::registerMetaObjects(&library);
        ActorDocument::registerMetaObjects(&library);
        WidgetDocument::registerMetaObjects(&library);
        ApplicationDocument::registerMetaObjects(&library);
        qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
        qputenv("KRO30_LIBRARIES", kLibraries.toUtf8());
        toolchains.load();
        toolchainName = QStringLiteral("GCC Linux");
        manager = std::make_unique<SourceManager>(&library, problems.get(), &sink, &converters);
        // The run step is checked by the tests themselves.
    }
    ~RealBuildTest() override
    {
        manager.reset();
        qunsetenv("KRO30_LIBRARIES");
    }

    QSharedPointer<ProjectFileLink> newProject()
    {
        auto link = library.createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(request.projectFile);
        link->setObject(library.createObject(QStringLiteral("_ProjectRoot")));
        EXPECT_TRUE(link->save());
        return link;
    }
    static QSharedPointer<ProjectFolder> rootOf(const QSharedPointer<ProjectFileLink>& project)
    {
        return project->getObject().dynamicCast<ProjectFolder>();
    }
    void addSource(const QSharedPointer<ProjectFileLink>& project, const QString& name, const QByteArray& text)
    {
        writeText(path(name), text);
        auto resource = library.createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
        resource->setFileName(rootOf(project), path(name));
        rootOf(project)->add(resource);
        resource->open();
        resource->setObject(library.createObject(QStringLiteral("_SourceFile")));
    }
    void addDocument(const QSharedPointer<ProjectFileLink>& project, const QString& name,
                     const QSharedPointer<BaseObject>& document)
    {
        auto link = library.createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(rootOf(project), path(name));
        rootOf(project)->add(link);
        link->setObject(document);
        EXPECT_TRUE(link->save()) << name.toStdString();
    }
    // Hands the project to the source manager and waits for its sources.
    void openInSourceManager(const QSharedPointer<ProjectFileLink>& project, int expectedSources)
    {
        ASSERT_TRUE(project->save());
        manager->setProject(project);
        QElapsedTimer timer;
        timer.start();
        while (manager->getGeneratedSources().size() < expectedSources && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QString bin() const { return path(QStringLiteral("Build/Default/GCC Linux/Bin")); }

    MetaLibrary library;
    QuietSink sink;
    SettingsConverter converters;
    std::unique_ptr<SourceManager> manager;
};

// Two C files and a header: built in a folder whose name holds a space
// (the toolchain's), run; then a gcc error lands in the problem log with its
// place, and nothing is linked.
TEST_F(RealBuildTest, ATwoFileProjectBuildsRunsAndReportsGccErrors)
{
    auto project = newProject();
    addSource(project, QStringLiteral("main.c"),
              "#include <stdio.h>\n#include \"util.h\"\nint main(void) { printf(\"sum %d\\n\", add(2, 3)); return 0; }\n");
    addSource(project, QStringLiteral("util.c"), "#include \"util.h\"\nint add(int a, int b) { return a + b; }\n");
    addSource(project, QStringLiteral("util.h"), "int add(int a, int b);\n");
    openInSourceManager(project, 3);
    request.sources = manager->getGeneratedSources();
    ASSERT_EQ(request.sources.size(), 3);

    build(true);
    ASSERT_EQ(viewLines().last(), QStringLiteral("Ready")) << view->toPlainText().toStdString();
    EXPECT_TRUE(entries().isEmpty());
    const QString program = bin() + QStringLiteral("/Demo");
    EXPECT_EQ(started, (QStringList{program, bin()}));
    EXPECT_TRUE(QFileInfo::exists(bin() + QStringLiteral("/libqb2xxemu.so")));
    QProcess run;
    run.start(program, QStringList());
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("sum 5\n"));

    writeText(path(QStringLiteral("util.c")), "#include \"util.h\"\nint add(int a, int b) { return a + c; }\n");
    started.clear();
    build(true);
    EXPECT_EQ(viewLines().last(), QStringLiteral("The program is not started: the build failed."));
    EXPECT_TRUE(started.isEmpty());
    ASSERT_FALSE(entries().isEmpty());
    const Entry entry = entries().first();
    EXPECT_EQ(entry.group, QStringLiteral("TOOLCHAIN:") + path(QStringLiteral("util.c")) + QStringLiteral(":0"));
    EXPECT_EQ(entry.type, int(ErrorTypeError));
    EXPECT_TRUE(entry.message.startsWith(QStringLiteral("<i>util.c:2:36: error: ")))
        << entry.message.toStdString();
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("Linking ...")));
}
