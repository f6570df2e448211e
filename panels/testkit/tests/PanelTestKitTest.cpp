/*
 * Checks the helpers of the kit against inputs whose results are known: the catalogue's types, a
 * project written and read back, events sent to a recording widget, a macro on a plain undo stack
 * and a painted image. Each test builds its own objects and shares no state with the others.
 * Recorder plays the receiving widget, so both what ViewEvents returns and what the widget saw can
 * be compared.
 */
#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "PixelProbe.h"
#include "UndoInspector.h"
#include "ViewEvents.h"

#include "ActorDocument.h"
#include "ApplicationDocument.h"
#include "LogicDocument.h"
#include "MetaActorObject.h"
#include "MetaFunction.h"
#include "MetaLogicObject.h"
#include "MetaRenderFunction.h"
#include "MetaUpdateFunction.h"
#include "MetaWidgetObject.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "BaseObject.h"
#include "ContainerObject.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <QWheelEvent>
#include <QWidget>
#include <QMimeData>
#include <QDropEvent>

#include <gtest/gtest.h>

namespace {

TEST(PanelCatalogueTest, EverySyntheticTypeIsOfItsKind)
{
    PanelCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    for (const QString& type : PanelCatalogue::syntheticTypes()) {
        // Names the type in any failure below, since the loop runs the same lines for all of them.
        SCOPED_TRACE(type.toStdString());
        ASSERT_TRUE(library->get(type));
        // Either way of creating the object is enough. The second is tried only when create()
        // gives null.
        EXPECT_TRUE(catalogue.create(type) || library->createObjectEx(type, QString()));
    }
    EXPECT_TRUE(library->get(QStringLiteral("TestWidget")).dynamicCast<const MetaWidgetObject>());
    EXPECT_TRUE(library->get(QStringLiteral("TestStack")).dynamicCast<const MetaWidgetObject>()->backToFront);
    EXPECT_TRUE(library->get(QStringLiteral("TestActor")).dynamicCast<const MetaActorObject>());
    EXPECT_TRUE(library->get(QStringLiteral("TestUpdate")).dynamicCast<const MetaUpdateFunction>());
    EXPECT_TRUE(library->get(QStringLiteral("TestRender")).dynamicCast<const MetaRenderFunction>());
    EXPECT_EQ(library->get(QStringLiteral("TestFnValue")).dynamicCast<const MetaFunction>()->parameters.size(), 2);
    auto all = library->get(QStringLiteral("TestAllKinds")).dynamicCast<const MetaLogicObject>();
    // Stops here on null, because the next line dereferences the pointer.
    ASSERT_TRUE(all);
    EXPECT_EQ(all->properties.value(QStringLiteral("labels")).pairedArray, QStringLiteral("values"));
    EXPECT_FALSE(library->getEnum(QStringLiteral("TestFlags")).isEmpty());

    // The built-in types of the models are there too.
    for (const char* builtin : {"_LogicDocument", "_ActorDocument", "_WidgetDocument", "_ApplicationDocument",
             "_ProjectRoot", "_ProjectFileLink", "_Connection", "_LogicSwitch"})
        EXPECT_TRUE(library->get(QString::fromLatin1(builtin))) << builtin;
}

TEST(PanelDocumentsTest, DocumentsLiveInFileLinksWithUndoStacksAndReopenFromDisk)
{
    PanelCatalogue catalogue;
    // Declared after the catalogue and so destroyed before it, as the documents keep a plain
    // pointer to the catalogue's library.
    PanelDocuments documents(catalogue.library());
    // Without a temporary folder there is nowhere to save, so the rest of the test would mean
    // nothing.
    ASSERT_TRUE(documents.isValid());
    QSharedPointer<LogicDocument> logic = documents.logic();
    QSharedPointer<ActorDocument> actor = documents.actor();
    // The subfolder does not exist yet, which makes link() create it both on disk and in the
    // project tree.
    QSharedPointer<WidgetDocument> widget = documents.widget(QStringLiteral("screens/Widget.kro"));
    QSharedPointer<WidgetDocument> page = documents.page();
    QSharedPointer<ApplicationDocument> application = documents.application();
    // The casts to BaseObject give the list a single element type, so one loop can check all five
    // documents.
    for (const QSharedPointer<BaseObject>& document : {logic.staticCast<BaseObject>(), actor.staticCast<BaseObject>(),
             widget.staticCast<BaseObject>(), page.staticCast<BaseObject>(), application.staticCast<BaseObject>()}) {
        ASSERT_TRUE(document);
        EXPECT_TRUE(document->getUndoStack()) << document->getTypeName().toStdString();
    }
    // Documents must not share a stack, or undo in one editor would take back a change made in
    // another.
    EXPECT_NE(logic->getUndoStack(), actor->getUndoStack());

    PanelDocuments::addNode(logic, QStringLiteral("TestAllKinds"), QStringLiteral("Node"), 10, 20);
    QSharedPointer<BaseObject> timer = PanelDocuments::addNode(actor, QStringLiteral("TestActor"), "Timer");
    // Shows that addNode() sent the actor to the actor container and not to the node container.
    EXPECT_EQ(timer->getParent()->getTypeName(), QStringLiteral("_ActorContainer"));
    QSharedPointer<BaseObject> button
        = PanelDocuments::addWidget(widget->getWidgetContainer(), QStringLiteral("TestWidget"), "OK", 1, 2, 30, 40);
    EXPECT_EQ(button->getProperty(QStringLiteral("_widgetWidth")).toInt(), 30);
    EXPECT_EQ(page->getProperty(QStringLiteral("purpose")).toString(), QStringLiteral("Page"));
    // The makers saved each document while it was still empty. The nodes and the widget added
    // since then reach the disk only with this call, as does the project file that is opened
    // below.
    ASSERT_TRUE(documents.saveAll());
    EXPECT_TRUE(QFileInfo::exists(documents.path(QStringLiteral("screens/Widget.kro"))));

    // A second root link, independent of the one in documents, so that what it holds has to come
    // from the files. It must be opened while documents is alive, because the temporary folder
    // goes away with it.
    auto reopened
        = catalogue.library()->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    reopened->setFileName(documents.projectFile());
    reopened->open();
    QSharedPointer<ProjectFolder> root = reopened->getObject().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(root);
    int links = 0;
    root->recurse(
        [&](QSharedPointer<BaseObject> object) {
            if (auto link = object.dynamicCast<ProjectFileLink>()) {
                ++links;
                link->open();
                // A failure is recorded and the walk goes on to the other links. ASSERT_TRUE would
                // not compile here, as it returns without a value from a lambda that returns bool.
                EXPECT_TRUE(link->getObject()) << link->getFileName().toStdString();
            }
            return true;
        },
        false);
    // One link each for logic, actor, widget, page and application. The widget's link counts only
    // if the walk also enters the "screens" folder. The root link is not among them, since the
    // walk starts at the folder it holds.
    EXPECT_EQ(links, 5);
}

// Records what reaches it.
class Recorder : public QWidget
{
public:
    // Mouse, wheel and key release events are appended in order of arrival and never cleared. Drag
    // and drop events are not recorded here.
    QList<QEvent::Type> types;
    // The buttons held according to the last mouse event; wheel and key events leave it as it was.
    Qt::MouseButtons lastButtons;
    QPoint lastPosition;
    QPoint lastAngle;
    int lastKey = 0;
    QString dropped;

protected:
    void mousePressEvent(QMouseEvent* e) override { record(e); }
    void mouseMoveEvent(QMouseEvent* e) override { record(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { record(e); }
    void wheelEvent(QWheelEvent* e) override
    {
        types << e->type();
        lastAngle = e->angleDelta();
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        types << e->type();
        lastKey = e->key();
        e->accept();
    }
    // Takes only data with the "x/test" format, so that both an accepted and a refused drag can be
    // tried.
    void dragEnterEvent(QDragEnterEvent* e) override { e->setAccepted(e->mimeData()->hasFormat("x/test")); }
    // Has to accept explicitly, because dropMime() gives up before the drop when the move is
    // refused.
    void dragMoveEvent(QDragMoveEvent* e) override { e->accept(); }
    void dropEvent(QDropEvent* e) override
    {
        dropped = QString::fromUtf8(e->mimeData()->data("x/test"));
        e->acceptProposedAction();
    }

private:
    void record(QMouseEvent* e)
    {
        types << e->type();
        lastButtons = e->buttons();
        lastPosition = e->pos();
        e->accept();
    }
};

TEST(ViewEventsTest, SendsWhatAUserWouldDo)
{
    Recorder widget;
    // QApplication does not hand drag events to a widget that has not turned this on.
    widget.setAcceptDrops(true);
    // Three points make a press at the first, a move to each of the other two and a release at the
    // last, hence four events and a last position of (9, 7).
    ViewEvents::drag(&widget, {QPoint(1, 1), QPoint(5, 5), QPoint(9, 7)}, Qt::MiddleButton);
    // Must come before the other events are sent, as they would add to the same list.
    EXPECT_EQ(widget.types,
        (QList<QEvent::Type>{
            QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseMove, QEvent::MouseButtonRelease}));
    EXPECT_EQ(widget.lastPosition, QPoint(9, 7));
    ViewEvents::move(&widget, QPoint(3, 3), Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(widget.lastButtons, Qt::LeftButton | Qt::RightButton);
    // With vertical set to false the delta moves to the x part, so the widget sees (-120, 0).
    ViewEvents::wheel(&widget, QPoint(2, 2), -120, false);
    EXPECT_EQ(widget.lastAngle, QPoint(-120, 0));
    EXPECT_TRUE(ViewEvents::keyRelease(&widget, Qt::Key_Delete));
    EXPECT_EQ(widget.lastKey, int(Qt::Key_Delete));

    QMimeData data;
    data.setData("x/test", "payload");
    EXPECT_TRUE(ViewEvents::dropMime(&widget, QPoint(4, 4), data));
    EXPECT_EQ(widget.dropped, QStringLiteral("payload"));
    QMimeData other;
    // Plain text has no "x/test" format, so the recorder refuses the enter event.
    other.setText(QStringLiteral("no"));
    // Starts as true, so that finding false below proves dropMime() wrote the result even though
    // it returned early.
    bool entered = true;
    EXPECT_FALSE(ViewEvents::dropMime(&widget, QPoint(4, 4), other, Qt::CopyAction, &entered));
    EXPECT_FALSE(entered);
}

TEST(UndoInspectorTest, ReadsMacrosAndSingleCommands)
{
    QUndoStack stack;
    UndoInspector inspector(&stack);
    EXPECT_EQ(inspector.last(), nullptr);
    EXPECT_TRUE(inspector.lastText().isEmpty());
    // Commands pushed between beginMacro() and endMacro() become children of one command. The
    // stack therefore counts 1, and the last command has the macro's text and two children. The
    // stack owns the pushed commands.
    stack.beginMacro(QStringLiteral("Delete"));
    stack.push(new QUndoCommand(QStringLiteral("one")));
    stack.push(new QUndoCommand(QStringLiteral("two")));
    stack.endMacro();
    EXPECT_EQ(inspector.count(), 1);
    EXPECT_EQ(inspector.lastText(), QStringLiteral("Delete"));
    EXPECT_EQ(inspector.lastChildCount(), 2);
    EXPECT_EQ(
        inspector.lastChildClasses(), (QStringList{QStringLiteral("QUndoCommand"), QStringLiteral("QUndoCommand")}));
    // Undo moves the index back to 0 but leaves the macro on the stack for redo, so last() is null
    // although the count is still 1.
    stack.undo();
    EXPECT_EQ(inspector.last(), nullptr);
}

TEST(PixelProbeTest, SamplesAtComputedPoints)
{
    HeadlessRules::apply();
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The temporary painter is destroyed at the end of the statement, which finishes the painting
    // before the image is read. The right half, x from 10 to 19, is now red and the left half
    // still white.
    QPainter(&image).fillRect(QRect(10, 0, 10, 10), QColor(200, 0, 0));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(image, QPoint(15, 5)), QColor(200, 0, 0)));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::at(image, QPoint(2, 5)), Qt::white));
    // x = 25 lies beyond the 20 pixel width, so at() returns an invalid colour.
    EXPECT_FALSE(PixelProbe::at(image, QPoint(25, 5)).isValid());
}

} // namespace
