/*
 * Checks the main window against its configuration files, the stored settings and the signals of
 * the host. The configuration must be in place before window() builds the window, and resetting
 * m_Window makes the next call build a fresh one. The tests emit the signals of m_Host themselves,
 * then read the widgets, or what the window asked of the host. Many widgets are looked up by
 * object name, so renaming one breaks its tests.
 */
#include "ShellFixture.h"

#include <ActionButton.h>
#include <ScriptedPrompts.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QStatusBar>
#include <QToolButton>

namespace {

using MainWindowTest = ShellFixture;

TEST_F(MainWindowTest, ExportLayoutsFollowMainConfig)
{
    // A case gives the two switches as written to Main.config and the layout expected from them.
    // An empty exportMenu stands for a window without an ExportMenu or with nothing visible in it.
    struct Case
    {
        const char* simplified;
        const char* menuBar;
        QStringList menuBarTitles;
        QStringList fileExportEntries;
        QStringList exportMenu;
    };
    const QStringList four = {"Export as MSVC Project", "-", "Export as Eclipse Project", "Launch Eclipse"};
    // In the first case SimplifiedExport wins: MenuBarExport is true as well, yet the menu bar has
    // no Export title and the two exports sit directly in the File menu.
    const Case cases[] = {
        {"true", "true", {"File", "Edit", "Build", "Tools", "View", "Help"},
            {"Export as Eclipse Project", "Export as MSVC Project"}, {}},
        {"false", "true", {"File", "Export", "Edit", "Build", "Tools", "View", "Help"}, {}, four},
        {"false", "false", {"File", "Edit", "Build", "Tools", "View", "Help"}, {"Export"}, four},
    };
    for (const Case& c : cases) {
        writeSettings("Main.config",
            QByteArray("<M><SimplifiedExport>") + c.simplified + "</SimplifiedExport><MenuBarExport>" + c.menuBar
                + "</MenuBarExport></M>");
        m_Window.reset();
        QStringList titles = texts(window().menuBar()->actions());
        // texts() gives separators as "-", and they do not matter for the order of the titles.
        titles.removeAll("-");
        EXPECT_EQ(titles, c.menuBarTitles) << c.simplified << c.menuBar;
        QStringList exportEntries;
        for (QAction* action : menu("File")->actions()) {
            if (action->text().startsWith("Export"))
                exportEntries.append(action->text());
        }
        EXPECT_EQ(exportEntries, c.fileExportEntries) << c.simplified << c.menuBar;
        QMenu* exportMenu = window().findChild<QMenu*>("ExportMenu");
        EXPECT_EQ(exportMenu ? texts(exportMenu->actions()) : QStringList(), c.exportMenu);
    }
}

TEST_F(MainWindowTest, HiddenAndUnknownTypesHaveNoNewEntries)
{
    // The configuration names types, while the menu shows titles: _ApplicationDocument is the
    // entry "Application Logic".
    writeSettings("Main.config",
        "<M><HiddenTypes><Type>_ActorDocument</Type><Type>_ThemeDocument</Type><Type>_SourceFile</Type>"
        "<Type>_ApplicationDocument</Type></HiddenTypes></M>");
    QMenu* newMenu = window().findChild<QMenu*>("NewMenu");
    ASSERT_TRUE(newMenu);
    const QStringList entries = texts(newMenu->actions());
    EXPECT_FALSE(entries.contains("Actor"));
    EXPECT_FALSE(entries.contains("Theme"));
    EXPECT_FALSE(entries.contains("Source File"));
    EXPECT_FALSE(entries.contains("Application Logic"));
    EXPECT_TRUE(texts(newMenu->actions(), false).contains("Application Logic")) << "made, but hidden";
    // contains() compares whole strings, so the hidden "Application Logic" cannot satisfy this
    // check for "Logic".
    EXPECT_TRUE(entries.contains("Logic"));
    EXPECT_TRUE(entries.contains("Render Function")) << "templates stay with Source File hidden";
    auto* button = window().findChild<QToolButton*>("NewButton");
    ASSERT_TRUE(button && button->menu());
    EXPECT_EQ(texts(button->menu()->actions()), entries);
}

TEST_F(MainWindowTest, WithoutConverterConfigTheThemeEntryIsLeftOutAndNothingCrashes)
{
    removeSettings("Converter.config");
    QMenu* newMenu = window().findChild<QMenu*>("NewMenu");
    ASSERT_TRUE(newMenu);
    // Passing false lists hidden entries too, so the Theme entry is not made at all here, unlike
    // one hidden through HiddenTypes.
    EXPECT_FALSE(texts(newMenu->actions(), false).contains("Theme"));
    EXPECT_TRUE(texts(newMenu->actions()).contains("Logic"));
}

TEST_F(MainWindowTest, RecentListDropsMissingFilesAndShowsTen)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        // Twelve paths are stored but p1.kro is never created. That leaves eleven existing files,
        // one more than the list shows.
        const QString file = path(QString("p%1.kro").arg(i));
        if (i != 1)
            QFile(file).open(QIODevice::WriteOnly);
        paths.append(file);
    }
    {
        // Stored before the first window() call, so the window starts with this list; the block
        // ends the QSettings object before that.
        QSettings store;
        store.setValue("MainWindow/RecentProjects", paths);
    }
    const QList<QAction*>& actions = window().recentActions();
    QStringList shown;
    for (QAction* action : actions) {
        if (action->isVisible())
            shown.append(action->text());
    }
    QStringList expected;
    // The numbers run on without a gap over the missing file: p0 is 1, p2 is 2 and so on up to p10
    // as 10, which leaves p11 out.
    for (int i = 0, n = 1; i < 12 && n <= 10; ++i) {
        if (i != 1)
            expected.append(QString("%1: p%2.kro").arg(n++).arg(i));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(QSettings().value("MainWindow/RecentProjects").toStringList().size(), 12) << "the store is not changed";

    window().addRecentProject(paths[5]);
    window().addRecentProject(paths[5]);
    const QStringList stored = QSettings().value("MainWindow/RecentProjects").toStringList();
    EXPECT_EQ(stored.first(), paths[5]);
    EXPECT_EQ(stored.count(paths[5]), 1);
    // Adding a project, unlike showing the list, does change the store: the twelve paths are cut
    // to ten, and the path added twice is there once.
    EXPECT_EQ(stored.size(), 10);
}

