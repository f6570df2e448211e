/*
 * Checks what the live preview asks of its host as tabs and simulation flags change, which library
 * entries each document kind accepts, and how a selected bitmap is shown. The fixture joins a
 * recording host, a tool bar with the simulation action and an output selector to the tabs, then
 * sets the project. The host tests bring a document to the front, clear the recorded calls, act,
 * and compare the exact list, so a reordered or extra request fails just as a lost one does. The
 * filter test needs no tabs and works on a catalogue of its own.
 */
#include "EditorsFixture.h"

#include "EditorTabs.h"
#include "LibraryFilters.h"
#include "LivePreview.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ConverterEntry.h>
#include <ExtendedPropertyBrowser.h>
#include <LogicDocument.h>
#include <MetaActorObject.h>
#include <MetaApplicationObject.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaMethod.h>
#include <MetaRenderFunction.h>
#include <MetaUpdateFunction.h>
#include <MetaWidgetObject.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <WidgetDocument.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

namespace {

// Start of the line the recording host writes for this global; a case adds the value, as in
// kGlobal + "1".
const QString kGlobal = QStringLiteral("global Vx_Kro_DesignerMode=");

class LivePreviewTest : public EditorsFixture
{
protected:
    // Host and controls are in place before the project is set, so the documents a test opens
    // later already find them.
    LivePreviewTest()
    {
        toolBar = new QToolBar(&window);
        simulation = toolBar->addAction(QStringLiteral("Simulation"));
        simulation->setCheckable(true);
        output = new QComboBox(&window);
        output->addItems({QStringLiteral("Simulation"), QStringLiteral("Build")});
        tabs->setPreviewHost(&host);
        tabs->preview()->setEmulatorControls(toolBar, simulation, &window);
        tabs->preview()->setOutputSelector(output);
        tabs->setProject(documents.projectLink());
    }

    // A failed assertion in here leaves only this helper; the calling test runs on.
    void show(const QSharedPointer<BaseObject>& object)
    {
        QWidget* page = tabs->editorPage(object);
        ASSERT_TRUE(page);
        tabWidget->setCurrentWidget(page);
    }

