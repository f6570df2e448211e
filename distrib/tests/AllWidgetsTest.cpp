// One widget of every kind the libraries offer on a page, and a call of
// every function they declare in the application that shows it: generated,
// built with gcc for the desktop, so that every declaration the generator
// writes meets the libraries' own headers in a real compiler, and run both
// as a desktop program and in the simulation runner, every widget drawn in
// its cell.
#include "DesktopProgram.h"
// Before Qt's headers, whose "signals" would rename a parameter of its.
#include "qb2xxemu.h"

#include "EmulatorWindowRun.h"
#include "GeneratedDocuments.h"
#include "LibrarySources.h"
#include "RunnerSession.h"

#include <Connection.h>
#include <ContainerObject.h>
#include <MetaFunction.h>
#include <MetaWidgetObject.h>

#include "SimMessageTypes.h"
#include "SimMessageWriter.h"

#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

using namespace LibrarySources;

// The page is a grid of cells, one widget in each, inside its margin.
constexpr int kColumns = 4;
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 68;
constexpr int kMargin = 6;
// A widget drawn in its cell changes at least this many of its pixels.
constexpr int kDrawnPixels = 20;

struct Placed
{
    QString kind;
    QRect rect;
};

class AllWidgetsTest : public GeneratedDocuments
{
protected:
    // The names of the library's meta objects of a kind, declared by the
    // libraries' own headers, sorted.
    template <typename Meta>
    QStringList declared() const
    {
        QSet<QString> headers;
        for (QString const& header : files(Flavour::Desktop).headers)
            headers.insert(QFileInfo(header).fileName());
        QStringList names;
        library.listNames(names, [&headers](QString const&, QSharedPointer<MetaObject const> meta) {
            if (auto function = meta.dynamicCast<Meta const>())
                return headers.contains(function->include);
            return false;
        });
        names.sort();
        return names;
    }