TEST_F(MainWindowTest, LongRecentFoldersAreElidedInTheirToolTip)
{
    // The temporary folder may be reached through a symbolic link, so its canonical path is the
    // base for counting characters.
    const QString base = QFileInfo(m_Dir.path()).canonicalFilePath() + "/";
    for (int length : {60, 61}) {
        // Pads the folder name until the whole path has exactly 60 or 61 characters, the two sides
        // of the limit. The fill letter follows from the length, i for 60 and j for 61, so the two
        // folders differ.
        const QString folder = base + QString(length - base.size(), QChar('a' + length % 26));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/Demo.kro";
        QFile(file).open(QIODevice::WriteOnly);
        window().addRecentProject(file);
        const QString tip = window().recentActions().first()->toolTip();
        if (length == 60) {
            EXPECT_EQ(tip, folder);
        } else {
            // 3 leading characters, the 3 of ".. " and 57 trailing ones make 63, so a path of 61
            // loses just one character of its own.
            EXPECT_EQ(tip.size(), 63);
            EXPECT_EQ(tip, folder.left(3) + ".. " + folder.right(57));
        }
    }
}

TEST_F(MainWindowTest, GaugesTakeTheMaximumBeforeTheValue)
{
    window();
    emit m_Host->gpuAllocTotals(1500, 4000);
    emit m_Host->handleTotals(7, 15);
    auto* ramG = window().findChild<QProgressBar*>("ramGGauge");
    auto* handles = window().findChild<QProgressBar*>("handleGauge");
    ASSERT_TRUE(ramG && handles);
    // A QProgressBar ignores a value outside its range, and the default range ends at 100. Had the
    // value been set before the maximum of 4000, 1500 would have been lost.
    EXPECT_EQ(ramG->value(), 1500);
    EXPECT_EQ(ramG->maximum(), 4000);
    EXPECT_EQ(handles->value(), 7);

    // The signal carries no length, and a zero word marks the end of the list. With all 2048 words
    // set to 1 there is no end to find.
    std::vector<quint32> words(2048, 1);
    emit m_Host->displayList(0, words.data());
    auto* ramDl = window().findChild<QProgressBar*>("ramDlGauge");
    EXPECT_EQ(ramDl->value(), 0) << "no end word: unchanged";
    words[300] = 0;
    words[900] = 0;
    emit m_Host->displayList(0, words.data());
    // The first zero word counts: its index, 300, is the gauge's value, and the one at 900 is not
    // reached.
    EXPECT_EQ(ramDl->value(), 300);
}