    RecordingPreviewHost host;
    QToolBar* toolBar;
    QAction* simulation;
    QComboBox* output;
};

TEST_F(LivePreviewTest, TabKindAndSimulationFlagDecideTheHostCalls)
{
    // The page's own generated type, so that simulation mode can make an
    // instance of it.
    library()->add(QStringLiteral("test"), QStringLiteral("Main"), library()->clone(QStringLiteral("TestWidget")));
    const QSharedPointer<BaseObject> page = documents.page(QStringLiteral("Main.page"));
    const QSharedPointer<BaseObject> application = documents.application(QStringLiteral("App.main"));
    const QSharedPointer<BaseObject> actor = documents.actor(QStringLiteral("Motor.actor"));
    const QSharedPointer<BaseObject> logic = documents.logic(QStringLiteral("Rules.logic"));
    auto source = addSource(QStringLiteral("board.c"), "x\n");
    source->open();
    // Relies on open() having brought the source's tab to the front.
    QWidget* codeTab = tabWidget->currentWidget();

    // A null document stands for the C source, which is reached through codeTab instead of show().
    struct Case
    {
        QSharedPointer<BaseObject> document;
        bool sim;
        QStringList calls;
        bool toolBarEnabled;
    };
    // Pages and applications are set up between suppress and resume. A page in design mode hands
    // over its container and sets the global to 1; in simulation the container is dropped, an
    // instance of Main takes its place and the global is 0. Actor and logic documents suppress and
    // stop with no resume, whatever their flag, and the C source only stops.
    const Case cases[] = {
        {page, false, {"suppress", "container _WidgetContainer", "run Previewing", kGlobal + "1", "resume"}, true},
        {page, true, {"suppress", "container -", "instance Main", "run Previewing", kGlobal + "0", "resume"}, true},
        {application, false, {"suppress", "container -", "run Stopped", kGlobal + "0", "resume"}, true},
        {application, true, {"suppress", "container -", "run Running", kGlobal + "0", "resume"}, true},
        {actor, false, {"suppress", "run Stopped"}, false},
        {actor, true, {"suppress", "run Stopped"}, false},
        {logic, false, {"suppress", "run Stopped"}, false},
        {logic, true, {"suppress", "run Stopped"}, false},
        {nullptr, false, {"run Stopped"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.document ? c.document->getTypeName() : QStringLiteral("C source")).toStdString()
            + (c.sim ? " simulation" : " design"));
        // Coming from another document, so the application drops the
        // container each time.
        show(c.document == page ? logic : page);
        // The flag is written while another document is in front and before the calls are cleared,
        // so the list holds only what the tab switch itself asks for.
        if (c.document)
            c.document->setProperty(QStringLiteral("simulation"), c.sim);
        host.calls.clear();
        // Starting on "Build", index 1, makes a switch to "Simulation", index 0, visible.
        output->setCurrentIndex(1);
        if (c.document)
            show(c.document);
        else
            tabWidget->setCurrentWidget(codeTab);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(toolBar->isEnabled(), c.toolBarEnabled);
        if (c.document)
            EXPECT_EQ(simulation->isChecked(), c.sim);
        // Screen documents bring the simulation's output to the front,
        // except the application in design mode.
        const bool outputShown = c.calls.contains("resume") && (c.sim || c.document != application);
        // A page in design mode has "resume" and is not the application, so index 0 is expected.
        // The application in design mode also has "resume" but fails both other conditions, so the
        // selector stays at 1, as it does for an actor, which has no "resume".
        EXPECT_EQ(output->currentIndex(), outputShown ? 0 : 1);
    }
}

TEST_F(LivePreviewTest, TheSimulationControlWritesTheFlagAndThePreviewFollows)
{
    const QSharedPointer<BaseObject> page = documents.page(QStringLiteral("Toggle.page"));
    const QSharedPointer<BaseObject> application = documents.application(QStringLiteral("App.main"));
    show(application);
    // An application starts in simulation mode.
    EXPECT_TRUE(simulation->isChecked());
    host.calls.clear();
    // The mode is set through the preview, not the document; the next check proves that it lands
    // in the current document's own property.
    tabs->preview()->setSimulationMode(false);
    EXPECT_FALSE(application->getProperty(QStringLiteral("simulation")).toBool());
    // The same application again: its container is not dropped a second time.
    EXPECT_EQ(host.calls, QStringList({"suppress", "run Stopped", kGlobal + "0", "resume"}));
    EXPECT_FALSE(simulation->isChecked());
    host.calls.clear();
    tabs->preview()->setSimulationMode(true);
    EXPECT_EQ(host.calls, QStringList({"suppress", "run Running", kGlobal + "0", "resume"}));
    EXPECT_TRUE(simulation->isChecked());
    // The highlight is a palette colour of the button the tool bar made for the action, so the
    // button has to be looked up first.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(simulation));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->palette().color(QPalette::Window), QColor(135, 196, 78));

    // A flag change of a document that is not current changes nothing.
    host.calls.clear();
    // The application is still in front here, so the page's flag must not reach the host.
    page->setProperty(QStringLiteral("simulation"), true);
    EXPECT_TRUE(host.calls.isEmpty());

    tabs->preview()->setSimulationMode(false);
    EXPECT_FALSE(simulation->isChecked());
    EXPECT_NE(button->palette().color(QPalette::Window), QColor(135, 196, 78));
}

TEST_F(LivePreviewTest, ClosingTheProjectSetsNoOtherTabUpOnTheWayAndLetsGoOfThePreview)
{
    documents.page(QStringLiteral("One.page"));
    documents.application(QStringLiteral("Two.main"));
    EXPECT_TRUE(toolBar->isEnabled());
    EXPECT_TRUE(simulation->isChecked()) << "an application starts in simulation mode";
    host.calls.clear();
    // The application is in front and the page's tab lies behind it. Were the page to come forward
    // while the tabs close, its "container _WidgetContainer" and "run Previewing" would show up in
    // the exact list below.
    tabs->clearProject();
    EXPECT_EQ(tabWidget->count(), 0);
    // Nothing of the closed project stays previewed, and with nothing left
    // to simulate the control is off and disabled.
    EXPECT_EQ(host.calls, QStringList({"container -", "run Stopped"}));
    EXPECT_FALSE(toolBar->isEnabled());
    EXPECT_FALSE(simulation->isChecked());
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(simulation));
    ASSERT_TRUE(button);
    EXPECT_NE(button->palette().color(QPalette::Window), QColor(135, 196, 78));
}

