// A user's first session through the main window with the real runner: a
// project made with File > New Project, one widget of every kind dragged
// from the library browser onto its page, a property edited and seen in the
// next frames, a button wired to a label in the page's logic, a picture
// added with File > Add, everything saved, the project closed and opened
// again with nothing lost, the page run in simulation mode where a touch of
// the button changes the label, and the program built for the desktop. On
// the other chips: a new project to a live frame and a widget dropped on it.
#include "DialogFilePicker.h"
#include "NewProjectAnswers.h"
#include "RunnerWindow.h"
#include "UrlRecorder.h"

#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <EditorTabs.h>
#include <LibraryBrowser.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <MetaWidgetObject.h>
#include <ObjectNode.h>
#include <ProblemLog.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <PropertyBrowser.h>
#include <QtVariantProperty.h>
#include <ScriptedPrompts.h>
#include <ViewEvents.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QMimeData>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

constexpr int kGap = 4;
const QRgb kEdited = qRgb(0xC0, 0x30, 0x30);

// The place of each drop on the page: rows left to right within the
// display's width, each kind at its own size; what does not fit on the
// display goes below it.
QMap<QString, QRect> placesFor(const QStringList& kinds, const MetaLibrary& library, int width)
{
    QMap<QString, QRect> places;
    int x = 0;
    int y = 0;
    int row = 0;
    for (const QString& kind : kinds) {
        const auto type = library.get(kind);
        const QSize size(type->properties.value("_widgetWidth").defaultValue.toInt(),
            type->properties.value("_widgetHeight").defaultValue.toInt());
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += row + kGap;
            row = 0;
        }
        places.insert(kind, QRect(QPoint(x, y), size));
        x += size.width() + kGap;
        row = std::max(row, size.height());
    }
    return places;
}

class UserJourney : public RunnerWindowTest
{
protected:
    void TearDown() override
    {
        // No question came up that a user would have had to answer.
        EXPECT_EQ(refused.unanswered(), 0);
        if (window) {
            // What a test that stopped early leaves unsaved is dropped.
            ScriptedPrompts discard;
            discard.button(QMessageBox::Discard);
            window->closeProject();
            window.reset();
        }
    }

    QSharedPointer<ProjectFolder> root() const
    {
        return window->project() ? window->project()->getObject().dynamicCast<ProjectFolder>()
                                 : QSharedPointer<ProjectFolder>();
    }

    // File > New Project in the folder `name` with the one build target.
    void newProject(const QString& name, const QString& preset)
    {
        NewProjectAnswers answers(dir.filePath(name), {preset});
        newProjectAction(*window)->trigger();
    }

    // Opens a page of the project and brings its tab to the front until the
    // runner has drawn it and reported where its layout is.
    WidgetLayoutDesigner* openPage(const QString& fileName)
    {
        auto link
            = root() ? root()->findChild(fileName).dynamicCast<ProjectFileLink>() : QSharedPointer<ProjectFileLink>();
        if (!link)
            return nullptr;
        link->open();
        page = link->getObject().dynamicCast<WidgetDocument>();
        tab = page ? window->documentTabs()->editorPage(page) : nullptr;
        auto* canvas = tab ? tab->findChild<WidgetLayoutDesigner*>() : nullptr;
        if (!canvas)
            return nullptr;
        const bool drawn = waitFor(
            [&] {
                front();
                return !canvas->currentPixmap().isNull() && topLayout()
                    && !topLayout()->isPropertyDefault("_widgetGlobalRect");
            },
            120000);
        return drawn ? canvas : nullptr;
    }

    // The page's tab in front: a new project opens its application too.
    void front()
    {
        QTabWidget* tabs = window->documentTabs()->tabWidget();
        if (tabs->currentWidget() != tab)
            tabs->setCurrentWidget(tab);
    }

    QSharedPointer<ContainerObject> topLayout() const
    {
        auto widgets = page ? page->getWidgetContainer() : QSharedPointer<ContainerObject>();
        return widgets && !widgets->getChildren().isEmpty()
            ? widgets->getChildren().values().first().dynamicCast<ContainerObject>()
            : QSharedPointer<ContainerObject>();
    }