    // Generates the page "AllWidgets" and the application "App"; `placed`
    // says where each widget is.
    void generateDocuments()
    {
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        auto d = page();
        auto grid = addWidget(d, {}, QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Grid"), {});
        int cell = 0;
        for (QString const& kind : declared<MetaWidgetObject>()) {
            if (kind == QLatin1String("Vx_Kro_Layout_Fixed"))
                continue;
            auto widget = addWidget(d, grid, kind, kind.mid(7), {});
            // The widget's own size, shrunk into the cell; round widgets stay round.
            int width = qMin(widget->getProperty(QStringLiteral("_widgetWidth")).toInt(), kCellWidth - 2 * kMargin);
            int height = qMin(widget->getProperty(QStringLiteral("_widgetHeight")).toInt(), kCellHeight - 2 * kMargin);
            if (widget->getProperty(QStringLiteral("_widgetWidth"))
                == widget->getProperty(QStringLiteral("_widgetHeight")))
                width = height = qMin(width, height);
            QRect const rect(
                cell % kColumns * kCellWidth + kMargin, cell / kColumns * kCellHeight + kMargin, width, height);
            widget->setProperty(QStringLiteral("_widgetX"), rect.x());
            widget->setProperty(QStringLiteral("_widgetY"), rect.y());
            widget->setProperty(QStringLiteral("_widgetWidth"), rect.width());
            widget->setProperty(QStringLiteral("_widgetHeight"), rect.height());
            if (kind == QLatin1String("Vx_Kro_Image"))
                widget->setProperty(QStringLiteral("BitmapCell"), QStringLiteral("Stripes_0"));
            // A switch shows its first child.
            if (kind == QLatin1String("Vx_Kro_Layout_Switch"))
                addWidget(d, widget, QStringLiteral("Vx_Kro_Rectangle"), QStringLiteral("Shown"),
                    {{"_widgetWidth", rect.width()}, {"_widgetHeight", rect.height()}});
            placed.append({kind, rect});
            ++cell;
        }
        generate(d, QStringLiteral("AllWidgets"));

        auto app = application(QStringLiteral("AllWidgets"));
        auto start = library.createObject(QStringLiteral("_LogicBlockSlot"));
        start->setUuid(QUuid::createUuid());
        start->setName(QStringLiteral("Start"));
        app->getNodeContainer()->add(start);
        for (QString const& name : declared<MetaFunction>()) {
            auto call = library.createObjectEx(name, QString());
            ASSERT_TRUE(call) << name.toStdString();
            call->setUuid(QUuid::createUuid());
            call->setName(name.mid(7));
            app->getNodeContainer()->add(call);
            // Each is called once, with values that leave the page in sight.
            if (name == QLatin1String("Vx_Kro_Spinner_Popup"))
                call->setProperty(QStringLiteral("show"), false);
            if (name == QLatin1String("Vx_Kro_SwitchBitmapCell"))
                call->setProperty(QStringLiteral("BitmapInfo"), QStringLiteral("Stripes_0"));
            auto connection = library.createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
            connection->setUuid(QUuid::createUuid());
            connection->setConnectionType(Connection::SignalSlot);
            connection->setSourceObject(start->getUuid());
            connection->setSourceConnector(QStringLiteral("signal"));
            connection->setTargetObject(call->getUuid());
            connection->setTargetConnector(QStringLiteral("_call"));
            app->getConnectionContainer()->add(connection);
        }
        generate(app, QStringLiteral("App"));
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        writeStripesData();
    }

    // Builds the documents with gcc into a desktop program: with the test
    // main that saves frames, or with the libraries' own main. Every warning
    // but the unused parameters of the generated no-op functions is an error,
    // so that a declaration that does not agree with the header, or a call
    // without one, stops the build.
    QString build(DesktopProgram& program, bool libraryMain)
    {
        program.setLibraryMain(libraryMain);
        if (libraryMain)
            program.setEmulatorLibrary(QStringLiteral(LOOMWRIGHT_DATA_EMULATOR_LIBRARY));
        QStringList arguments{
            QStringLiteral("-I") + dir.path(), QStringLiteral("-Werror"), QStringLiteral("-Wno-unused-parameter")};
        arguments << sources;
        return program.build(libraryMain ? dir.filePath(QStringLiteral("Stripes.c"))
                                         : QStringLiteral(LOOMWRIGHT_TEST_PROGRAMS "/GeneratedMain.c"),
            arguments + (libraryMain ? QStringList() : QStringList{dir.filePath("Stripes.c")}));
    }

    // The widgets whose cells show nothing but the clear colour, and the
    // points outside every cell's widget (and its margin) that are not clear.
    QStringList missing(Frame const& f) const
    {
        QStringList result;
        if (f.width != 480 || f.height != 272)
            return {QStringLiteral("a frame of %1 x %2").arg(f.width).arg(f.height)};
        for (Placed const& p : placed) {
            int drawn = 0;
            for (int y = p.rect.top(); y <= p.rect.bottom(); ++y)
                for (int x = p.rect.left(); x <= p.rect.right(); ++x)
                    drawn += f.at(x, y) != kClear;
            if (drawn < kDrawnPixels)
                result << p.kind;
        }
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                bool const inside = std::any_of(placed.cbegin(), placed.cend(), [x, y](Placed const& p) {
                    return p.rect.adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(x, y);
                });
                if (!inside && f.at(x, y) != kClear)
                    result << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
        return result.mid(0, 20);
    }

    // The frame as a picture beside the other tests' screenshots.
    static void saveScreenshot(Frame const& f, char const* name)
    {
        QImage picture(f.width, f.height, QImage::Format_RGB32);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                picture.setPixel(x, y, f.at(x, y));
        QString const path = QStringLiteral(LOOMWRIGHT_SCREENSHOT_DIR "/") + QLatin1String(name);
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }

    QList<Placed> placed;
};

TEST_F(AllWidgetsTest, EveryWidgetAndFunctionBuildsWithGccAndRunsOnTheDesktopAndInTheRunner)
{
    generateDocuments();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(placed.isEmpty());

    DesktopProgram program(dir.path());
    ASSERT_EQ(build(program, false).toStdString(), "");
    ASSERT_TRUE(program.run({QStringLiteral("60:save shown.ppm,65:end")})) << program.output().toStdString();
    EXPECT_EQ(program.output().toStdString(), "");
    Frame desktop;
    ASSERT_TRUE(desktop.load(dir.filePath(QStringLiteral("shown.ppm"))));
    EXPECT_EQ(missing(desktop), QStringList());

    RunnerSession runner;
    ASSERT_TRUE(runner.start());
    runner.host.send(SimMessageWriter(PortalMessageType::DataPath).string(dir.path()).finish());
    Files const f = files(Flavour::Simulation);
    QStringList project = f.sources + f.headers;
    project << dir.filePath(QStringLiteral("Stripes.h")) << dir.filePath(QStringLiteral("Stripes.c")) << sources;
    for (QString const& source : qAsConst(sources))
        project << source.left(source.size() - 1) + QLatin1Char('h');
    ASSERT_EQ(runner.build(project), BuildSucceeded) << runner.errors().join('\n').toStdString();
    runner.host.sendPlain(PortalMessageType::Run);
    Frame const simulated = runner.frameWhere([this](Frame const& frame) { return missing(frame).isEmpty(); });
    EXPECT_EQ(missing(simulated), QStringList()) << runner.errors().join('\n').toStdString();
    saveScreenshot(simulated, "all-widgets-runner.png");
    // The same picture as on the desktop, but for the spinner, which turns.
    for (Placed const& p : qAsConst(placed)) {
        if (p.kind == QLatin1String("Vx_Kro_Spinner") || simulated.width != desktop.width)
            continue;
        EXPECT_EQ(simulated.differing(desktop, p.rect.left(), p.rect.top(), p.rect.right() + 1, p.rect.bottom() + 1), 0)
            << p.kind.toStdString();
    }
    runner.host.sendPlain(PortalMessageType::Stop);
    EXPECT_TRUE(runner.errors().isEmpty()) << runner.errors().join('\n').toStdString();
}

// Built with the libraries' own main and shown in the emulator's window.
// Needs a display (CTest runs it under xvfb-run); skipped without one.
TEST_F(AllWidgetsTest, EveryWidgetIsShownInTheEmulatorsWindow)
{
    std::string whyNot;
    EmulatorWindowRun::Display const display = EmulatorWindowRun::openDisplay(whyNot);
    if (!display)
        GTEST_SKIP() << whyNot;

    generateDocuments();
    ASSERT_FALSE(HasFatalFailure());
    DesktopProgram program(dir.path());
    ASSERT_EQ(build(program, true).toStdString(), "");
    EmulatorWindowRun run(display.get());
    ASSERT_TRUE(run.start(program.binary(), dir.path())) << QString::fromUtf8(run.process().readAll()).toStdString();
    QImage picture;
    run.waitForPicture([this](QImage const& p) { return missing(EmulatorWindowRun::frame(p)).isEmpty(); }, picture);
    Frame const shown = EmulatorWindowRun::frame(picture);
    saveScreenshot(shown, "all-widgets-window.png");
    EXPECT_TRUE(run.close());
    EXPECT_EQ(missing(shown), QStringList());
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.process().readAll()).toStdString(), "");
}

} // namespace