TEST_F(MainWindowTest, BuildStatusSequenceForcesOneRebuild)
{
    window();
    auto* icon = window().findChild<QLabel*>("compileStatusIcon");
    ASSERT_TRUE(icon);
    QStringList icons;
    // Status 1 shows the double arrow, 2 the cross and 0 the tick. The first 2 forces a build, the
    // second does not, and the 0 at the end lets the next failure force one again.
    for (uint status : {1u, 2u, 1u, 2u, 1u, 0u}) {
        emit m_Host->buildStatus(status);
        // The property holds a path; the part after the last slash is the file name to compare.
        icons.append(icon->property("statusIcon").toString().section('/', -1));
        EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull()) << status;
    }
    EXPECT_EQ(icons,
        (QStringList{"arrow-circle-double.png", "cross-circle.png", "arrow-circle-double.png", "cross-circle.png",
            "arrow-circle-double.png", "tick.png"}));
    EXPECT_EQ(m_Host->forcedBuilds, 1);
    emit m_Host->buildStatus(2);
    EXPECT_EQ(m_Host->forcedBuilds, 2) << "a success clears the flag";
}

TEST_F(MainWindowTest, InspectorAndHandleGaugeFollowMainConfig)
{
    writeSettings("Main.config",
        "<M><EnableInspector>0</EnableInspector><ShowBitmapHandleUsage>no</ShowBitmapHandleUsage>"
        "</M>");
    auto* view = window().findChild<QMenu*>("ViewMenu");
    ASSERT_TRUE(view);
    EXPECT_EQ(texts(view->actions()), (QStringList{"Project", "Library", "Properties", "Error List", "Output"}));
    auto* inspector = window().findChild<QDockWidget*>("InspectorDock");
    ASSERT_TRUE(inspector);
    // A child of a window that is not shown is never visible, so without show() the next check
    // would prove nothing.
    window().show();
    EXPECT_FALSE(inspector->isVisible());
    // The value "no" leaves the gauge in place, while the second window below, configured with 0,
    // has none.
    EXPECT_TRUE(window().findChild<QProgressBar*>("handleGauge")) << "the bitmap-handle gauge honours its own switch";
    m_Window.reset();
    writeSettings("Main.config", "<M><ShowBitmapHandleUsage>0</ShowBitmapHandleUsage></M>");
    EXPECT_FALSE(window().findChild<QProgressBar*>("handleGauge"));
    // This configuration does not mention EnableInspector, and the Inspector entry is back, so the
    // inspector is on by default.
    EXPECT_EQ(texts(window().findChild<QMenu*>("ViewMenu")->actions()),
        (QStringList{"Project", "Library", "Properties", "Inspector", "Error List", "Output"}));
    EXPECT_EQ(m_Host->starts, 1);
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"LINUX"});
}

TEST_F(MainWindowTest, FormFeedDrawsARuleInTheSimulationOutput)
{
    window();
    emit m_Host->stdOut(QString(QChar(12)));
    emit m_Host->stdOut("A");
    auto* output = window().findChild<QTextEdit*>("simulationOutput");
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->toHtml().contains("<hr"));
    // The form feed, character 12, stays in the plain text in front of the "A", besides drawing
    // the rule.
    EXPECT_TRUE(output->toPlainText().endsWith(QString(QChar(12)) + "A"));
}