    // The drag the library browser starts for a type: its item made current,
    // as the press of the drag makes it.
    std::unique_ptr<QMimeData> libraryDrag(const QString& type)
    {
        auto* browser = window->findChild<LibraryBrowser*>();
        if (!browser)
            return nullptr;
        for (QTreeWidgetItemIterator it(browser); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == type && !(*it)->isHidden()) {
                browser->setCurrentItem(*it);
                return std::unique_ptr<QMimeData>(browser->dragData());
            }
        }
        return nullptr;
    }

    // The widget kinds the library browser offers for the page in front.
    QStringList offeredWidgetKinds()
    {
        QStringList kinds;
        auto* browser = window->findChild<LibraryBrowser*>();
        for (QTreeWidgetItemIterator it(browser); browser && *it; ++it) {
            const QString name = (*it)->data(0, Qt::UserRole).toString();
            if (!(*it)->isHidden() && name.startsWith(QLatin1String("Vx_Kro_"))
                && window->metaLibrary()->get(name).dynamicCast<const MetaWidgetObject>())
                kinds.append(name);
        }
        kinds.sort();
        return kinds;
    }

    // Drops a type from the library browser on the canvas at a screen point;
    // the widget it made (null when none).
    QSharedPointer<BaseObject> drop(WidgetLayoutDesigner* canvas, const QString& type, const QPoint& at)
    {
        const std::unique_ptr<QMimeData> data = libraryDrag(type);
        if (!data)
            return {};
        QSet<QSharedPointer<BaseObject>> before;
        for (const auto& object : page->recursive(false, true))
            before.insert(object);
        front();
        if (!ViewEvents::dropMime(canvas, canvas->mapFromScene(QPointF(at)), *data))
            return {};
        for (const auto& object : page->recursive(false, true)) {
            if (!before.contains(object) && object->getTypeName() == type)
                return object;
        }
        return {};
    }

    static QRgb pixel(WidgetLayoutDesigner* canvas, const QPoint& at)
    {
        const QImage image = canvas->currentPixmap().toImage();
        return image.valid(at) ? image.pixel(at) & 0xFFFFFF : 0xFF000000;
    }

    QStringList errors() const
    {
        QStringList lines;
        auto* list = window->problemLog()->findChild<QListWidget*>();
        for (int row = 0; list && row < list->count(); ++row) {
            if (list->item(row)->data(ProblemLog::TypeRole).toInt() == ErrorTypeError)
                lines << list->item(row)->data(ProblemLog::PlainTextRole).toString();
        }
        return lines;
    }

    QSharedPointer<WidgetDocument> page;
    QWidget* tab = nullptr;
    // Whatever else is asked is refused and counted.
    ScriptedPrompts refused;
};

// The scene point of a pin's dot on one side of its node in a logic editor:
// a wire goes from a dot on the right to one on the left.
bool pinDot(LogicEditor* editor, const QSharedPointer<BaseObject>& object, const QString& pin, bool right, QPointF& dot)
{
    ObjectNode* node = editor->getNode(object);
    QPointF position;
    Connection::InterfaceType kind;
    QColor color;
    if (!node || !node->findConnection(pin, position, kind, color, right))
        return false;
    dot = node->mapToScene(position);
    return true;
}

bool connected(const QSharedPointer<LogicDocument>& document, const QSharedPointer<BaseObject>& from,
    const QString& fromPin, const QSharedPointer<BaseObject>& to, const QString& toPin)
{
    for (const auto& child : document->getConnectionContainer()->getChildren()) {
        auto connection = child.dynamicCast<Connection>();
        if (connection && connection->getSourceObject() == from->getUuid()
            && connection->getSourceConnector() == fromPin && connection->getTargetObject() == to->getUuid()
            && connection->getTargetConnector() == toPin)
            return true;
    }
    return false;
}

QSharedPointer<BaseObject> findByName(const QSharedPointer<BaseObject>& root, const QString& name)
{
    for (const auto& object : root->recursive(false, true)) {
        if (object->getName() == name)
            return object;
    }
    return {};
}

