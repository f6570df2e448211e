// A page document as a user builds it (a label, a button, an image and a
// rectangle in a fixed layout, a second page behind a switch layout, an
// application showing them) is generated with the C generator against the
// libraries' headers, built with gcc into a desktop program with the
// libraries and the emulator library, and run: each widget appears at its
// rectangle, only the switch's shown page is drawn, and a touch on the
// button changes the next frame.
#include "DesktopProgram.h"
// Before Qt's headers, whose "signals" would rename a parameter of its.
#include "qb2xxemu.h"

#include "EmulatorWindowRun.h"
#include "GeneratedDocuments.h"
#include "LibrarySources.h"
#include "RunnerSession.h"
#include "TccProgram.h"

#include "firmware/WidgetLayout.h"

#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <WidgetDocument.h>

#include <gtest/gtest.h>

#include "SimFieldReader.h"
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QDir>
#include <QMap>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using namespace LibrarySources;

// The slider of the first page: value 50 of 100 when it starts.
constexpr int kSliderX = 300;
constexpr int kSliderY = 200;
constexpr int kSliderWidth = 160;
constexpr int kSliderHeight = 24;

// Where the coprocessor draws the slider's knob at a value (of 100), and a
// point of the knob's rim below the bar (outside the knob's lit middle).
widgetlayout::Point sliderKnob(int value)
{
    widgetlayout::Bar const bar = widgetlayout::bar(kSliderX, kSliderY, kSliderWidth, kSliderHeight);
    return bar.point(bar.position(uint32_t(value), 100));
}

widgetlayout::Point sliderRim(int value)
{
    widgetlayout::Bar const bar = widgetlayout::bar(kSliderX, kSliderY, kSliderWidth, kSliderHeight);
    widgetlayout::Point const knob = sliderKnob(value);
    return {knob.x, knob.y + widgetlayout::sliderKnobRadius(bar) - 2};
}
class GeneratedPageTest : public GeneratedDocuments
{
protected:
    // Generates the pages and the application, and writes the bitmap's
    // data file into the folder.
    void generatePages()
    {
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

        auto main = page();
        auto body = addWidget(main, {}, "Vx_Kro_Layout_Fixed", "Body", {});
        addWidget(main, body, "Vx_Kro_Label", "Title",
                  {{"Text", "Hello"}, {"Font", 31}, {"_widgetX", 20}, {"_widgetY", 20}, {"_widgetWidth", 200},
                   {"_widgetHeight", 60}});
        addWidget(main, body, "Vx_Kro_Button", "Go",
                  {{"Text", "Press"}, {"_widgetX", 20}, {"_widgetY", 120}, {"_widgetWidth", 160}, {"_widgetHeight", 50}});
        addWidget(main, body, "Vx_Kro_Image", "Picture",
                  {{"BitmapCell", "Stripes_0"}, {"_widgetX", 260}, {"_widgetY", 120}, {"_widgetWidth", 32},
                   {"_widgetHeight", 32}});
        addWidget(main, body, "Vx_Kro_Rectangle", "Box",
                  {{"_widgetX", 260}, {"_widgetY", 20}, {"_widgetWidth", 100}, {"_widgetHeight", 60}});
        addWidget(main, body, "Vx_Kro_Slider", "Level",
                  {{"_widgetX", kSliderX}, {"_widgetY", kSliderY}, {"_widgetWidth", kSliderWidth},
                   {"_widgetHeight", kSliderHeight}});
        generate(main, QStringLiteral("MainPage"));

        auto second = page();
        auto secondBody = addWidget(second, {}, "Vx_Kro_Layout_Fixed", "Body", {});
        addWidget(second, secondBody, "Vx_Kro_Label", "Other",
                  {{"Text", "Second"}, {"Font", 31}, {"_widgetX", 20}, {"_widgetY", 200}, {"_widgetWidth", 240},
                   {"_widgetHeight", 60}});
        generate(second, QStringLiteral("SecondPage"));

        auto screen = page();
        auto pages = addWidget(screen, {}, "Vx_Kro_Layout_Switch", "Pages", {});
        addWidget(screen, pages, "MainPage", "Main", {{"_z", 2}});
        addWidget(screen, pages, "SecondPage", "Second", {{"_z", 1}, {"_widgetActive", false}});
        generate(screen, QStringLiteral("AppScreen"));

        generate(application(QStringLiteral("AppScreen")), QStringLiteral("App"));
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

        writeStripesData();
    }
};

