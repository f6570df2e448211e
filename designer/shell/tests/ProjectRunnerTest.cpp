// The main window with the real simulation runner: a project opened from
// disk reaches the runner through the source manager, and the runner builds
// it together with the widget libraries of the data folder.
#include "NewProjectAnswers.h"

#include <EditorTabs.h>
#include <MainWindow.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>
#include <SimPortal.h>
#include <SimPortalHost.h>
#include <ConverterQueue.h>
#include <SourceManager.h>
#include <WidgetLayoutDesigner.h>
#include <platform/DataFolderEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QTabWidget>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The runner of the build, started from the program folder beside the tests.
class BuiltRunnerPortal : public SimPortal
{
protected:
    QString processPath() const override
    {
        return QFileInfo(QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath() + "/SimRunner").absoluteFilePath();
    }
};

// The data folder beside the built designer, with the runner; the settings
// store in the test's folder. Returns the data folder.
QString useBuiltDataFolder(const QTemporaryDir& dir)
{
    const QString dataFolder = QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath();
    DataFolderEnvironment::set(dataFolder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    QCoreApplication::setOrganizationName("LoomwrightRunnerTests");
    return dataFolder;
}

QAction* fileMenuAction(MainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() == "File" && menu->menu()) {
            for (QAction* action : menu->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
    }
    return nullptr;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(ProjectRunnerTest, AnOpenedProjectIsBuiltByTheRunnerWithTheLibraries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFileInfo::exists(useBuiltDataFolder(dir) + "/SimRunner"));

    auto* host = new SimPortalHost(nullptr, new BuiltRunnerPortal);
    QList<uint> statuses;
    QObject::connect(host, &SimulationHost::buildStatus, [&statuses](uint status) { statuses.append(status); });
    ScriptedPrompts prompts;
    MainWindow window(host);
    ASSERT_TRUE(waitFor([host] { return host->isConnected(); }, 60000)) << "the runner connects";

    // A project without targets and one logic document, written by the
    // project model; opening it links the three libraries.
    const QString projectFile = dir.filePath("Demo.kro");
    {
        MetaLibrary* library = window.metaLibrary();
        auto link = library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(projectFile);
        auto root = library->createObject("_ProjectRoot").dynamicCast<ProjectFolder>();
        link->setObject(root);
        auto document = library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
        document->setFileName(root, dir.filePath("Main.logic"));
        root->add(document);
        document->setObject(library->createObject("_LogicDocument"));
        ASSERT_TRUE(document->save());
        ASSERT_TRUE(link->save());
    }
    statuses.clear();
    window.openProject(projectFile);
    ASSERT_TRUE(window.project() && window.project()->getObject());
    auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
    root->findChild("Main.logic").dynamicCast<ProjectFileLink>()->open();

    const QString generated = dir.filePath("Generated/QB215 Generic/Demo/Main__Generated.c");
    // A build begins after the hand-over and ends: it links (0) or warns
    // while linking (3). A result of a build from before the project came
    // is not taken for it.
    auto built = [&] {
        const int begun = statuses.lastIndexOf(1);
        return QFileInfo::exists(generated) && begun >= 0 && begun + 1 < statuses.size();
    };
    ASSERT_TRUE(waitFor(built, 120000));
    QStringList seen;
    for (uint status : statuses)
        seen.append(QString::number(status));
    EXPECT_TRUE(statuses.last() == 0 || statuses.last() == 3) << seen.join(" ").toStdString();
    EXPECT_EQ(window.sourceManager()->currentTarget(), "QB215 Generic");
    EXPECT_EQ(prompts.asked().size(), 0);

    // Closing the project empties the runner; nothing is left to ask about.
    window.closeProject();
    EXPECT_FALSE(window.project());
}

// The user's first minutes: File > New Project writes the starter project
// and opens it, its first page gets a tab whose canvas shows the page as
// the runner draws it, and the tab's close button closes the file.
TEST(ProjectRunnerTest, ANewProjectsFirstPageIsDrawnLiveInItsTab)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataFolder = useBuiltDataFolder(dir);

    auto* host = new SimPortalHost(nullptr, new BuiltRunnerPortal);
    MainWindow window(host);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(waitFor([host] { return host->isConnected(); }, 60000)) << "the runner connects";
    // The converters live beside the designer, not beside the tests.
    window.sourceManager()->converterQueue()->setProgramFolder(dataFolder);

    QAction* newProject = fileMenuAction(window, "New Project");
    ASSERT_TRUE(newProject);
    {
        NewProjectAnswers answers(dir.filePath("Shop"));
        newProject->trigger();
    }
    ASSERT_EQ(window.currentProjectPath(), dir.filePath("Shop/Shop.kro"));
    auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(root);
    auto page = root->findChild("FirstPage.page").dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(page);
    page->open();
    ASSERT_TRUE(page->getObject());

    QTabWidget* tabs = window.documentTabs()->tabWidget();
    QWidget* tab = window.documentTabs()->editorPage(page->getObject());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), "FirstPage.page");
    auto* canvas = tab->findChild<WidgetLayoutDesigner*>();
    ASSERT_TRUE(canvas);

    // The runner's frame of the page: more than one colour (the label's text
    // on its background).
    auto drawn = [canvas, tabs, tab] {
        // The new project opens its application logic too: the user clicks
        // the page's tab whenever another one has come to the front.
        if (tabs->currentWidget() != tab)
            tabs->setCurrentWidget(tab);
        const QImage image = canvas->currentPixmap().toImage();
        if (image.isNull())
            return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                if (image.pixel(x, y) != first)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitFor(drawn, 120000)) << "the page's frame reaches its canvas";

    // Nothing changed, so closing the tab asks nothing and the file closes.
    window.tabWindowCloseReq(tabs->indexOf(tab));
    EXPECT_FALSE(page->getObject());
    EXPECT_FALSE(window.documentTabs()->editorPage(page->getObject()));
    EXPECT_EQ(tabs->indexOf(tab), -1);
    window.closeProject();
}