TEST_F(MainWindowTest, TitleAndAboutBoxCarryTheEmulatorVersion)
{
    EXPECT_TRUE(window().windowTitle().endsWith("(QB2XX Emulator Library Not Loaded)"));
    EXPECT_TRUE(window().windowTitle().startsWith("Loomwright "));
    ScriptedPrompts prompts;
    prompts.result(0);
    // The slot is called by name through the meta-object system, so renaming it would not break
    // the compilation but this test. On the same thread the call is direct, and the question can
    // be checked right after it.
    QMetaObject::invokeMethod(&window(), "about");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, window().windowTitle());
    // Of this text the title takes the first line without its outer spaces, in place of the note
    // that no library is loaded.
    emit m_Host->emulatorVersion("  QB2XX Emulator 1.2  \nsecond line");
    EXPECT_TRUE(window().windowTitle().endsWith("  (QB2XX Emulator 1.2)"));
}

TEST_F(MainWindowTest, ActionButtonFollowsItsAction)
{
    QAction action("Find", nullptr);
    QWidget parent;
    // Locals are destroyed in reverse order, so the button goes before its parent, and the parent
    // never deletes an object that lives on the stack.
    ActionButton button(&action, &parent);
    parent.show();
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action.setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "Find");
    button.setShowable(false);
    // Making the action visible must not bring back a button that setShowable(false) has ruled
    // out.
    action.setVisible(true);
    EXPECT_FALSE(button.isVisible());
}

} // namespace

namespace {

TEST_F(MainWindowTest, ConversionProgressBoxOpensCountsAndCloses)
{
    window().show();
    auto* box = window().findChild<QDialog*>("ConvertingDialog");
    auto* progress = window().findChild<QProgressBar*>("ConvertingProgress");
    ASSERT_TRUE(box && progress);
    // The second argument is the number of resources still to convert. The first call sets the
    // maximum to 2, later ones set the value to the maximum minus the rest, so 1 remaining gives
    // 1, and 0 closes the box.
    window().convertingResources("a.png", 2);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(progress->maximum(), 2);
    EXPECT_EQ(window().statusBar()->currentMessage(), "Converting a.png, 2 remaining resource(s)");
    window().convertingResources(QString(), 1);
    EXPECT_EQ(progress->value(), 1);
    EXPECT_EQ(progress->maximum(), 2);
    window().convertingResources("b.png", 0);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(window().statusBar()->currentMessage(), "Ready");
}

TEST_F(MainWindowTest, RenderIndicatorCyclesThroughFourFrames)
{
    window();
    auto* indicator = window().findChild<QLabel*>("renderIndicator");
    ASSERT_TRUE(indicator);
    QList<qint64> keys;
    for (int i = 0; i < 5; ++i) {
        emit m_Host->graphics(QPixmap(), true, true);
        // Copies of a pixmap share its cacheKey(), so equal keys mean that the same stored frame
        // is shown again and not one drawn anew. The fifth signal has to come back to the first
        // frame.
        keys.append(indicator->pixmap(Qt::ReturnByValue).cacheKey());
        EXPECT_FALSE(indicator->pixmap(Qt::ReturnByValue).isNull());
    }
    EXPECT_EQ(keys[0], keys[4]);
    EXPECT_NE(keys[0], keys[1]);
}

} // namespace

#include "UrlRecorder.h"

#include <QDesktopServices>