TEST(LibraryFilters, EachDocumentKindListsWhatItsGraphCanHold)
{
    PanelCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    MetaApplicationObject application;
    MetaWidgetObject widget;
    MetaActorObject actor;
    MetaLogicObject logic;
    // The two methods differ only in their context: "Main" is the name given to the filter below,
    // "Other" is not.
    MetaMethod own;
    own.context = QStringLiteral("Main");
    MetaMethod foreign;
    foreign.context = QStringLiteral("Other");
    MetaRenderFunction render;
    MetaUpdateFunction update;
    MetaFunction function;
    MetaObject plain;
    const MetaObject* entries[]
        = {&application, &widget, &actor, &logic, &own, &foreign, &render, &update, &function, &plain};

    struct Case
    {
        QString type;
        const char* accepted; // one digit per entry above
    };
    // Read each string by position in entries. "0111101110" for a page accepts widget, actor,
    // logic, own method, render, update and plain function, and refuses the application, the
    // foreign method and the bare MetaObject. The application's row lacks only the render function
    // of these, the actor's also the widget, and the logic's also the actor and the update
    // function.
    const Case cases[] = {
        {"_ApplicationDocument", "0111100110"},
        {"_WidgetDocument", "0111101110"},
        {"_ActorDocument", "0011100110"},
        {"_LogicDocument", "0001100010"},
        {"_SourceFile", "0000000000"},
    };
    for (const Case& c : cases) {
        // This test does not register the C source type as the fixture does, so that object is
        // built directly with just its type name.
        const QSharedPointer<BaseObject> shown = c.type == "_SourceFile"
            ? QSharedPointer<BaseObject>(new BaseObject(library, c.type, {}))
            : library->createObject(c.type);
        ASSERT_TRUE(shown) << c.type.toStdString();
        const auto filter = libraryFilterFor(shown, QStringLiteral("Main"), {});
        QString got;
        for (const MetaObject* entry : entries)
            got += filter(QStringLiteral("Entry"), entry) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(got, QString::fromLatin1(c.accepted)) << c.type.toStdString();
    }
    // Hidden names are refused before anything else.
    const auto filter = libraryFilterFor(
        library->createObject(QStringLiteral("_LogicDocument")), QStringLiteral("Main"), {QStringLiteral("Entry")});
    // The logic entry is one this document accepts, so only the hidden name can cause the refusal;
    // under the name "Other" the same entry passes.
    EXPECT_FALSE(filter(QStringLiteral("Entry"), &logic));
    EXPECT_TRUE(filter(QStringLiteral("Other"), &logic));
}

TEST_F(LivePreviewTest, OneBitmapResourceShowsItsImageAndSizeInThePropertyBrowser)
{
    ExtendedPropertyBrowser browser(library(), &window);
    // The width decides the expected size: 216 less 16 leaves 200, which halves the 400 by 100
    // image to 200 by 50.
    browser.resize(216, 400);
    tabs->setPropertyBrowser(&browser);
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::green);
    auto bitmap = addSource(QStringLiteral("res/logo.png"), QByteArray());
    // addSource has left an empty file and its folder on disk; the real picture now replaces it
    // under the same name.
    ASSERT_TRUE(image.save(bitmap->getFileName(), "PNG"));
    auto other = addSource(QStringLiteral("res/other.c"), "x\n");
    QMap<QString, ConverterEntry> converters;
    ConverterEntry entry;
    // The map's key is the type name the resource itself reports, so the entry matches this bitmap
    // whatever that name is.
    entry.MetaType = bitmap->getObjectTypeName();
    entry.Preview = ConverterEntry::PreviewBitmap;
    converters.insert(entry.MetaType, entry);
    tabs->preview()->setConverters(&converters);

    tabs->preview()->showSelection({bitmap}, nullptr);
    QScrollArea* area = tabs->preview()->bitmapPreview();
    ASSERT_TRUE(area);
    auto* label = qobject_cast<QLabel*>(area->widget());
    ASSERT_TRUE(label);
    // Fitted into a square of the browser's width less 16, aspect kept.
    EXPECT_EQ(label->pixmap()->size(), QSize(200, 50));
    EXPECT_EQ(browser.getCurrentObject(), bitmap);
    EXPECT_TRUE(tabs->preview()->propertyBrowserShowsSelection());

    // With two resources selected there is no single object to show, so the browser must let go of
    // the bitmap.
    tabs->preview()->showSelection({bitmap, other}, nullptr);
    EXPECT_FALSE(browser.getCurrentObject());
}

} // namespace