TEST_F(UserJourney, AFirstProjectFromNewProjectToADesktopBuild)
{
    newProject("Shop", "QB215 480x272");
    ASSERT_EQ(window->currentProjectPath(), dir.filePath("Shop/Shop.kro"));
    WidgetLayoutDesigner* canvas = openPage("FirstPage.page");
    ASSERT_TRUE(canvas) << "the page is drawn";
    const QSize display = canvas->currentPixmap().size();
    ASSERT_EQ(display, QSize(480, 272));

    // One widget of every kind from the library browser, the layouts last
    // (below the display, so that no other drop lands in them).
    QStringList kinds = offeredWidgetKinds();
    ASSERT_GE(kinds.size(), 16);
    // The rectangle, whose colour is edited below, and the button and label
    // wired below first, on the display.
    std::stable_partition(kinds.begin(), kinds.end(), [this](const QString& kind) {
        return !window->metaLibrary()->get(kind).dynamicCast<const MetaWidgetObject>()->layout;
    });
    for (const char* kind : {"Vx_Kro_Label", "Vx_Kro_Button", "Vx_Kro_Rectangle"}) {
        ASSERT_TRUE(kinds.removeOne(kind));
        kinds.prepend(kind);
    }
    QMap<QString, QRect> places = placesFor(kinds, *window->metaLibrary(), display.width());
    // The starter's label keeps the top left corner.
    for (QRect& place : places)
        place.translate(0, 44);
    QMap<QString, QSharedPointer<BaseObject>> made;
    for (const QString& kind : qAsConst(kinds)) {
        SCOPED_TRACE(kind.toStdString());
        const QSharedPointer<BaseObject> widget = drop(canvas, kind, places.value(kind).topLeft());
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->getParent(), topLayout());
        EXPECT_EQ(QPointF(widget->getProperty("_widgetX").toDouble(), widget->getProperty("_widgetY").toDouble()),
            QPointF(places.value(kind).topLeft()));
        made.insert(kind, widget);
    }
    for (const QString& kind : qAsConst(kinds)) {
        EXPECT_TRUE(waitFor(
            [&] { return made.value(kind)->getProperty("_widgetGlobalRect").toRect() == places.value(kind); }, 60000))
            << kind.toStdString() << " is drawn where it was dropped";
    }

    // A property edited in the property browser shows in the next frames.
    const QSharedPointer<BaseObject> box = made.value("Vx_Kro_Rectangle");
    ASSERT_TRUE(box);
    const QPoint boxPoint = places.value("Vx_Kro_Rectangle").center();
    ASSERT_TRUE(QRect(QPoint(), display).contains(boxPoint));
    front();
    ViewEvents::press(canvas, canvas->mapFromScene(QPointF(boxPoint)), Qt::LeftButton);
    ViewEvents::release(canvas, canvas->mapFromScene(QPointF(boxPoint)), Qt::LeftButton);
    auto* properties = window->findChild<PropertyBrowser*>();
    ASSERT_TRUE(waitFor([&] { return properties->getCurrentObject() == box; }, 10000));
    QtVariantProperty* color = properties->propertyRow("Color");
    ASSERT_TRUE(color);
    color->setValue(QColor(kEdited));
    EXPECT_TRUE(waitFor(
        [&] {
            front();
            return pixel(canvas, boxPoint) == (kEdited & 0xFFFFFF);
        },
        60000))
        << std::hex << pixel(canvas, boxPoint);

    // The button's Clicked sets the label's text: a Set Variable node from
    // the library browser, wired by mouse in the page's logic.
    LogicEditor* logic = window->documentTabs()->logicEditor(page);
    ASSERT_TRUE(logic);
    const QSharedPointer<BaseObject> button = made.value("Vx_Kro_Button");
    const QSharedPointer<BaseObject> label = made.value("Vx_Kro_Label");
    QRectF used;
    for (ObjectNode* node : logic->getNodes())
        used |= node->sceneBoundingRect();
    const std::unique_ptr<QMimeData> setter = libraryDrag("_LogicVariableWriter");
    ASSERT_TRUE(setter);
    const QPointF setterAt(used.right() + 200, used.top());
    logic->centerOn(setterAt);
    ASSERT_TRUE(ViewEvents::dropMime(logic, logic->mapFromScene(setterAt), *setter));
    QSharedPointer<BaseObject> write;
    for (const auto& object : page->getNodeContainer()->getChildren()) {
        if (object->getTypeName() == "_LogicVariableWriter")
            write = object;
    }
    ASSERT_TRUE(write);
    // Its type and value, in the property browser once it is clicked.
    ObjectNode* writeNode = logic->getNode(write);
    ASSERT_TRUE(writeNode);
    front();
    const QPoint title = logic->mapFromScene(writeNode->sceneBoundingRect().topLeft() + QPointF(12, 6));
    ViewEvents::press(logic, title, Qt::LeftButton);
    ViewEvents::release(logic, title, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return properties->getCurrentObject() == write; }, 10000));
    QtVariantProperty* type = properties->propertyRow("_type");
    ASSERT_TRUE(type);
    const int text = type->attributeValue("enumNames").toStringList().indexOf("char *");
    ASSERT_GE(text, 0);
    type->setValue(text);
    // The rows are built again for the new type.
    ASSERT_TRUE(waitFor(
        [&] {
            QtVariantProperty* value = properties->propertyRow("value");
            return value && value->propertyType() == QVariant::String;
        },
        10000));
    properties->propertyRow("value")->setValue(QStringLiteral("Clicked!"));
    EXPECT_EQ(write->getProperty("_type").toString(), "char *");
    EXPECT_EQ(write->getProperty("value").toString(), "Clicked!");
    struct Wire
    {
        QSharedPointer<BaseObject> from;
        const char* fromPin;
        QSharedPointer<BaseObject> to;
        const char* toPin;
    };
    for (const Wire& wire : {Wire{button, "Clicked", write, "write"}, Wire{write, "target", label, "Text"}}) {
        SCOPED_TRACE(wire.fromPin);
        QPointF from;
        QPointF to;
        ASSERT_TRUE(pinDot(logic, wire.from, wire.fromPin, true, from));
        ASSERT_TRUE(pinDot(logic, wire.to, wire.toPin, false, to));
        logic->centerOn((from + to) / 2);
        ViewEvents::drag(logic,
            {logic->mapFromScene(from), logic->mapFromScene((from + to) / 2), logic->mapFromScene(to)}, Qt::LeftButton);
        EXPECT_TRUE(connected(page, wire.from, wire.fromPin, wire.to, wire.toPin));
    }

    // A picture from another folder, through File > Add: copied into the
    // project's folder for bitmaps and converted.
    QDir().mkpath(dir.filePath("Pictures"));
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(40, 120, 200, 255));
    ASSERT_TRUE(picture.save(dir.filePath("Pictures/logo.png")));
    {
        DialogFilePicker picker({dir.filePath("Pictures/logo.png")});
        windowAction(*window, "Add")->trigger();
    }
    const QString converted = dir.filePath("Shop/Generated/QB215 480x272/Shop/logo.h");
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(converted); }, 60000)) << "the picture is converted";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Shop/Bitmaps/logo.png")));

    // Saved, the page runs as its own program in simulation mode: a touch
    // of the button changes the label's text.
    windowAction(*window, "Save All")->trigger();
    QAction* simulation = nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == "Simulation" && action->isCheckable())
            simulation = action;
    }
    ASSERT_TRUE(simulation);
    ASSERT_TRUE(waitFor([&] { return window->metaLibrary()->get("FirstPage"); }, 60000)) << "the page's type is made";
    front();
    simulation->trigger();
    ASSERT_TRUE(simulation->isChecked());
    const QRect labelPlace = places.value("Vx_Kro_Label");
    auto labelPixels = [&] { return canvas->currentPixmap().toImage().copy(labelPlace); };
    // The label drawn on the page's own background.
    ASSERT_TRUE(waitFor(
        [&] {
            front();
            return drawsSomething(labelPixels());
        },
        60000));
    const QImage unclicked = labelPixels();
    // The page's own program may take over a few frames after the switch:
    // a touch that finds the preview still running changes nothing, so the
    // user touches the button again after every ten frames without a change.
    const QPoint buttonPoint = canvas->mapFromScene(QPointF(places.value("Vx_Kro_Button").center()));
    int frames = 0;
    int touched = -1;
    const QMetaObject::Connection counting
        = QObject::connect(canvas, &WidgetLayoutDesigner::redrawn, [&frames] { ++frames; });
    EXPECT_TRUE(waitFor(
        [&] {
            front();
            // Another text, not an empty frame between two programs.
            const QImage now = labelPixels();
            if (now != unclicked && drawsSomething(now))
                return true;
            if (touched < 0 || frames - touched >= 10) {
                touched = frames;
                ViewEvents::press(canvas, buttonPoint, Qt::LeftButton);
                ViewEvents::release(canvas, buttonPoint, Qt::LeftButton);
            }
            return false;
        },
        60000))
        << "the label shows the text the button sets";
    QObject::disconnect(counting);
    simulation->trigger();

    // Closed and opened again: everything is back.
    windowAction(*window, "Close Project")->trigger();
    ASSERT_FALSE(window->project());
    window->openProject(dir.filePath("Shop/Shop.kro"));
    canvas = openPage("FirstPage.page");
    ASSERT_TRUE(canvas);
    for (const QString& kind : qAsConst(kinds)) {
        const QSharedPointer<BaseObject> widget = findByName(page, made.value(kind)->getName());
        ASSERT_TRUE(widget) << kind.toStdString();
        EXPECT_EQ(widget->getTypeName(), kind);
        EXPECT_EQ(QPointF(widget->getProperty("_widgetX").toDouble(), widget->getProperty("_widgetY").toDouble()),
            QPointF(places.value(kind).topLeft()))
            << kind.toStdString();
    }
    EXPECT_EQ(QColor(findByName(page, box->getName())->getProperty("Color").value<QColor>()).rgb() & 0xFFFFFF,
        kEdited & 0xFFFFFF);
    EXPECT_TRUE(waitFor(
        [&] {
            front();
            return pixel(canvas, boxPoint) == (kEdited & 0xFFFFFF);
        },
        60000));
    const QSharedPointer<BaseObject> reopenedWrite = findByName(page, write->getName());
    ASSERT_TRUE(reopenedWrite);
    EXPECT_TRUE(connected(page, findByName(page, button->getName()), "Clicked", reopenedWrite, "write"));
    EXPECT_TRUE(connected(page, reopenedWrite, "target", findByName(page, label->getName()), "Text"));
    auto logo = root()->findChild("Bitmaps").dynamicCast<ContainerObject>();
    ASSERT_TRUE(logo);
    ASSERT_FALSE(logo->getChildren().isEmpty());
    EXPECT_EQ(logo->getChildren().values().first().dynamicCast<ProjectFile>()->getObjectTypeName(), "_BitmapResource");

    // Built for the desktop with the shipped toolchain; the folder of the
    // program is shown in the desktop's file manager.
    UrlRecorder opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    windowAction(*window, "Build Executable")->trigger();
    ASSERT_TRUE(waitFor([&] { return !window->isBuilding(); }, 300000)) << "the build ends";
    auto* output = window->findChild<QTextEdit*>("buildOutput");
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->toPlainText().endsWith("Ready")) << output->toPlainText().right(2000).toStdString();
    const QString bin = dir.filePath("Shop/Build/QB215 480x272/GCC Linux/Bin");
    EXPECT_TRUE(QFileInfo(bin + "/Shop").isExecutable());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(bin)});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
}

