// The document tabs against the real simulation runner: the page tab's canvas
// shows the page as the runner draws it, follows an edit, and the simulation
// toggle runs the page's own type; widgets dropped on it sit where they were
// dropped.
#include "EditorsFixture.h"

#include "EditorTabs.h"
#include "LivePreview.h"
#include "SimPortalPreviewHost.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LibraryRoot.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaWidgetObject.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SettingsConverter.h>
#include <SimPortal.h>
#include <SimPortalSourceSink.h>
#include <SourceFile.h>
#include <SourceManager.h>
#include <ViewEvents.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>
#include <WorkcoreMetaObjects.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

// The runner program of the build, started by absolute path.
class BuildRunnerPortal : public SimPortal
{
protected:
    QString processPath() const override { return QStringLiteral(SIMRUNNER_PROGRAM); }
};

// Passes every request on to the runner and writes it down as well.
class ForwardingHost : public RecordingPreviewHost
{
public:
    explicit ForwardingHost(SimPortal* portal)
        : real(portal)
    { }
    void setRunState(RunState state) override { RecordingPreviewHost::setRunState(state), real.setRunState(state); }
    void setPreviewContainer(QSharedPointer<ContainerObject> container) override
    {
        RecordingPreviewHost::setPreviewContainer(container);
        real.setPreviewContainer(container);
    }
    void addPreviewInstance(QSharedPointer<BaseObject> instance) override
    {
        RecordingPreviewHost::addPreviewInstance(instance);
        real.addPreviewInstance(instance);
    }
    void setGlobalInt(const QString& name, int value) override
    {
        RecordingPreviewHost::setGlobalInt(name, value);
        real.setGlobalInt(name, value);
    }
    void suppressSyncInt() override { RecordingPreviewHost::suppressSyncInt(), real.suppressSyncInt(); }
    void resumeSyncInt() override { RecordingPreviewHost::resumeSyncInt(), real.resumeSyncInt(); }

    SimPortalPreviewHost real;
};

qint64 centreColour(WidgetLayoutDesigner* canvas)
{
    const QPixmap pixmap = canvas->currentPixmap();
    if (pixmap.isNull())
        return -1;
    return qint64(pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2) & 0xFFFFFF);
}

// How far beyond its outline a widget of a kind may draw: the coprocessor's
// antialiased edges, and the slider's knob, which stands out of its bar by
// half the bar's radius.
int drawingMargin(const QString& kind, const QSize& size)
{
    constexpr int kAntialiasing = 2;
    const int knob = kind == QLatin1String("Vx_Kro_Slider") ? std::min(size.width(), size.height()) / 4 : 0;
    return kAntialiasing + knob;
}

// Whether a new widget of a kind, all its properties at their defaults,
// draws anything: a layout draws nothing of its own, nor does an image
// before it is given its picture.
bool drawsAtItsDefaults(const QString& kind, const MetaWidgetObject& meta)
{
    return !meta.layout && kind != QLatin1String("Vx_Kro_Image");
}

// The pixels of a frame that differ from the empty page, inside and outside
// the rectangle a widget may draw in.
struct Drawn
{
    int inside = 0;
    int outside = 0;
};

Drawn drawnOver(const QImage& now, const QImage& empty, const QRect& allowed)
{
    Drawn drawn;
    for (int y = 0; y < now.height() && y < empty.height(); ++y) {
        for (int x = 0; x < now.width() && x < empty.width(); ++x) {
            if (now.pixel(x, y) != empty.pixel(x, y))
                ++(allowed.contains(x, y) ? drawn.inside : drawn.outside);
        }
    }
    return drawn;
}

// Judges every frame the canvas shows against the empty page, for as long
// as it lives: whether one shows anything inside the rectangle a widget may
// draw in, and the frame with the most pixels outside it.
class FrameJudge : public QObject
{
public:
    FrameJudge(WidgetLayoutDesigner* canvas, const QImage& empty)
        : judged(empty)
    {
        connect(canvas, &WidgetLayoutDesigner::redrawn, this, [this, canvas, empty] {
            const QImage now = canvas->currentPixmap().toImage();
            if (now == judged)
                return;
            judged = now;
            const Drawn drawn = drawnOver(now, empty, allowed);
            shown = shown || drawn.inside > 0;
            if (drawn.outside > worst.outside)
                worst = drawn;
        });
    }

    QRect allowed;
    bool shown = false;
    Drawn worst;

private:
    QImage judged;
};