TEST_F(GeneratedPageTest, APageOfWidgetsBehindASwitchRunsAsADesktopProgram)
{
    generatePages();
    ASSERT_FALSE(HasFatalFailure());

    DesktopProgram program(dir.path());
    QStringList arguments{QStringLiteral("-I") + dir.path(), dir.filePath(QStringLiteral("Stripes.c"))};
    arguments << sources;
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/GeneratedMain.c"), arguments).toStdString(), "");
    // The button touched and let go, then the slider's knob dragged from 50
    // to 20.
    widgetlayout::Point const from = sliderKnob(50);
    widgetlayout::Point const to = sliderKnob(20);
    ASSERT_TRUE(program.run({QStringLiteral("60:save shown.ppm,60:press 100 145,120:save held.ppm,120:release,"
                                            "180:save released.ppm,190:press %1 %2,200:press %3 %4,230:release,"
                                            "260:save dragged.ppm,265:end")
                                 .arg(from.x)
                                 .arg(from.y)
                                 .arg(to.x)
                                 .arg(to.y)}))
        << program.output().toStdString();
    EXPECT_EQ(program.output().toStdString(), "");

    Frame shownFrame;
    Frame held;
    Frame released;
    ASSERT_TRUE(shownFrame.load(dir.filePath(QStringLiteral("shown.ppm"))));
    ASSERT_TRUE(held.load(dir.filePath(QStringLiteral("held.ppm"))));
    ASSERT_TRUE(released.load(dir.filePath(QStringLiteral("released.ppm"))));

    Frame const& f = shownFrame;
    EXPECT_EQ(f.at(5, 5), kClear);
    // Label at (20, 20).
    EXPECT_GT(f.bright(20, 20, 220, 80), 200);
    // Button at (20, 120) 160 x 50.
    EXPECT_EQ(f.at(30, 160), kPrimary);
    EXPECT_EQ(f.at(18, 145), kClear);
    EXPECT_EQ(f.at(182, 145), kClear);
    EXPECT_GT(f.bright(60, 132, 140, 158), 20);
    // Rectangle at (260, 20) 100 x 60.
    EXPECT_EQ(f.at(310, 50), kPrimary);
    EXPECT_EQ(f.at(257, 50), kClear);
    // Image at (260, 120): its red and white stripes.
    EXPECT_NEAR(channel(f.at(263, 136), 16), 0xFF, 8);
    EXPECT_NEAR(channel(f.at(263, 136), 8), 0, 8);
    EXPECT_NEAR(channel(f.at(287, 136), 8), 0xFF, 8);
    EXPECT_EQ(f.at(294, 136), kClear);
    // The second page, behind the switch, is not drawn.
    EXPECT_EQ(f.bright(20, 190, 300, 270), 0);

    // Held down, the button is drawn flat; released, as before.
    EXPECT_GT(held.differing(f, 20, 120, 180, 170), 200);
    EXPECT_EQ(held.differing(f, 200, 0, 480, 272), 0);
    EXPECT_EQ(released.differing(f, 0, 0, 480, 272), 0);

    // The slider at 50, then, dragged, at 20 (and stays there after the
    // finger left); nothing else changed.
    Frame dragged;
    ASSERT_TRUE(dragged.load(dir.filePath(QStringLiteral("dragged.ppm"))));
    EXPECT_EQ(f.at(sliderRim(50).x, sliderRim(50).y), kPrimary);
    EXPECT_EQ(f.at(sliderRim(20).x, sliderRim(20).y), kClear);
    EXPECT_EQ(dragged.at(sliderRim(20).x, sliderRim(20).y), kPrimary);
    EXPECT_EQ(dragged.at(sliderRim(50).x, sliderRim(50).y), kClear);
    EXPECT_EQ(dragged.differing(f, 0, 0, kSliderX - 20, 272), 0);
}

// The theme resource of a new project as the theme converter writes it.
char const* const kThemeHeader = R"(/*
This file is automatically generated
DefaultTheme
Header
*/

#ifndef DefaultTheme__H
#define DefaultTheme__H

#ifndef KRO_FUNCTION
#define KRO_FUNCTION(name, ...)
#endif

#include "VX_DataTypes.h"
#include "Vx_Kro_Theme.h"