namespace {

TEST_F(MainWindowTest, UserGuideOpensFromTheManualFolderOrSaysItIsMissing)
{
    const QString manual = path("Manual/");
    QDir().mkpath(manual);
    qputenv("KRO30_MANUAL", manual.toUtf8());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    ScriptedPrompts prompts;
    QMetaObject::invokeMethod(&window(), "manual");
    EXPECT_TRUE(recorder.urls.isEmpty());
    ASSERT_EQ(prompts.asked().size(), 1) << "a missing guide is reported";

    // An empty file will do, since the recorder takes the URL and no viewer is started.
    QFile(manual + "KRO User Guide.pdf").open(QIODevice::WriteOnly);
    QMetaObject::invokeMethod(&window(), "manual");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl::fromLocalFile(manual + "KRO User Guide.pdf"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, PortableSettingsLiveInTheDataFolder)
{
    writeSettings("Main.config", "<M><PortableSettings>1</PortableSettings></M>");
    const QString project = path("P.kro");
    QFile(project).open(QIODevice::WriteOnly);
    window().addRecentProject(project);
    // sync() writes the settings out before the second QSettings object opens the same file.
    window().settings()->sync();
    EXPECT_EQ(window().settings()->fileName(), path("Loomwright.ini"));
    QSettings ini(path("Loomwright.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("MainWindow/RecentProjects").toStringList(), QStringList{project});
}

} // namespace

#include <StyleOverride.h>

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

TEST_F(MainWindowTest, OutputSelectorAndClearButton)
{
    window().show();
    emit m_Host->stdOut("hello");
    auto* simulation = window().findChild<QTextEdit*>("simulationOutput");
    QComboBox* selector = nullptr;
    // The selector is recognised by its contents, two entries of which the second is "Build".
    for (auto* combo : window().findChildren<QComboBox*>()) {
        if (combo->count() == 2 && combo->itemText(1) == "Build")
            selector = combo;
    }
    ASSERT_TRUE(simulation && selector);
    selector->setCurrentIndex(1);
    EXPECT_FALSE(simulation->isVisible());
    QPushButton* clear = nullptr;
    for (auto* button : window().findChildren<QPushButton*>()) {
        // A button elsewhere may also read "Clear"; the one wanted shares its parent with the
        // output view.
        if (button->text() == "Clear" && button->parentWidget() == simulation->parentWidget())
            clear = button;
    }
    ASSERT_TRUE(clear);
    // Clear works on the view on display. With Build selected the simulation text must survive,
    // and after switching back the same button empties it.
    clear->click();
    EXPECT_EQ(simulation->toPlainText(), "hello") << "the Build view was cleared";
    selector->setCurrentIndex(0);
    EXPECT_TRUE(simulation->isVisible());
    clear->click();
    EXPECT_TRUE(simulation->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ReplacedRecentProjectComesFirst)
{
    const QString a = path("A.kro");
    const QString b = path("B.kro");
    const QString c = path("C.kro");
    for (const QString& file : {a, b, c})
        QFile(file).open(QIODevice::WriteOnly);
    window().addRecentProject(a);
    window().addRecentProject(b);
    // The list was B, A. C takes the place of A but moves to the front, which gives C, B.
    window().replaceRecentProject(a, c);
    EXPECT_EQ(window().settings()->value("MainWindow/RecentProjects").toStringList(), (QStringList{c, b}));
    EXPECT_EQ(window().recentActions().first()->text(), "1: C.kro");
}

TEST(StyleOverrideDrawTest, TabCloseIsTheCrossGreyUntilHoveredWithAPanelWhenHovered)
{
    StyleOverride style(QStyleFactory::create("Fusion"));
    // Paints the close mark on a transparent image, so a pixel's alpha tells whether anything was
    // drawn there. Size and palette are fixed, and the state is the one thing that differs between
    // two calls.
    auto draw = [&style](QStyle::State state) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOption option;
        option.rect = QRect(0, 0, 20, 20);
        option.state = state;
        option.palette = StyleOverride::darkPalette(QPalette());
        style.drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, nullptr);
        return image;
    };
    const QImage idle = draw(QStyle::State_Enabled);
    const QImage hovered = draw(QStyle::State_Enabled | QStyle::State_MouseOver);
    // Counts pixels that are more than half opaque and whose red exceeds green by more than 60;
    // grey has equal channels and is not counted.
    auto redness = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && c.red() > c.green() + 60)
                    ++red;
            }
        return red;
    };
    EXPECT_EQ(redness(idle), 0) << "greyed while the pointer is elsewhere";
    EXPECT_GT(redness(hovered), 10);
    // This pixel lies near the left edge at half height, so it checks the panel's background; the
    // idle image must be fully transparent there.
    EXPECT_GT(qAlpha(hovered.pixel(1, 10)), 0) << "a panel behind the hovered cross";
    EXPECT_EQ(qAlpha(idle.pixel(1, 10)), 0);
}

} // namespace
