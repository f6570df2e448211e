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

// The source manager is constructed with a sink. These tests poll getGeneratedSources() instead,
// so whatever is pushed here is dropped.
class QuietSink : public SourceSink
{
public:
    void updateSourceFiles(const QStringList&, const QStringList&) override { }
    void setDataPath(const QString&) override { }
    void stopAndEmpty() override { }
};

// librarySources() appends folder names directly to this text, so the macro's value has to end in
// a slash. The same value is exported as KRO30_LIBRARIES.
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
    // QDirIterator promises no particular order. Sorting gives the parser and the compiler the
    // same sequence on every machine.
    found.sort();
    return found;
}

} // namespace

// Fixture that pairs the builder with a live source manager. A test makes a project, adds files or
// documents to its root folder, waits for the manager to list the sources, copies that list into
// request.sources and calls build().
class RealBuildTest : public BuilderFixture
{
protected:
    RealBuildTest()
    {
        // The helpers below create objects by type name, such as _ProjectRoot or _SourceFile, so
        // the types have to be in the library before a test body runs.
        registerWorkcoreMetaObjects(&library);
        LogicDocument::registerMetaObjects(&library);
        SourceFile::registerMetaObjects(&library);
        ActorDocument::registerMetaObjects(&library);
        WidgetDocument::registerMetaObjects(&library);
        ApplicationDocument::registerMetaObjects(&library);
        // Both variables are set before toolchains.load(), so a lookup made while loading already
        // sees the shipped settings and the data folder's libraries.
        qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
        qputenv("KRO30_LIBRARIES", kLibraries.toUtf8());
        toolchains.load();
        toolchainName = QStringLiteral("GCC Linux");
        manager = std::make_unique<SourceManager>(&library, problems.get(), &sink, &converters);
        // The run step is checked by the tests themselves.
    }
    ~RealBuildTest() override
    {
        // The manager was given the addresses of library, sink and converters. It is destroyed
        // first, while those members are still alive and KRO30_LIBRARIES is still set.
        manager.reset();
        qunsetenv("KRO30_LIBRARIES");
    }

    // Creates the root link, gives it an empty root folder and writes the project file at once.
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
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
    // The text is written to disk before the resource that names it is added to the root folder
    // and opened. The project file itself is not saved here; openInSourceManager() does that.
    void addSource(const QSharedPointer<ProjectFileLink>& project, const QString& name, const QByteArray& text)
    {
        writeText(path(name), text);
        auto resource = library.createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
        resource->setFileName(rootOf(project), path(name));
        rootOf(project)->add(resource);
        resource->open();
        resource->setObject(library.createObject(QStringLiteral("_SourceFile")));
    }
    // The link joins the root folder before it receives its document, and save() then writes the
    // document to its own file. The project needs its own save() afterwards to record the new
    // link.
    void addDocument(
        const QSharedPointer<ProjectFileLink>& project, const QString& name, const QSharedPointer<BaseObject>& document)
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
        // Events have to be processed while waiting, or work queued on this thread would never
        // run. Running out of the 60 seconds is not reported here; callers find out through their
        // own check of the sources.
        while (manager->getGeneratedSources().size() < expectedSources && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A few more rounds let events queued along with the last source finish before the test
        // reads the list.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The folder before Bin has to match toolchainName, which the constructor sets to the same
    // text.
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
    // Headers count as sources too, so three files are expected: main.c, util.c and util.h.
    openInSourceManager(project, 3);
    request.sources = manager->getGeneratedSources();
    ASSERT_EQ(request.sources.size(), 3);

    build(true);
    ASSERT_EQ(viewLines().last(), QStringLiteral("Ready")) << view->toPlainText().toStdString();
    EXPECT_TRUE(entries().isEmpty());
    const QString program = bin() + QStringLiteral("/Demo");
    // The start is recorded as the program followed by its working folder. The program is then run
    // separately below to see its real output.
    EXPECT_EQ(started, (QStringList{program, bin()}));
    EXPECT_TRUE(QFileInfo::exists(bin() + QStringLiteral("/libqb2xxemu.so")));
    QProcess run;
    run.start(program, QStringList());
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("sum 5\n"));

    // The path stays the same, so request.sources remains valid. The undeclared name c makes this
    // one file fail to compile.
    writeText(path(QStringLiteral("util.c")), "#include \"util.h\"\nint add(int a, int b) { return a + c; }\n");
    // Emptied so that the first build's start cannot be mistaken for one made by the failing
    // build.
    started.clear();
    build(true);
    EXPECT_EQ(viewLines().last(), QStringLiteral("The program is not started: the build failed."));
    EXPECT_TRUE(started.isEmpty());
    // Has to stop the test when there are no entries, since first() on an empty list is undefined.
    ASSERT_FALSE(entries().isEmpty());
    const Entry entry = entries().first();
    // The group carries the full path, while the message below carries the bare file name with the
    // line and column.
    EXPECT_EQ(entry.group, QStringLiteral("TOOLCHAIN:") + path(QStringLiteral("util.c")) + QStringLiteral(":0"));
    EXPECT_EQ(entry.type, int(ErrorTypeError));
    // The second line reads "int add(int a, int b) { return a + c; }", and its 36th character is
    // the undeclared c, hence 2:36.
    EXPECT_TRUE(entry.message.startsWith(QStringLiteral("<i>util.c:2:36: error: "))) << entry.message.toStdString();
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("Linking ...")));
}