// New Project on each of the four chips at its preset's display: the
// runner builds the starter project for that chip, and the emulated chip of
// that model delivers frames of that size with the page drawn on them.
TEST(ProjectRunnerTest, ANewProjectOnEachChipRunsOnThatChipAtItsDisplaySize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataFolder = useBuiltDataFolder(dir);

    auto* host = new SimPortalHost(nullptr, new BuiltRunnerPortal);
    quint16 chipMode = 0;
    QSize frameSize;
    bool drawn = false;
    QObject::connect(
        host, &SimulationHost::displayList, [&chipMode](quint16 mode, const quint32*) { chipMode = mode; });
    QObject::connect(host, &SimulationHost::graphics, [&](const QPixmap& pixmap, bool changed, bool) {
        if (!changed)
            return;
        // The page's label on the theme's clear colour: more than one colour.
        const QImage image = pixmap.toImage();
        frameSize = image.size();
        drawn = false;
        for (int y = 0; y < image.height() && !drawn; y += 2) {
            for (int x = 0; x < image.width() && !drawn; x += 2)
                drawn = image.pixel(x, y) != image.pixel(0, 0);
        }
    });
    ScriptedPrompts prompts;
    MainWindow window(host);
    ASSERT_TRUE(waitFor([host] { return host->isConnected(); }, 60000)) << "the runner connects";
    window.sourceManager()->converterQueue()->setProgramFolder(dataFolder);
    QAction* newProject = fileMenuAction(window, "New Project");
    ASSERT_TRUE(newProject);

    struct Chip
    {
        const char* preset;
        quint16 mode;
        QSize display;
    };
    const Chip chips[] = {
        {"VX100 480x272", 0x800, {480, 272}},
        {"VX110 800x480", 0x810, {800, 480}},
        {"VX111 800x480", 0x811, {800, 480}},
        {"QB215 480x272", 0x815, {480, 272}},
    };
    for (const Chip& chip : chips) {
        SCOPED_TRACE(chip.preset);
        const QString name = QString::fromLatin1(chip.preset).section(' ', 0, 0);
        {
            NewProjectAnswers answers(dir.filePath(name), {QString::fromLatin1(chip.preset)});
            newProject->trigger();
        }
        ASSERT_EQ(window.currentProjectPath(), dir.filePath(name + "/" + name + ".kro"));
        EXPECT_TRUE(waitFor([&] { return chipMode == chip.mode && frameSize == chip.display && drawn; }, 120000))
            << "chip mode 0x" << QString::number(chipMode, 16).toStdString() << ", frame of " << frameSize.width()
            << " x " << frameSize.height();
    }
    EXPECT_EQ(prompts.asked().size(), 0);
    window.closeProject();
}

} // namespace
