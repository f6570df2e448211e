// The main window with the real simulation runner: a project opened from
// disk reaches the runner through the source manager, and the runner builds
// it together with the widget libraries of the data folder.
#include "NewProjectAnswers.h"
#include "RunnerWindow.h"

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

#include <BaseObjectRecursive.h>
#include <CommandSetProperty.h>
#include <ProblemLog.h>
#include <UndoPush.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QTabWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// A main window on the real runner with the starter project that File > New
// Project writes, made in the test's folder as the user would ("Shop").
class StarterProjectRunnerTest : public RunnerWindowTest
{
protected:
    void SetUp() override
    {
        RunnerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        QAction* newProject = newProjectAction(*window);
        ASSERT_TRUE(newProject);
        {
            NewProjectAnswers answers(dir.filePath("Shop"));
            newProject->trigger();
        }
        ASSERT_EQ(window->currentProjectPath(), dir.filePath("Shop/Shop.kro"));
    }
};

TEST(ProjectRunnerTest, AnOpenedProjectIsBuiltByTheRunnerWithTheLibraries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataFolder = useBuiltDataFolder(dir);
    ASSERT_TRUE(QFileInfo::exists(dataFolder + "/SimRunner"));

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
TEST_F(StarterProjectRunnerTest, ANewProjectsFirstPageIsDrawnLiveInItsTab)
{
    MainWindow& window = *this->window;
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
        return drawsSomething(canvas->currentPixmap().toImage());
    };
    EXPECT_TRUE(waitFor(drawn, 120000)) << "the page's frame reaches its canvas";

    // Nothing changed, so closing the tab asks nothing and the file closes.
    window.tabWindowCloseReq(tabs->indexOf(tab));
    EXPECT_FALSE(page->getObject());
    EXPECT_FALSE(window.documentTabs()->editorPage(page->getObject()));
    EXPECT_EQ(tabs->indexOf(tab), -1);
    window.closeProject();
}

// What the Error List shows, one "group: text" line per entry.
QStringList problems(MainWindow& window)
{
    QStringList lines;
    auto* list = window.problemLog()->findChild<QListWidget*>();
    for (int row = 0; list && row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        lines << item->data(ProblemLog::GroupRole).toString() + ": " + item->data(ProblemLog::PlainTextRole).toString();
    }
    return lines;
}

// Closing a project, or replacing it with one that does not load, lets go of
// the page it previewed: a runner that starts again afterwards (after a
// crash, say) is told of nothing of the old project, whose widget types have
// gone with it.
TEST_F(StarterProjectRunnerTest, ARunnerStartedAfterTheProjectWentGetsNothingOfIt)
{
    MainWindow& window = *this->window;
    const QString shop = window.currentProjectPath();
    const QString damaged = dir.filePath("Damaged.kro");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Project><Folder");
    }

    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Close Project, Discard",
            [&] {
                ScriptedPrompts prompts;
                prompts.button(QMessageBox::Discard);
                window.closeProject();
                EXPECT_EQ(prompts.asked().size(), 1);
            }},
        {"a damaged project opened", [&] { window.openProject(damaged); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (window.currentProjectPath() != shop)
            window.openProject(shop);
        auto root = window.project()->getObject().dynamicCast<ProjectFolder>();
        ASSERT_TRUE(root);
        auto page = root->findChild("FirstPage.page").dynamicCast<ProjectFileLink>();
        ASSERT_TRUE(page);
        page->open();
        QTabWidget* tabs = window.documentTabs()->tabWidget();
        QWidget* tab = window.documentTabs()->editorPage(page->getObject());
        ASSERT_TRUE(tab);
        auto* canvas = tab->findChild<WidgetLayoutDesigner*>();
        ASSERT_TRUE(canvas);
        // The page previewed: its tab in front until the runner has drawn it.
        ASSERT_TRUE(waitFor(
            [&] {
                tabs->setCurrentWidget(tab);
                return !canvas->currentPixmap().isNull();
            },
            120000));
        // An edit the user is then asked about.
        int widgets = 0;
        for (const QSharedPointer<BaseObject>& object : page->getObject()->recursive(false, true)) {
            if (object->getTypeName() == "Vx_Kro_Label") {
                UndoPush::push(object, new CommandSetProperty(object, "x", 40, nullptr));
                ++widgets;
            }
        }
        ASSERT_GT(widgets, 0);

        c.leave();

        // The runner starts again and is told what it needs on connecting.
        SimPortal* portal = host->portal();
        const qint64 killed = portal->runnerPid();
        portal->hardReset();
        ASSERT_TRUE(waitFor(
            [&] { return portal->isConnected() && portal->runnerPid() != killed && portal->runnerPid() != 0; }, 60000))
            << "the runner connects again";
        // It handles that in order. A build asked for now ends after it, but
        // the first build to end may be the one it was told of; the build
        // asked for after that one ended comes after both.
        int ended = 0;
        QObject listening;
        QObject::connect(
            host, &SimulationHost::buildStatus, &listening, [&ended](uint status) { ended += status != 1; });
        for (int round = 0; round < 2; ++round) {
            ended = 0;
            host->forceBuild();
            ASSERT_TRUE(waitFor([&] { return ended > 0; }, 60000));
        }
        for (const QString& line : problems(window))
            EXPECT_FALSE(line.contains("Include name rejected")) << line.toStdString();
    }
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
        drawn = drawsSomething(image);
    });
    ScriptedPrompts prompts;
    MainWindow window(host);
    ASSERT_TRUE(showConnected(window, host, dataFolder)) << "the runner connects";
    QAction* newProject = newProjectAction(window);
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
