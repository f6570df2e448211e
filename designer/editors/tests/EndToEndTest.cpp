// The document tabs against the real simulation runner: the page tab's canvas
// shows the page as the runner draws it, follows an edit, and the simulation
// toggle runs the page's own type.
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
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SettingsConverter.h>
#include <SimPortal.h>
#include <SimPortalSourceSink.h>
#include <SourceFile.h>
#include <SourceManager.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>
#include <WorkcoreMetaObjects.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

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

TEST(EditorTabsEndToEnd, APageTabShowsTheRunnersFrameFollowsEditsAndSimulatesItsOwnType)
{
    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);
    qputenv("KRO30_LIBRARIES", LOOMWRIGHT_LIBRARIES_DIR "/");
    qputenv("SDL_AUDIODRIVER", "dummy");

    MetaLibrary library;
    registerWorkcoreMetaObjects(&library);
    LogicDocument::registerMetaObjects(&library);
    SourceFile::registerMetaObjects(&library);
    ActorDocument::registerMetaObjects(&library);
    WidgetDocument::registerMetaObjects(&library);
    ApplicationDocument::registerMetaObjects(&library);

    // The project as the models write it: a page and the three libraries.
    QTemporaryDir dir;
    auto project = library.createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    project->setFileName(dir.filePath(QStringLiteral("Demo.kro")));
    project->setObject(library.createObject(QStringLiteral("_ProjectRoot")));
    auto root = project->getObject().dynamicCast<ProjectFolder>();
    for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
        auto link = library.createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(root,
            LibraryRoot::placeholder() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/') + QLatin1String(name)
                + QStringLiteral(".kro"));
        link->setProperty(QStringLiteral("type"), QStringLiteral("_ProjectRoot"));
        root->add(link);
        link->open();
        ASSERT_TRUE(link->getObject()) << name;
    }
    auto page = library.createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
    page->validate();
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    auto pageLink = library.createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
    pageLink->setFileName(root, dir.filePath(QStringLiteral("Main.page")));
    root->add(pageLink);
    pageLink->setObject(page);
    ASSERT_TRUE(pageLink->save());
    pageLink->close();
    ASSERT_TRUE(project->save());

    BuildRunnerPortal portal;
    SimPortalSourceSink sink(&portal);
    SettingsConverter converters;
    ProblemLog problems;
    SourceManager sources(&library, &problems, &sink, &converters);
    ForwardingHost host(&portal);
    QWidget window;
    window.resize(1200, 700);
    auto* tabWidget = new QTabWidget(&window);
    EditorTabs tabs(tabWidget, &library, &window);
    tabs.setSimPortal(&portal);
    tabs.setPreviewHost(&host);
    sources.setProject(project);
    tabs.setProject(project);
    portal.start();
    ASSERT_TRUE(waitUntil([&] { return library.get(QStringLiteral("Vx_Kro_Rectangle")); }, 60000))
        << "the widget library's headers were not read";

    // The page opens with a coloured box in its middle.
    pageLink->open();
    const QSharedPointer<BaseObject> document = pageLink->getObject();
    ASSERT_TRUE(document);
    auto container = document.dynamicCast<WidgetDocument>()->getWidgetContainer();
    auto addWidget = [&library](const QSharedPointer<ContainerObject>& parent, const QString& type, const QString& name,
                         const QRect& rect) {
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
    };
    auto body = addWidget(container, QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Body"), QRect());
    ASSERT_TRUE(body);
    auto box = addWidget(body.dynamicCast<ContainerObject>(), QStringLiteral("Vx_Kro_Rectangle"), QStringLiteral("Box"),
        QRect(40, 40, 400, 200));
    box->setProperty(QStringLiteral("Color"), QColor(QRgb(0x30C060)));
    ASSERT_TRUE(pageLink->save());

    auto* canvas = tabs.editorPage(document)->findChild<WidgetLayoutDesigner*>();
    ASSERT_TRUE(canvas);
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
    tabs.preview()->setSimulationMode(true);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("instance Main"))) << host.calls.join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return centreColour(canvas) == 0xC03030; }, 90000))
        << "centre " << std::hex << centreColour(canvas);
    tabs.clearProject();
    sources.setProject(QSharedPointer<BaseObject>());
}

} // namespace