// A project on a temporary folder with the three libraries and one page
// whose widgets sit in a fixed layout ("Body"), the source manager and the
// tabs over the real runner.
class LivePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
        qputenv("KRO30_LIBRARIES", LOOMWRIGHT_LIBRARIES_DIR "/");
        qputenv("SDL_AUDIODRIVER", "dummy");
        registerWorkcoreMetaObjects(&library);
        LogicDocument::registerMetaObjects(&library);
        SourceFile::registerMetaObjects(&library);
        ActorDocument::registerMetaObjects(&library);
        WidgetDocument::registerMetaObjects(&library);
        ApplicationDocument::registerMetaObjects(&library);

        // The project as the models write it: a page and the three libraries.
        project = library.createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        project->setFileName(dir.filePath(QStringLiteral("Demo.kro")));
        project->setObject(library.createObject(QStringLiteral("_ProjectRoot")));
        auto root = project->getObject().dynamicCast<ProjectFolder>();
        for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
            auto link = library.createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
            link->setFileName(root,
                LibraryRoot::placeholder() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/')
                    + QLatin1String(name) + QStringLiteral(".kro"));
            link->setProperty(QStringLiteral("type"), QStringLiteral("_ProjectRoot"));
            root->add(link);
            link->open();
            ASSERT_TRUE(link->getObject()) << name;
        }
        auto page = library.createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
        page->validate();
        page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
        pageLink = library.createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
        pageLink->setFileName(root, dir.filePath(QStringLiteral("Main.page")));
        root->add(pageLink);
        pageLink->setObject(page);
        ASSERT_TRUE(pageLink->save());
        pageLink->close();
        ASSERT_TRUE(project->save());

        window.resize(1200, 700);
        tabs = std::make_unique<EditorTabs>(new QTabWidget(&window), &library, &window);
        tabs->setSimPortal(&portal);
        tabs->setPreviewHost(&host);
        sources.setProject(project);
        tabs->setProject(project);
        portal.start();
        ASSERT_TRUE(waitUntil([&] { return library.get(QStringLiteral("Vx_Kro_Rectangle")); }, 60000))
            << "the widget library's headers were not read";

        pageLink->open();
        document = pageLink->getObject().dynamicCast<WidgetDocument>();
        ASSERT_TRUE(document);
        body = addWidget(
            document->getWidgetContainer(), QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Body"), QRect())
                   .dynamicCast<ContainerObject>();
        ASSERT_TRUE(body);
        canvas = tabs->editorPage(document)->findChild<WidgetLayoutDesigner*>();
        ASSERT_TRUE(canvas);
    }

    void TearDown() override
    {
        if (tabs)
            tabs->clearProject();
        sources.setProject(QSharedPointer<BaseObject>());
        tabs.reset();
    }

    QSharedPointer<BaseObject> addWidget(
        const QSharedPointer<ContainerObject>& parent, const QString& type, const QString& name, const QRect& rect)
    {
        QSharedPointer<BaseObject> widget = library.createObjectEx(type, QStringLiteral("_Widget"));
        widget->setName(name);
        widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
        if (!rect.isNull()) {
            widget->setProperty(QStringLiteral("_widgetX"), rect.x());
            widget->setProperty(QStringLiteral("_widgetY"), rect.y());
            widget->setProperty(QStringLiteral("_widgetWidth"), rect.width());
            widget->setProperty(QStringLiteral("_widgetHeight"), rect.height());
        }
        parent->add(widget);
        return widget;
    }

    QImage frame() const { return canvas->currentPixmap().toImage(); }

    // Waits until the canvas shows a frame of the program as it is now: the
    // preview's sync exchange starts afresh, and the canvas takes no frame
    // from before its end.
    bool caughtUp()
    {
        int frames = 0;
        QObject watch;
        QObject::connect(canvas, &WidgetLayoutDesigner::redrawn, &watch, [&] { ++frames; });
        host.suppressSyncInt();
        host.resumeSyncInt();
        return waitUntil([&] { return frames > 0; }, 30000);
    }

    MetaLibrary library;
    QTemporaryDir dir;
    QSharedPointer<ProjectFileLink> project;
    QSharedPointer<ProjectFileLink> pageLink;
    QSharedPointer<WidgetDocument> document;
    QSharedPointer<ContainerObject> body;
    BuildRunnerPortal portal;
    SimPortalSourceSink sink{&portal};
    SettingsConverter converters;
    ProblemLog problems;
    SourceManager sources{&library, &problems, &sink, &converters};
    ForwardingHost host{&portal};
    QWidget window;
    std::unique_ptr<EditorTabs> tabs;
    WidgetLayoutDesigner* canvas = nullptr;
};

TEST_F(LivePage, APageTabShowsTheRunnersFrameFollowsEditsAndSimulatesItsOwnType)
{
    // The page opens with a coloured box in its middle.
    auto box = addWidget(body, QStringLiteral("Vx_Kro_Rectangle"), QStringLiteral("Box"), QRect(40, 40, 400, 200));
    box->setProperty(QStringLiteral("Color"), QColor(QRgb(0x30C060)));
    ASSERT_TRUE(pageLink->save());
    window.show();
    EXPECT_TRUE(waitUntil([&] { return centreColour(canvas) == 0x30C060; }, 90000))
        << "centre " << std::hex << centreColour(canvas);

    // An edit of a property reaches the next frames.
    box->setProperty(QStringLiteral("Color"), QColor(QRgb(0xC03030)));
    EXPECT_TRUE(waitUntil([&] { return centreColour(canvas) == 0xC03030; }, 60000))
        << "centre " << std::hex << centreColour(canvas);

    // Simulation mode runs a fresh instance of the page's own type.
    ASSERT_TRUE(pageLink->save());
    ASSERT_TRUE(waitUntil([&] { return library.get(QStringLiteral("Main")); }, 60000))
        << "the page's own type was not made";
    host.calls.clear();
    tabs->preview()->setSimulationMode(true);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("instance Main"))) << host.calls.join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return centreColour(canvas) == 0xC03030; }, 90000))
        << "centre " << std::hex << centreColour(canvas);
}

