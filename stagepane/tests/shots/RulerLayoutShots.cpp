// Draws a page in the ruler layout beside its widget logic editor in the
// ruler-less layout, as the designer's main window shows them, for a look by
// eye:
//   ruler-zoom1.png   the page at zoom 1, the whole screen in view
//   ruler-zoom2.png   the page at zoom 2 (set with the slider), scrolled,
//                     with its scroll bars and the corner
//   ruler-corner.png  the rulers' corner at zoom 1, magnified three times
// Usage: RulerLayoutShots <folder> [prefix]
#include "HeadlessRules.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "Ruler.h"
#include "RulerLayout.h"
#include "RulerlessLayout.h"
#include "WidgetEditor.h"
#include "WidgetLayoutDesigner.h"

#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <SimPortal.h>
#include <WidgetDocument.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTextStream>

namespace {

// Plays the runner's side of the portal. Calls from the canvas towards the runner end here without
// effect, and deliver() and reply() emit the signals that a runner's frames and sync answers would
// cause, so main() decides when each arrives.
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
    // Handling events can queue further ones, such as a repaint after a layout change, so a few
    // rounds are run before the widget is drawn into a pixmap. The result tells whether the image
    // was written.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Makes missing parent folders too, and is content with a folder that already exists.
    QDir().mkpath(folder);

    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    auto page = documents.page(QStringLiteral("Main.kro"));
    auto container = page->getWidgetContainer();
    QList<QRect> boxes;
    // Adds a widget at a place relative to its parent and works out its place on the screen from
    // the parent's origin. The title at (8, 8) in a header at (8, 8) lands at (16, 16). The last
    // argument is the place of its node in the logic editor.
    const auto add = [&](const QSharedPointer<BaseObject>& parent, const char* type, const char* name, QRect local,
                         QPoint origin, QPoint node) {
        auto w = PanelDocuments::addWidget(parent.dynamicCast<ContainerObject>(), QString::fromLatin1(type),
            QString::fromLatin1(name), local.x(), local.y(), local.width(), local.height());
        // No runner is there to report where the widget was drawn, so the screen rectangle is set
        // by hand.
        w->setProperty(QStringLiteral("_widgetGlobalRect"), local.translated(origin));
        w->setX(node.x());
        w->setY(node.y());
        boxes << local.translated(origin);
        return w;
    };
    auto header = add(container, "TestLayout", "header", QRect(8, 8, 464, 40), QPoint(), QPoint(0, 0));
    auto title = add(header, "TestWidget", "title", QRect(8, 8, 200, 24), QPoint(8, 8), QPoint(0, 160));
    auto body = add(container, "TestLayout", "body", QRect(8, 56, 300, 208), QPoint(), QPoint(0, 380));
    auto ok = add(body, "TestWidget", "ok", QRect(8, 144, 136, 52), QPoint(8, 56), QPoint(260, 0));
    auto popup = add(body, "TestWidget", "popup", QRect(8, 8, 284, 120), QPoint(8, 56), QPoint(260, 200));
    // A lazy widget's node has the "_activate" and "_destroy" pins, which both wires below end on.
    popup->setProperty(QStringLiteral("_allocation"), QStringLiteral("Lazy"));
    auto timer = PanelDocuments::addNode(page, QStringLiteral("TestActor"), QStringLiteral("timer"), 520, 40);
    auto fill = PanelDocuments::addNode(page, QStringLiteral("TestRender"), QStringLiteral("backdrop"), 520, 260);
    Q_UNUSED(title);
    Q_UNUSED(fill);
    // A connection names its two ends by object id and pin name. The wires are added before the
    // editor's init(), so they are part of the document it reads.
    const auto wire = [&](const QSharedPointer<BaseObject>& from, const char* fromPin,
                          const QSharedPointer<BaseObject>& to, const char* toPin) {
        auto c = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        c->setSourceObject(from->getUuid());
        c->setSourceConnector(QString::fromLatin1(fromPin));
        c->setTargetObject(to->getUuid());
        c->setTargetConnector(QString::fromLatin1(toPin));
        page->getConnectionContainer()->add(c);
    };
    wire(ok, "Pressed", popup, "_activate");
    wire(timer, "Tick", popup, "_destroy");

    QPixmap frame(480, 272);
    frame.fill(QColor(24, 28, 36));
    {
        QPainter painter(&frame);
        int shade = 0;
        // Parents were added before their children, so each child is painted over its parent. The
        // remainders vary the shade: box 0 gets (60, 70, 96) and box 4 gets (60, 85, 96).
        for (const QRect& box : boxes) {
            painter.fillRect(box, QColor(60 + (shade % 4) * 20, 70 + (shade % 3) * 15, 96));
            ++shade;
        }
    }

    // Declared before the window so that it is destroyed after it, since the designer inside keeps
    // working with this portal.
    ShotPortal portal;
    QWidget window;
    window.resize(1360, 560);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(&window);
    row->addWidget(splitter);
    auto* editor = new WidgetEditor(page);
    editor->init();
    // The designer gets the page's logic editor as well, so the two halves of the window show the
    // same document.
    auto* designer = new WidgetLayoutDesigner(page, editor, &portal);
    auto* rulers = new RulerLayout(designer);
    auto* logic = new RulerlessLayout(editor);
    splitter->addWidget(rulers);
    splitter->addWidget(logic);
    splitter->setSizes({620, 730});
    HeadlessRules::showActive(&window);
    QApplication::processEvents();
    // Frames and sync answers come only from these calls: a frame, the answers to the designer's
    // two ids, then the frame once more.
    portal.deliver(frame);
    portal.reply(designer->getSyncIdA());
    portal.reply(designer->getSyncIdB());
    portal.deliver(frame);
    designer->syncSelectedItems({ok});
    editor->centerOn(QPointF(380, 230));
    emit logic->needToUpdate();
    // The mouse mark where the pointer would rest over the OK button.
    rulers->horizontalRuler()->setCursorPos(designer->mapFromScene(QPointF(80, 230)));
    rulers->verticalRuler()->setCursorPos(designer->mapFromScene(QPointF(80, 230)));
    designer->viewport()->update();

    // The results are combined with &=, so a failed image does not keep the later ones from being
    // drawn, yet still makes the exit code 1.
    bool fine = true;
    fine &= save(&window, QDir(folder).filePath(prefix + QStringLiteral("ruler-zoom1.png")));
    {
        const QImage corner = rulers->grab(QRect(0, 0, 300, 200)).toImage();
        const QString path = QDir(folder).filePath(prefix + QStringLiteral("ruler-corner.png"));
        // Fast scaling repeats pixels instead of blending them, so the ruler marks stay sharp when
        // the 300 by 200 cut is enlarged three times.
        const bool written = corner.scaled(corner.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path);
        QTextStream(stdout) << (written ? "wrote " : "could not write ") << path << '\n';
        fine &= written;
    }

    rulers->zoomSlider()->setValue(8);
    QApplication::processEvents();
    // Scrolling comes after the zoom has been handled, because how far the view can scroll depends
    // on the scale.
    designer->centerOn(QPointF(160, 180));
    portal.deliver(frame);
    // The marks are set in view coordinates. The same scene point lies elsewhere in the view after
    // zooming and scrolling, so it is mapped again.
    rulers->horizontalRuler()->setCursorPos(designer->mapFromScene(QPointF(80, 230)));
    rulers->verticalRuler()->setCursorPos(designer->mapFromScene(QPointF(80, 230)));
    designer->viewport()->update();
    fine &= save(&window, QDir(folder).filePath(prefix + QStringLiteral("ruler-zoom2.png")));
    return fine ? 0 : 1;
}