KRO_FUNCTION(DefaultTheme, Type = Vx_Kro_Theme *, Include = "DefaultTheme.h", Category = _GroupUserResources, Icon = ":/icons/palette.png")
Vx_Kro_Theme *DefaultTheme();

#endif /* DefaultTheme__H */

/* end of file */
)";

char const* const kThemeSource = R"(/*
This file is automatically generated
DefaultTheme
C Source
*/

#include "DefaultTheme.h"

static Vx_Kro_Theme DefaultTheme__Instance = {
	.ClearColor = 0x103050,
	.BackColor = 0x203040,
	.TextColor = 0xf0f000,
	.ButtonTextColor = 0xffffff,
	.DefaultColor = 0x405060,
	.PrimaryColor = 0x2080e0,
};

Vx_Kro_Theme *DefaultTheme()
{
	return &DefaultTheme__Instance;
}

/* end of file */
)";

TEST_F(GeneratedPageTest, TheStarterContentOfANewProjectRuns)
{
    // As a new project is filled: a first page with a label, an application
    // screen that switches to it, a theme and the application that makes the
    // theme current; the objects keep the defaults they are created with.
    write(QStringLiteral("DefaultTheme.h"), kThemeHeader);
    write(QStringLiteral("DefaultTheme.c"), kThemeSource);
    ASSERT_TRUE(parser.parseFile(dir.filePath(QStringLiteral("DefaultTheme.h")))) << messages.join('\n').toStdString();

    auto first = page();
    auto fixed = create(QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Fixed Position"), {});
    first.dynamicCast<WidgetDocument>()->getWidgetContainer()->add(fixed);
    fixed.dynamicCast<ContainerObject>()->add(create(QStringLiteral("Vx_Kro_Label"), QStringLiteral("KRO Label"),
                                                     {{"Text", "KRO"}, {"X", 6}, {"Y", 0}, {"Font", 31}}));
    generate(first, QStringLiteral("FirstPage"));

    auto screen = page();
    auto pages = create(QStringLiteral("Vx_Kro_Layout_Switch"), QStringLiteral("Switch Page"), {});
    screen.dynamicCast<WidgetDocument>()->getWidgetContainer()->add(pages);
    auto mainPage = create(QStringLiteral("FirstPage"), QStringLiteral("Main Page"), {});
    mainPage->setX(300);
    pages.dynamicCast<ContainerObject>()->add(mainPage);
    generate(screen, QStringLiteral("AppScreen"));

    auto app = library.createObject(QStringLiteral("_ApplicationDocument")).dynamicCast<LogicDocument>();
    QMap<QString, QSharedPointer<BaseObject>> slotNodes;
    int y = 0;
    for (char const* name : {"Start", "Update", "Render", "Idle", "End"}) {
        auto slot = library.createObject(QStringLiteral("_LogicBlockSlot"));
        slot->setUuid(QUuid::createUuid());
        slot->setName(QString::fromLatin1(name));
        slot->setY(y);
        y += 50;
        app->getNodeContainer()->add(slot);
        slotNodes.insert(QString::fromLatin1(name), slot);
    }
    auto setTheme = library.createObjectEx(QStringLiteral("Vx_Kro_Theme_SetCurrent"), QString());
    ASSERT_TRUE(setTheme);
    setTheme->setUuid(QUuid::createUuid());
    setTheme->setName(QStringLiteral("Set Default Theme"));
    setTheme->setProperty(QStringLiteral("theme"), QStringLiteral("DefaultTheme"));
    app->getNodeContainer()->add(setTheme);
    auto appScreen = create(QStringLiteral("AppScreen"), QStringLiteral("App Screen"), {});
    app->findChildByType(QStringLiteral("_PageContainer")).dynamicCast<ContainerObject>()->add(appScreen);
    for (char const* from : {"Render", "Start"}) {
        auto connection = library.createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        connection->setUuid(QUuid::createUuid());
        connection->setName(QStringLiteral("%1 Set Default Theme").arg(QString::fromLatin1(from)));
        connection->setConnectionType(Connection::SignalSlot);
        connection->setSourceObject(slotNodes.value(QString::fromLatin1(from))->getUuid());
        connection->setSourceConnector(QStringLiteral("signal"));
        connection->setTargetObject(setTheme->getUuid());
        connection->setTargetConnector(QStringLiteral("_call"));
        app->getConnectionContainer()->add(connection);
    }
    appScreen->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
    generate(app, QStringLiteral("App"));
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    DesktopProgram program(dir.path());
    QStringList arguments{QStringLiteral("-I") + dir.path(), dir.filePath(QStringLiteral("DefaultTheme.c"))};
    arguments << sources;
    ASSERT_EQ(program.build(QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/GeneratedMain.c"), arguments).toStdString(), "");
    ASSERT_TRUE(program.run({QStringLiteral("60:save shown.ppm,65:end")})) << program.output().toStdString();
    EXPECT_EQ(program.output().toStdString(), "");
    Frame f;
    ASSERT_TRUE(f.load(dir.filePath(QStringLiteral("shown.ppm"))));
    // The theme's clear colour, and the label's text at (6, 0) in the
    // theme's text colour (yellow), nowhere else.
    EXPECT_EQ(f.at(300, 200), 0x103050u);
    int yellow = 0;
    int yellowElsewhere = 0;
    for (int py = 0; py < f.height; ++py) {
        for (int px = 0; px < f.width; ++px) {
            uint32_t const c = f.at(px, py);
            bool const isYellow = channel(c, 16) > 0xC0 && channel(c, 8) > 0xC0 && channel(c, 0) < 0x40;
            (px >= 6 && px < 126 && py < 50 ? yellow : yellowElsewhere) += isYellow;
        }
    }
    EXPECT_GT(yellow, 150);
    EXPECT_EQ(yellowElsewhere, 0);
}

// What the simulation runner gives a compiled program, in miniature: the
// emulator functions (its run with the runner's graphics callback), the
// main-loop hooks calling the program's own main functions, the log, sleep,
// the registration of the emulator and fopen inside the data folder.
namespace host {

std::atomic<int> running{1};
void (*appStart)();
void (*appUpdate)();
void (*appRender)();
void (*appIdle)();
void (*appEnd)();
std::atomic<QB2XXEMU_Emulator*> reported{nullptr};
QString dataPath;
std::mutex mutex;
QStringList log;
std::vector<uint32_t> frame;
int width = 0;
int height = 0;
int frames = 0;

int Running() { return running.load(); }
void Start() { if (appStart) appStart(); }
void Update() { if (appUpdate) appUpdate(); }
void Render() { if (appRender) appRender(); }
void Idle() { if (appIdle) appIdle(); std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
void End() { if (appEnd) appEnd(); }
void LogLine(char const* kind, char const* text)
{
    std::lock_guard<std::mutex> lock(mutex);
    log << QString::fromLatin1(kind) + QString::fromLatin1(text ? text : "");
}
void LogError(char const* text) { LogLine("error: ", text); }
void LogWarning(char const* text) { LogLine("warning: ", text); }
void LogMessage(char const* text) { LogLine("message: ", text); }
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void MainReady(QB2XXEMU_Emulator* emulator) { reported = emulator; }
FILE* Open(char const* path, char const* mode)
{
    return std::fopen(QDir(dataPath).filePath(QString::fromLatin1(path)).toLocal8Bit().constData(), mode);
}

int32_t OnFrame(QB2XXEMU_Emulator*, void*, int32_t, uint32_t const* buffer, uint32_t hsize, uint32_t vsize,
                int32_t flags)
{
    if ((flags & QB2XXEMU_FRAME_CHANGED) && buffer) {
        std::lock_guard<std::mutex> lock(mutex);
        frame.assign(buffer, buffer + size_t{hsize} * vsize);
        width = int(hsize);
        height = int(vsize);
        ++frames;
    }
    return 1;
}

void Run(uint32_t version, QB2XXEMU_Emulator** out, QB2XXEMU_EmulatorParameters const* parameters)
{
    QB2XXEMU_EmulatorParameters copy = *parameters;
    copy.flags &= ~uint32_t(QB2XXEMU_FLAG_KEYBOARD | QB2XXEMU_FLAG_MOUSE | QB2XXEMU_FLAG_DYNAMIC_DEGRADE);
    copy.graphicsCallback = OnFrame;
    QB2XXEMU_run(version, out, &copy);
}

Frame latest()
{
    std::lock_guard<std::mutex> lock(mutex);
    Frame f;
    f.pixels = frame;
    for (uint32_t& pixel : f.pixels)
        pixel &= 0xFFFFFF;
    f.width = width;
    f.height = height;
    return f;
}

} // namespace host

TEST_F(GeneratedPageTest, ThePageRunsInTheSimulationFlavourCompiledWithLibtcc)
{
    generatePages();
    ASSERT_FALSE(HasFatalFailure());

    TccProgram tcc;
    tcc.define(QStringLiteral("KRO_SIMULATION"));
    Files const f = files(Flavour::Simulation);
    for (QString const& include : f.includeDirs)
        tcc.addIncludePath(include);
    tcc.addIncludePath(dir.path());
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_EMULATOR_INCLUDE_DIR));
    tcc.addIncludePath(QStringLiteral(LOOMWRIGHT_FLASH_INCLUDE_DIR));
    auto add = [&tcc](char const* name, auto function) {
        tcc.addSymbol(name, reinterpret_cast<void const*>(function));
    };
    add("QB2XXEMU_version", &QB2XXEMU_version);
    add("QB2XXEMU_defaults", &QB2XXEMU_defaults);
    add("QB2XXEMU_run", &host::Run);
    add("QB2XXEMU_stop", &QB2XXEMU_stop);
    add("QB2XXEMU_destroy", &QB2XXEMU_destroy);
    add("QB2XXEMU_isRunning", &QB2XXEMU_isRunning);
    add("QB2XXEMU_transfer", &QB2XXEMU_transfer);
    add("QB2XXEMU_chipSelect", &QB2XXEMU_chipSelect);
    add("QB2XXEMU_hasInterrupt", &QB2XXEMU_hasInterrupt);
    add("QB2XXEMU_touchSetXY", &QB2XXEMU_touchSetXY);
    add("QB2XXEMU_touchResetXY", &QB2XXEMU_touchResetXY);
    add("Vx_Main__Running__KRO", &host::Running);
    add("Vx_Main__Start__KRO", &host::Start);
    add("Vx_Main__Update__KRO", &host::Update);
    add("Vx_Main__Render__KRO", &host::Render);
    add("Vx_Main__Idle__KRO", &host::Idle);
    add("Vx_Main__End__KRO", &host::End);
    add("LogError__KRO", &host::LogError);
    add("LogWarning__KRO", &host::LogWarning);
    add("LogMessage__KRO", &host::LogMessage);
    add("Vx_Sleep__KRO", &host::Sleep);
    add("Vx_MainReady__KRO", &host::MainReady);
    add("fopen", &host::Open);
    bool compiled = tcc.addFile(dir.filePath(QStringLiteral("Stripes.c")));
    for (QString const& source : f.sources + sources)
        compiled = tcc.addFile(source) && compiled;
    ASSERT_TRUE(compiled) << tcc.errors().toStdString();
    ASSERT_TRUE(tcc.relocate()) << tcc.errors().toStdString();
    EXPECT_EQ(tcc.errors().toStdString(), "");

    auto programMain = tcc.symbol<int (*)(int, char**)>("main");
    ASSERT_TRUE(programMain);
    host::appStart = tcc.symbol<void (*)()>("Vx_Main__Start");
    host::appUpdate = tcc.symbol<void (*)()>("Vx_Main__Update");
    host::appRender = tcc.symbol<void (*)()>("Vx_Main__Render");
    host::appIdle = tcc.symbol<void (*)()>("Vx_Main__Idle");
    host::appEnd = tcc.symbol<void (*)()>("Vx_Main__End");
    ASSERT_TRUE(host::appStart && host::appUpdate && host::appRender && host::appIdle && host::appEnd);
    host::dataPath = dir.path();
    host::running = 1;

    char name[] = "KRO";
    char* argv[] = {name, nullptr};
    int result = -1;
    std::thread program([&] { result = programMain(1, argv); });
    auto const waitFor = [](auto condition) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    };
    bool const started = waitFor([] {
        std::lock_guard<std::mutex> lock(host::mutex);
        return host::reported.load() && host::frames > 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Frame const shown = host::latest();
    if (started)
        QB2XXEMU_touchSetXY(host::reported, 0, 100, 145, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Frame const held = host::latest();
    if (started)
        QB2XXEMU_touchResetXY(host::reported, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host::running = 0;
    program.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(host::log.isEmpty()) << host::log.join('\n').toStdString();

    ASSERT_EQ(shown.width, 480);
    ASSERT_EQ(shown.height, 272);
    EXPECT_EQ(shown.at(5, 5), kClear);
    EXPECT_GT(shown.bright(20, 20, 220, 80), 200);
    EXPECT_EQ(shown.at(30, 160), kPrimary);
    EXPECT_EQ(shown.at(310, 50), kPrimary);
    EXPECT_NEAR(channel(shown.at(263, 136), 16), 0xFF, 8);
    EXPECT_EQ(shown.bright(20, 190, 300, 270), 0);
    EXPECT_GT(held.differing(shown, 20, 120, 180, 170), 200);
}

} // namespace

TEST_F(GeneratedPageTest, ThePageRunsInTheSimulationRunner)
{
    generatePages();
    ASSERT_FALSE(HasFatalFailure());

    RunnerSession runner;
    ASSERT_TRUE(runner.start());
    // The bitmap's file is looked up in the data folder.
    runner.host.send(SimMessageWriter(PortalMessageType::DataPath).string(dir.path()).finish());
    // The libraries' sources and headers as a project holds them (the
    // headers' folders are the include folders), the bitmap and the
    // generated documents.
    Files const f = files(Flavour::Simulation);
    QStringList project = f.sources + f.headers;
    project << dir.filePath(QStringLiteral("Stripes.h")) << dir.filePath(QStringLiteral("Stripes.c")) << sources;
    for (QString const& source : qAsConst(sources))
        project << source.left(source.size() - 1) + QLatin1Char('h');
    ASSERT_EQ(runner.build(project), BuildSucceeded) << runner.errors().join('\n').toStdString();
    EXPECT_TRUE(runner.errors().isEmpty()) << runner.errors().join('\n').toStdString();

    runner.host.sendPlain(PortalMessageType::Run);
    // Each widget at its rectangle.
    Frame const shown = runner.frameWhere([](Frame const& f) {
        return f.width == 480 && f.height == 272 && f.at(5, 5) == kClear && f.at(30, 160) == kPrimary;
    });
    ASSERT_EQ(shown.width, 480) << runner.errors().join('\n').toStdString();
    EXPECT_GT(shown.bright(20, 20, 220, 80), 200);              // label
    EXPECT_EQ(shown.at(18, 145), kClear);                       // button
    EXPECT_EQ(shown.at(182, 145), kClear);
    EXPECT_GT(shown.bright(60, 132, 140, 158), 20);
    EXPECT_EQ(shown.at(310, 50), kPrimary);                     // rectangle
    EXPECT_NEAR(channel(shown.at(263, 136), 16), 0xFF, 8);      // image: red, green, blue, white stripes
    EXPECT_NEAR(channel(shown.at(271, 136), 8), 0xFF, 8);
    EXPECT_NEAR(channel(shown.at(279, 136), 0), 0xFF, 8);
    EXPECT_NEAR(channel(shown.at(287, 136), 8), 0xFF, 8);
    EXPECT_EQ(shown.at(294, 136), kClear);
    EXPECT_EQ(shown.at(sliderRim(50).x, sliderRim(50).y), kPrimary); // slider at 50
    EXPECT_EQ(shown.at(sliderRim(20).x, sliderRim(20).y), kClear);
    EXPECT_EQ(shown.bright(20, 190, 300, 270), 0);              // the second page is not drawn

    // The button, touched: drawn flat in the next frames; let go: as before.
    runner.touch(100, 145);
    Frame const held = runner.frameWhere([&](Frame const& f) { return f.differing(shown, 20, 120, 180, 170) > 200; });
    ASSERT_EQ(held.width, 480);
    EXPECT_EQ(held.differing(shown, 200, 0, 480, 272), 0);
    runner.release();
    Frame const released = runner.frameWhere([&](Frame const& f) { return f.differing(shown, 0, 0, 480, 272) == 0; });
    EXPECT_EQ(released.width, 480);

    // The slider's knob dragged from 50 to 20: the program's value follows
    // the finger and stays when it leaves.
    widgetlayout::Point const from = sliderKnob(50);
    widgetlayout::Point const to = sliderKnob(20);
    runner.touch(from.x, from.y);
    runner.settle(released);
    runner.touch(to.x, to.y);
    Frame const dragged = runner.frameWhere(
        [](Frame const& f) { return f.at(sliderRim(20).x, sliderRim(20).y) == kPrimary; });
    ASSERT_EQ(dragged.width, 480);
    EXPECT_EQ(dragged.at(sliderRim(50).x, sliderRim(50).y), kClear);
    runner.release();
    Frame const after = runner.settle(dragged);
    EXPECT_EQ(after.at(sliderRim(20).x, sliderRim(20).y), kPrimary);
    EXPECT_EQ(after.differing(shown, 0, 0, kSliderX - 20, 272), 0);

    runner.host.sendPlain(PortalMessageType::Stop);
    runner.host.waitUntil([] { return false; }, 500);
    EXPECT_TRUE(runner.errors().isEmpty()) << runner.errors().join('\n').toStdString();
    EXPECT_EQ(runner.process.state(), QProcess::Running);
}

// The same sources built with gcc into a desktop program with the
// libraries' own main, linked with the data folder's copy of the emulator
// library: without a graphics callback the emulator shows the page in its
// own window. Needs a display (CTest runs it under xvfb-run); skipped
// without one.
TEST_F(GeneratedPageTest, ADesktopBuildShowsThePageInTheEmulatorsWindow)
{
    std::string whyNot;
    EmulatorWindowRun::Display const display = EmulatorWindowRun::openDisplay(whyNot);
    if (!display)
        GTEST_SKIP() << whyNot;

    generatePages();
    ASSERT_FALSE(HasFatalFailure());
    DesktopProgram program(dir.path());
    program.setLibraryMain(true);
    program.setEmulatorLibrary(QStringLiteral(LOOMWRIGHT_DATA_EMULATOR_LIBRARY));
    QStringList arguments{QStringLiteral("-I") + dir.path()};
    arguments << sources;
    ASSERT_EQ(program.build(dir.filePath(QStringLiteral("Stripes.c")), arguments).toStdString(), "");

    EmulatorWindowRun run(display.get());
    ASSERT_TRUE(run.start(program.binary(), dir.path()))
        << "no window titled \"QB2XX Emulator\" appeared: " << QString::fromUtf8(run.process().readAll()).toStdString();

    // The chip's 480 x 272 screen fills the window once the page is drawn.
    QImage picture;
    bool const drawn = run.waitForPicture(
        [](QImage const& p) {
            return p.width() == 480 && p.height() == 272 && (p.pixel(5, 5) & 0xFFFFFF) == kClear &&
                   (p.pixel(30, 160) & 0xFFFFFF) == kPrimary;
        },
        picture);
    QString const screenshot = QStringLiteral(LOOMWRIGHT_SCREENSHOT_DIR "/desktop-page-window.png");
    EXPECT_TRUE(picture.save(screenshot)) << screenshot.toStdString();
    // The mouse on the window is the finger on the screen: the button,
    // pressed, is drawn flat; released, as before.
    QImage now;
    bool pressedShown = false;
    bool releasedShown = false;
    if (drawn) {
        run.mouseButton(100, 145, true);
        pressedShown = run.waitForPicture(
            [&picture](QImage const& held) {
                if (held.size() != picture.size())
                    return false;
                int changed = 0;
                for (int y = 120; y < 170; ++y)
                    for (int x = 20; x < 180; ++x)
                        changed += held.pixel(x, y) != picture.pixel(x, y);
                return changed > 200;
            },
            now);
        run.mouseButton(100, 145, false);
        releasedShown = run.waitForPicture(
            [&picture](QImage const& p) { return p.size() == picture.size() && p.copy(0, 0, 480, 272) == picture; },
            now);
    }
    bool const ended = run.close();
    ASSERT_TRUE(drawn) << "window of " << picture.width() << "x" << picture.height();
    EXPECT_TRUE(ended);
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.process().readAll()).toStdString(), "");

    Frame const f = EmulatorWindowRun::frame(picture);
    EXPECT_GT(f.bright(20, 20, 220, 80), 200);                  // label
    EXPECT_EQ(f.at(18, 145), kClear);                           // button
    EXPECT_EQ(f.at(182, 145), kClear);
    EXPECT_GT(f.bright(60, 132, 140, 158), 20);
    EXPECT_EQ(f.at(310, 50), kPrimary);                         // rectangle
    EXPECT_NEAR(channel(f.at(263, 136), 16), 0xFF, 8);          // image
    EXPECT_NEAR(channel(f.at(287, 136), 8), 0xFF, 8);
    EXPECT_EQ(f.at(294, 136), kClear);
    EXPECT_EQ(f.at(sliderRim(50).x, sliderRim(50).y), kPrimary); // slider
    EXPECT_EQ(f.bright(20, 190, 300, 270), 0);                  // the second page is not drawn
    EXPECT_TRUE(pressedShown);
    EXPECT_TRUE(releasedShown);
}

// The designer's live preview of library widgets in the runner: a fixed
// layout as the previewed root holding a slider and a label, their
// properties set as the property editor sets them (a binary 16-bit value, a
// string literal); the frame shows them and their rectangles come back.
TEST(LibraryPreview, WidgetsArePreviewedInTheRunnerWithTheirProperties)
{
    RunnerSession runner;
    ASSERT_TRUE(runner.start());
    Files const f = files(Flavour::Simulation);
    ASSERT_EQ(runner.build(f.sources + f.headers), BuildSucceeded) << runner.errors().join('\n').toStdString();

    auto create = [&](char const* uuid, char const* type, quint32 kind, char const* parent, char const* include) {
        runner.host.send(SimMessageWriter(PortalMessageType::Create)
                             .string(QString::fromLatin1(uuid))
                             .string(QString::fromLatin1(type))
                             .uint32(kind)
                             .string(QString::fromLatin1(parent))
                             .stringList({QString::fromLatin1(include)})
                             .finish());
    };
    auto property = [&](char const* uuid, char const* name, char const* cType, QString const& literal, int kind,
                        qint64 value) {
        runner.host.send(SimMessageWriter(PortalMessageType::ChangeProperty)
                             .string(QString::fromLatin1(uuid))
                             .string(QString::fromLatin1(name))
                             .string(QString::fromLatin1(cType))
                             .string(literal)
                             .int32(kind)
                             .int64(value)
                             .finish());
    };
    create("{page}", "Vx_Kro_Layout_Fixed", 2, "", "Vx_Kro_Layout_Fixed.h");
    create("{level}", "Vx_Kro_Slider", 1, "{page}", "Vx_Kro_Slider.h");
    create("{title}", "Vx_Kro_Label", 1, "{page}", "Vx_Kro_Label.h");
    runner.host.send(SimMessageWriter(PortalMessageType::RootGlobalRect).rect(QRect(0, 0, 480, 272)).finish());
    property("{level}", "Value", "vx_int16_t", QStringLiteral("80"), 3, 80);
    property("{title}", "Text", "char *", QStringLiteral("\"Preview\""), 0, 0);
    property("{title}", "Font", "vx_int16_t", QStringLiteral("31"), 3, 31);
    runner.host.sendPlain(PortalMessageType::Preview);

    // The slider at its default place (0, 0) 200 x 20 and size, at 80; the
    // label over it with its text.
    widgetlayout::Bar const bar = widgetlayout::bar(0, 0, 200, 20);
    widgetlayout::Point const knob = bar.point(bar.position(80, 100));
    int const rim = widgetlayout::sliderKnobRadius(bar) - 2;
    Frame const shown = runner.frameWhere([&](Frame const& frame) {
        return frame.width == 480 && frame.at(knob.x, knob.y + rim) == kPrimary && frame.bright(0, 0, 200, 60) > 100;
    });
    ASSERT_EQ(shown.width, 480) << runner.errors().join('\n').toStdString();
    EXPECT_EQ(shown.at(470, 260), kClear);
    EXPECT_TRUE(runner.host.waitUntil([&] { return runner.host.count(RunnerMessageType::WidgetGlobalRect) >= 3; }));
    QMap<QString, QRect> rects;
    for (TestHost::Message const& m : qAsConst(runner.host.messages)) {
        if (m.type != RunnerMessageType::WidgetGlobalRect)
            continue;
        SimFieldReader r(m.payload);
        QString const uuid = r.string();
        rects.insert(uuid, r.rect());
    }
    EXPECT_EQ(rects.value(QStringLiteral("{page}")), QRect(0, 0, 480, 272));
    EXPECT_EQ(rects.value(QStringLiteral("{level}")), QRect(0, 0, 200, 20));
    EXPECT_TRUE(runner.errors().isEmpty()) << runner.errors().join('\n').toStdString();
    runner.host.sendPlain(PortalMessageType::Stop);
    runner.host.waitUntil([] { return false; }, 300);
}
