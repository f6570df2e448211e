// Renders the editor foundations as a user sees them, for a look by eye:
//   problemlog.png  the problem log with entries of every kind, collapsed
//                   repeats and the detail pane open
//   zoomed.png      an interactive view zoomed in two wheel steps and panned
// Usage: EditorBaseShots <folder>
#include "HeadlessRules.h"
#include "InteractiveGraphicsView.h"
#include "ProblemLog.h"
#include "ViewEvents.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QListWidget>
#include <QPen>
#include <QTextStream>

namespace {

bool save(QWidget* widget, const QString& path)
{
    // Runs the pending layout and show events first, so that the picture has the widget in its
    // settled state.
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

bool problemLog(const QString& folder)
{
    ProblemLog log;
    log.resize(640, 360);
    // Fixed times keep the current clock out of the picture.
    log.add(ErrorTypeError, QStringLiteral("MetaParser::widgets.h"), 1700000000,
        QStringLiteral("<h1>Syntax error</h1><p><b>File: </b>widgets.h line 42</p>"));
    // The three entries share type, source and text and differ only in their time (1700000001 to
    // 1700000003), which makes them repeats the log can collapse.
    for (int i = 0; i < 3; ++i)
        log.add(ErrorTypeWarning, QStringLiteral("TOOLCHAIN:"), 1700000001 + i,
            QStringLiteral("<p>Unused variable <b>count</b> in Main.c</p>"));
    log.add(ErrorTypeWarning, QStringLiteral("MetaLibrary::"), 1700000010,
        QStringLiteral("<p>Type <i>Vx_Kro_Old</i> is registered twice; the last one is used</p>"));
    log.add(ErrorTypeMessage, QStringLiteral("SimPortal::"), 1700000020, QStringLiteral("<p>Simulation started</p>"));
    log.add(ErrorTypeMessage, QStringLiteral("CONVERTER::logo"), 1700000030,
        QStringLiteral("<p>Converted <b>logo.png</b> to ARGB4 (12.3 KiB), a very long message that does not "
                       "fit the width of the panel and is cut at its end</p>"));
    log.add(ErrorTypeError, QStringLiteral("Codesmith::Main"), 1700000040,
        QStringLiteral("<p>Cannot write <b>Main__Generated.c</b>: permission denied</p>"));
    log.show();
    auto* list = log.findChild<QListWidget*>();
    list->setCurrentRow(0);
    // Selecting a row from code does not emit itemClicked, so the signal is emitted by hand to
    // open the detail pane as a click would.
    emit list->itemClicked(list->item(0));
    return save(&log, QDir(folder).filePath(QStringLiteral("problemlog.png")));
}

bool zoomedView(const QString& folder)
{
    QGraphicsScene scene(-1000, -1000, 2000, 2000);
    scene.setBackgroundBrush(QColor(250, 250, 250));
    const QColor fills[] = {QColor(98, 175, 33), QColor(45, 110, 210), QColor(215, 40, 40)};
    for (int i = 0; i < 3; ++i) {
        // The nodes step down to the right, with top left corners at (-150, -40), (-40, -10) and
        // (70, 20). Each is 90 wide and the step is 110, which leaves 20 between neighbours.
        auto* node = scene.addRect(
            QRectF(-150 + i * 110, -40 + i * 30, 90, 50), QPen(Qt::black, 1), QBrush(fills[i].lighter(150)));
        node->setFlag(QGraphicsItem::ItemIsSelectable);
        auto* title = scene.addSimpleText(QStringLiteral("Node %1").arg(i + 1));
        title->setPos(node->rect().topLeft() + QPointF(8, 6));
    }
    for (int x = -200; x <= 200; x += 50) {
        // The grid lies under the nodes.
        scene.addLine(x, -150, x, 150, QPen(QColor(220, 220, 220), 0))->setZValue(-1);
        // The same counter also places the horizontal lines. Scaled by 0.75 it runs from -150 to
        // 150 in steps of 37.5, so the lines end where the vertical ones do.
        scene.addLine(-200, x * 0.75, 200, x * 0.75, QPen(QColor(220, 220, 220), 0))->setZValue(-1);
    }
    // The view does not own the scene. Declared after it, the view is destroyed first and never
    // points to a dead scene.
    InteractiveGraphicsView view;
    view.setScene(&scene);
    view.resize(760, 420);
    // Size and show come before centerOn() and the middle point, since both depend on the size of
    // the viewport.
    view.show();
    view.centerOn(15, 0);
    const QPoint middle = view.viewport()->rect().center();
    ViewEvents::wheel(&view, middle, 120);
    ViewEvents::wheel(&view, middle, 120);
    ViewEvents::press(&view, middle, Qt::MiddleButton);
    // Pans by 20 pixels to the left and 10 up. The release is at the same point, so it adds no
    // further distance.
    ViewEvents::move(&view, middle + QPoint(-20, -10), Qt::MiddleButton);
    ViewEvents::release(&view, middle + QPoint(-20, -10), Qt::MiddleButton);
    view.setWindowTitle(QStringLiteral("Zoom %1").arg(view.zoom()));
    return save(&view, QDir(folder).filePath(QStringLiteral("zoomed.png")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    // The argument arrives in the local 8-bit encoding. Without one the pictures go to the current
    // directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // If the first picture fails, the second is not attempted, and the exit code is 1.
    const bool ok = problemLog(folder) && zoomedView(folder);
    return ok ? 0 : 1;
}
