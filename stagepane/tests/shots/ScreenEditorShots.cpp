// Draws the screen editor's canvas as a user sees it, for a look by eye:
//   screen-edit.png       a page with nested layouts over a frame, one
//                         widget and one panel selected with their handles
//   screen-zoom2.png      the same at zoom 2 around the selection
//   screen-dropping.png   a Shift drag over another layout: the target
//                         highlighted, the frame dimmed behind the outlines
// The frame is painted here as the runner would deliver it (filled boxes
// where the widgets are) unless a PNG of a real frame is given.
// Usage: ScreenEditorShots <folder> [frame.png]
#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "WidgetLayoutDesigner.h"
#include "WidgetSelection.h"
#include "WidgetView.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicEditor.h>
#include <SimPortal.h>
#include <WidgetDocument.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

namespace {

// Gives the canvas a portal without a runner behind it. Requests from the canvas are dropped, and
// what it would hear back is emitted by main() through deliver() and reply().
class ShotPortal : public SimPortal
{
public:
    void setSyncInt(int) override { }
    void touchSetXY(int, int, int, int) override { }
    void touchResetXY(int) override { }
    void deliver(const QPixmap& pixmap) { emit graphics(pixmap, true, false); }
    void reply(int id) { emit resSyncInt(id); }
};

bool save(QWidget* widget, const QString& path)
{
    // update() only schedules a repaint, so pending events are handled before the widget is drawn
    // into the pixmap.
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

// Sends one mouse event straight to the viewport, which is the widget of a graphics view that
// receives the mouse. It is handled before the call returns, so the event can live on the stack.
// "button" is the one that changed, "buttons" those held down after the event.
void send(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    auto screen = documents.widget(QStringLiteral("Screen.kro"));
    auto container = screen->getWidgetContainer();
    QList<QRect> boxes;
    // Works out the screen rectangle from the parent's origin, which the caller has to pass
    // correctly for each level: the list at (8, 8) in the body at (8, 56) lies at (16, 64), and
    // that is the origin its rows get. The rectangles are also kept for painting the frame.
    const auto add = [&](const QSharedPointer<BaseObject>& parent, const char* type, const char* name, QRect local,
                         QPoint origin) {
        auto w = PanelDocuments::addWidget(parent.dynamicCast<ContainerObject>(), QString::fromLatin1(type),
            QString::fromLatin1(name), local.x(), local.y(), local.width(), local.height());
        w->setProperty(QStringLiteral("_widgetGlobalRect"), local.translated(origin));
        boxes << local.translated(origin);
        return w;
    };
    auto header = add(container, "TestLayout", "header", QRect(8, 8, 464, 40), QPoint());
    add(header, "TestWidget", "title", QRect(8, 8, 200, 24), QPoint(8, 8));
    add(header, "TestWidget", "clock", QRect(384, 8, 72, 24), QPoint(8, 8));
    auto body = add(container, "TestLayout", "body", QRect(8, 56, 300, 208), QPoint());
    auto list = add(body, "TestLayout", "list", QRect(8, 8, 284, 120), QPoint(8, 56));
    // Rows are 30 high and 36 apart, which leaves a gap of 6. The last one has a local y of 8 + 72
    // = 80 and so a screen y of 144.
    for (int i = 0; i < 3; ++i)
        add(list, "TestWidget", "row", QRect(8, 8 + i * 36, 268, 30), QPoint(16, 64));
    auto ok = add(body, "TestWidget", "ok", QRect(8, 144, 136, 52), QPoint(8, 56));
    add(body, "TestWidget", "cancel", QRect(156, 144, 136, 52), QPoint(8, 56));
    auto side = add(container, "TestStack", "side", QRect(316, 56, 156, 208), QPoint());
    add(side, "TestWidget", "icon", QRect(12, 12, 132, 88), QPoint(316, 56));

    QPixmap frame;
    if (argc > 2 && !frame.load(QString::fromLocal8Bit(argv[2])))
        QTextStream(stdout) << "could not read " << argv[2] << ", painting a frame\n";
    // The pixmap is null both when no file was named and when loading failed, so either case ends
    // up with the painted frame.
    if (frame.isNull()) {
        frame = QPixmap(480, 272);
        frame.fill(QColor(24, 28, 36));
        // The painter lives only inside this block, so painting has ended before the frame is
        // handed to the portal.
        QPainter painter(&frame);
        int shade = 0;
        for (const QRect& box : boxes) {
            painter.fillRect(box, QColor(60 + (shade % 4) * 20, 70 + (shade % 3) * 15, 96));
            ++shade;
        }
    }

    // The portal and the editor are declared before the designer that is given pointers to them,
    // so they outlive it.
    ShotPortal portal;
    LogicEditor editor(screen);
    WidgetLayoutDesigner designer(screen, &editor, &portal);
    designer.resize(560, 340);
    HeadlessRules::showActive(&designer);
    portal.deliver(frame);
    // Both sync ids are answered between two deliveries of the same frame, since no runner does it
    // here.
    portal.reply(designer.getSyncIdA());
    portal.reply(designer.getSyncIdB());
    portal.deliver(frame);

    designer.syncSelectedItems({ok, list});
    designer.viewport()->update();
    save(&designer, folder + QStringLiteral("/screen-edit.png"));

    // setTransform() replaces the view's transform instead of adding to it, so the zoom is exactly
    // 2. The centre (110, 110) falls inside the selected list.
    designer.setTransform(QTransform::fromScale(2, 2));
    designer.centerOn(QPointF(110, 110));
    designer.viewport()->update();
    save(&designer, folder + QStringLiteral("/screen-zoom2.png"));

    // Back to zoom 1 before the drag points are mapped, as mapFromScene() uses the current
    // transform. Only the button stays selected for the drag.
    designer.resetTransform();
    designer.syncSelectedItems({ok});
    QWidget* viewport = designer.viewport();
    // The drag starts inside the button, which covers x 16 to 152 and y 200 to 252, and ends over
    // the icon in the stack on the right.
    const QPoint from = designer.mapFromScene(QPointF(60, 230));
    const QPoint to = designer.mapFromScene(QPointF(400, 100));
    send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The move itself has no changed button, but the left one is still held and Shift is down. The
    // image is taken before any release, while the drag is under way.
    send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    designer.viewport()->update();
    save(&designer, folder + QStringLiteral("/screen-dropping.png"));
    // Ends the drag once the image is taken: the right button goes down while the left is still
    // held, then the left is released.
    send(viewport, QEvent::MouseButtonPress, to, Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return 0;
}