// On each of the other chips: a new project draws its page live, and a
// widget dropped from the library browser is drawn where it was dropped.
TEST_F(UserJourney, ANewProjectOnEachOtherChipTakesADroppedWidgetLive)
{
    for (const char* preset : {"VX100 480x272", "VX110 800x480", "VX111 800x480"}) {
        SCOPED_TRACE(preset);
        const QString name = QString::fromLatin1(preset).section(' ', 0, 0);
        newProject(name, QString::fromLatin1(preset));
        ASSERT_EQ(window->currentProjectPath(), dir.filePath(name + "/" + name + ".kro"));
        WidgetLayoutDesigner* canvas = openPage("FirstPage.page");
        ASSERT_TRUE(canvas) << "the page is drawn";
        const QRect place(QPoint(40, 120), QSize(120, 40));
        const QRgb before = pixel(canvas, place.center());
        const QSharedPointer<BaseObject> button = drop(canvas, "Vx_Kro_Button", place.topLeft());
        ASSERT_TRUE(button);
        EXPECT_TRUE(waitFor(
            [&] {
                front();
                return button->getProperty("_widgetGlobalRect").toRect() == place
                    && pixel(canvas, place.center()) != before;
            },
            60000));
        // Nothing to keep: the next project replaces it without a question.
        windowAction(*window, "Save All")->trigger();
    }
}

} // namespace