namespace {

constexpr uint32_t kClear = 0x202830; // the built-in theme's clear colour

using Properties = std::vector<std::pair<const char*, QVariant>>;

// Polls until the condition holds or 60 seconds have passed, processing events between tries so
// that the awaited work can advance. The condition is called repeatedly, so one that stores
// results, as the window search does, must tolerate being run again. The steady clock keeps the
// limit unaffected by changes to the system time.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// Adds what a page project needs: the widget types read from the library headers, and helpers that
// build pages and wait for their generated headers.
class DesktopBuildTest : public RealBuildTest
{
protected:
    DesktopBuildTest()
    {
        // The widget libraries' types, as the designer knows them from the
        // library projects a new project links.
        MetaParser parser(&library);
        for (const QString& file : librarySources()) {
            // Simulation headers are not parsed for types, but they stay in librarySources() and
            // so still reach the build.
            if (file.endsWith(QLatin1String(".h")) && !file.contains(QLatin1String("/Simulation/")))
                parser.parseFile(file);
        }
    }

    // The size has to agree with the VX_DISP_WIDTH and VX_DISP_HEIGHT definitions and with the
    // window size the test waits for.
    QSharedPointer<WidgetDocument> page()
    {
        auto document = library.createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
        document->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
        document->getWidgetContainer()->setProperty(QStringLiteral("width"), 480);
        document->getWidgetContainer()->setProperty(QStringLiteral("height"), 272);
        return document;
    }
    // A null parent puts the widget into the page's top container. The type may be a library
    // widget or an earlier page of the same project, once waitForHeader() has seen that page's
    // type. An unknown type fails the test and returns null.
    QSharedPointer<BaseObject> addWidget(const QSharedPointer<WidgetDocument>& document,
        const QSharedPointer<BaseObject>& parent, const QString& type, const QString& name,
        const Properties& properties)
    {
        QSharedPointer<BaseObject> widget = library.createObjectEx(type, QStringLiteral("_Widget"));
        EXPECT_TRUE(widget) << type.toStdString();
        if (!widget)
            return widget;
        widget->setName(name);
        widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
        for (const auto& property : properties)
            widget->setProperty(QString::fromLatin1(property.first), property.second);
        (parent ? parent.dynamicCast<ContainerObject>() : document->getWidgetContainer())->add(widget);
        return widget;
    }
    // Waits until the source manager has written the document's header
    // (and, for a page, read back its type).
    void waitForHeader(const QString& name, bool type = true)
    {
        const QString header = path(QStringLiteral("Generated/Default/Demo/") + name + QStringLiteral(".h"));
        // Finding the header in the list is not enough for a page that another document will use:
        // createObjectEx() needs the type, so library.get() must find it as well. The list of
        // sources is added to the message if the wait fails.
        EXPECT_TRUE(eventually([&] {
            return manager->getGeneratedSources().contains(header) && (!type || library.get(name));
        })) << name.toStdString()
            << ": " << manager->getGeneratedSources().join(QLatin1Char(' ')).toStdString();
    }
};

// The content a new project starts with (a first page with a label, the
// application screen switching between pages, the application logic),
// built as a desktop program with the widget libraries; the program runs and
// shows the first page in the emulator's own window.
TEST_F(DesktopBuildTest, TheStarterContentRunsInTheEmulatorsWindow)
{
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        GTEST_SKIP() << "no display (run under xvfb-run for this test)";
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "the display " << displayName << " cannot be opened";
    // Closes the connection on every way out, including a failed ASSERT. It is declared before the
    // child process object, so it is destroyed after it.
    std::unique_ptr<Display, int (*)(Display*)> closer(display, &XCloseDisplay);

    auto project = newProject();
    auto first = page();
    auto body = addWidget(first, {}, QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Body"), {});
    // The label covers x 20 to 219 and y 20 to 79, the same rectangle the pixel count at the end
    // scans.
    addWidget(first, body, QStringLiteral("Vx_Kro_Label"), QStringLiteral("Title"),
        {{"Text", QStringLiteral("Hello")}, {"Font", 31}, {"_widgetX", 20}, {"_widgetY", 20}, {"_widgetWidth", 200},
            {"_widgetHeight", 60}});
    addDocument(project, QStringLiteral("FirstPage.page"), first);
    openInSourceManager(project, 1);
    // The next page places a widget of type FirstPage, which can be created once this page's type
    // has been read back.
    waitForHeader(QStringLiteral("FirstPage"));

    auto screen = page();
    auto pages = addWidget(screen, {}, QStringLiteral("Vx_Kro_Layout_Switch"), QStringLiteral("Pages"), {});
    addWidget(screen, pages, QStringLiteral("FirstPage"), QStringLiteral("First"), {});
    addDocument(project, QStringLiteral("AppScreen.page"), screen);
    waitForHeader(QStringLiteral("AppScreen"));

    auto app = library.createObject(QStringLiteral("_ApplicationDocument")).dynamicCast<LogicDocument>();
    auto shown = library.createObjectEx(QStringLiteral("AppScreen"), QStringLiteral("_Widget"));
    ASSERT_TRUE(shown);
    shown->setName(QStringLiteral("Screen"));
    shown->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
    app->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>()->add(shown);
    addDocument(project, QStringLiteral("App.main"), app);
    // The application is not placed inside another document, so its header is enough and no type
    // is awaited.
    waitForHeader(QStringLiteral("App"), false);
    // Saved again because two documents joined the root folder after openInSourceManager() saved
    // it.
    ASSERT_TRUE(project->save());

    // Collected after the last header has appeared, so the list covers both pages and the
    // application.
    request.sources = manager->getGeneratedSources() + librarySources();
    request.definitions = QStringList{
        QStringLiteral("QB215"), QStringLiteral("VX_DISP_WIDTH=480"), QStringLiteral("VX_DISP_HEIGHT=272")};
    request.dataDir = path(QStringLiteral("Build/Default/Data"));
    build(true);
    ASSERT_EQ(viewLines().last(), QStringLiteral("Ready")) << view->toPlainText().toStdString();
    // Guards the two index accesses below: the program, then its working folder.
    ASSERT_EQ(started.size(), 2);

    // The run step's program, started here as a child so that its window
    // can be found by its process id.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The window is searched for on an X11 display, so SDL must not choose another video driver.
    // The dummy audio driver removes the need for a sound device.
    environment.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(started[1]);
    // Merged so that the failure message further down also shows what the program wrote to
    // standard error.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(started[0], QStringList());
    ASSERT_TRUE(program.waitForStarted(30000));
    unsigned long window = 0;
    const bool found = eventually([&] {
        window = EmulatorWindowX11::find(display, long(program.processId()));
        return window != 0;
    });
    QImage picture;
    bool drawn = false;
    if (found) {
        // Each try takes a fresh picture and accepts it once the page's background is visible. The
        // last accepted picture is the one examined after the program has ended.
        drawn = eventually([&] {
            int width = 0;
            int height = 0;
            const std::vector<uint32_t> pixels = EmulatorWindowX11::grab(display, window, width, height);
            // A window that has gone (the program made its window anew) is
            // looked for again.
            if (pixels.empty()) {
                if (const unsigned long again = EmulatorWindowX11::find(display, long(program.processId())))
                    window = again;
                return false;
            }
            // Checked before copying, so a window of another size is never taken for the page.
            if (width != 480 || height != 272)
                return false;
            // The grabbed pixels form one continuous run, while QImage is filled row by row
            // through scanLine(). Row 1, for example, takes elements 480 to 959.
            picture = QImage(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height; ++y)
                std::copy(pixels.begin() + y * width, pixels.begin() + (y + 1) * width,
                    reinterpret_cast<uint32_t*>(picture.scanLine(y)));
            // Both points lie outside the label, one above and left of it, the other below and
            // right. The mask drops the top byte, which holds no colour.
            return (picture.pixel(5, 5) & 0xFFFFFF) == kClear && (picture.pixel(400, 200) & 0xFFFFFF) == kClear;
        });
    }
    // Stopped before the checks, because a failed ASSERT leaves the test immediately and the
    // program is not expected to end by itself.
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(found) << "no emulator window appeared: " << program.readAll().toStdString();
    ASSERT_TRUE(drawn) << "the window never showed the page";
    picture.save(QStringLiteral(LOOMWRIGHT_SCREENSHOT_DIR "/desktop-build-window.png"));
    // Counts light pixels among the label's 200 by 60, or 12,000. The clear colour's channels are
    // 0x20, 0x28 and 0x30, far below 0xC0, so background never counts.
    int bright = 0;
    for (int y = 20; y < 80; ++y) {
        for (int x = 20; x < 220; ++x) {
            const QRgb c = picture.pixel(x, y);
            bright += qRed(c) >= 0xC0 && qGreen(c) >= 0xC0 && qBlue(c) >= 0xC0;
        }
    }
    EXPECT_GT(bright, 100) << "the label's text is missing";
    // From row 100 down, 20 rows below the label's end, the page holds no other content. All 172
    // rows of 480 pixels must therefore show the clear colour.
    int elsewhere = 0;
    for (int y = 100; y < 272; ++y) {
        for (int x = 0; x < 480; ++x)
            elsewhere += (picture.pixel(x, y) & 0xFFFFFF) != kClear;
    }
    EXPECT_EQ(elsewhere, 0);
}