// A widget of every kind the libraries offer, dropped on the page, sits where
// it was dropped: its own position says so (no property of its type takes
// the drop point instead), the running program reports it there, and all it
// draws lies inside that outline.
TEST_F(LivePage, EveryLibraryWidgetDroppedSitsWhereItWasDroppedAndDrawsInsideItsOutline)
{
    window.show();
    ASSERT_TRUE(waitUntil(
        [&] { return !frame().isNull() && body->getProperty("_widgetGlobalRect").toRect().isValid(); }, 90000))
        << "the empty page is drawn";
    // The empty page, in a frame that shows the program as it is now.
    ASSERT_TRUE(caughtUp()) << "no frame comes";
    const QImage empty = frame();

    QStringList kinds;
    library.listNames(kinds, [](const QString& name, QSharedPointer<const MetaObject> meta) {
        return name.startsWith(QLatin1String("Vx_Kro_")) && meta.dynamicCast<const MetaWidgetObject>();
    });
    kinds.sort();
    ASSERT_GE(kinds.size(), 14);
    QUndoStack* stack = pageLink->getUndoStack();
    ASSERT_TRUE(stack);
    const QPoint dropAt = canvas->mapFromScene(QPointF(56, 48));
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const QSet<QSharedPointer<BaseObject>> before = body->getChildren();
        QMimeData data;
        data.setData(WidgetLayoutDesigner::newObjectFormat(), kind.toLatin1());
        FrameJudge judge(canvas, empty);
        ASSERT_TRUE(ViewEvents::dropMime(canvas, dropAt, data));
        const QList<QSharedPointer<BaseObject>> added = (body->getChildren() - before).values();
        ASSERT_EQ(added.size(), 1);
        const QSharedPointer<BaseObject> widget = added.first();
        ASSERT_EQ(widget->getTypeName(), kind);
        const QPointF at = canvas->mapToScene(dropAt);
        const QRect bodyRect = body->getProperty("_widgetGlobalRect").toRect();
        EXPECT_EQ(widget->getProperty("_widgetX").toDouble(), at.x() - bodyRect.x());
        EXPECT_EQ(widget->getProperty("_widgetY").toDouble(), at.y() - bodyRect.y());
        const auto type = widget->getSafeType();
        for (auto it = type->properties.cbegin(); it != type->properties.cend(); ++it) {
            // Set by the drop: its name and depth, its place on the screen
            // and its node's in the logic.
            static const QStringList placed
                = {"_uuid", "_name", "_z", "_widgetX", "_widgetY", "_allocation", "_x", "_y"};
            if (!placed.contains(it.key())) {
                EXPECT_TRUE(widget->isPropertyDefault(it.key())) << it.key().toStdString();
            }
        }

        // The program reports the widget at the drop point in its own size,
        // and every frame the canvas shows from the drop until the page is
        // empty again differs from the empty page only inside that outline.
        // The frames trail the program, by seconds on a busy machine: each
        // turn waits until they show its undo, so that no frame of one kind
        // is judged in the turn of the next.
        const QRect outline(at.toPoint(),
            QSize(widget->getProperty("_widgetWidth").toInt(), widget->getProperty("_widgetHeight").toInt()));
        judge.allowed = outline.marginsAdded(QMargins() + drawingMargin(kind, outline.size()));
        ASSERT_TRUE(waitUntil([&] { return widget->getProperty("_widgetGlobalRect").toRect() == outline; }, 30000))
            << "the program reports it elsewhere";
        const auto meta = type.dynamicCast<const MetaWidgetObject>();
        ASSERT_TRUE(meta);
        const bool draws = drawsAtItsDefaults(kind, *meta);
        EXPECT_TRUE(!draws || waitUntil([&] { return judge.shown; }, 30000)) << "it draws nothing";

        // The frames come in the program's order: the empty page after one
        // that showed the widget is the page after the undo. Where none
        // showed it, the frames are brought up to date first.
        stack->undo();
        ASSERT_EQ(body->getChildren(), before);
        if (!judge.shown)
            ASSERT_TRUE(caughtUp()) << "no frame comes";
        ASSERT_TRUE(waitUntil([&] { return frame() == empty; }, 30000)) << "the page is empty again";
        EXPECT_EQ(judge.worst.outside, 0)
            << "pixels drawn outside its outline in a frame, " << judge.worst.inside << " inside";
        if (!draws)
            EXPECT_FALSE(judge.shown) << "a kind that draws nothing of its own is drawn";
    }
}

} // namespace
