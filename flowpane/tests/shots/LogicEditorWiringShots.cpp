// Pictures of the logic editor while it is worked in, for a look by eye:
//   logic-wiring.png     a wire being drawn from an output towards an input,
//                        the rubber wire snapped to the pin, with alignment
//                        guides of a node that lines up with its neighbours
//   logic-node-menu.png  a node's context menu open, Align submenu included
// Usage: LogicEditorWiringShots <folder>
#include "HeadlessRules.h"
#include "LogicEditor.h"
#include "ObjectNode.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ReviewShots.h"

#include <BaseObject.h>
#include <LogicDocument.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>

#include <memory>

namespace {

// Reaches the node's guide and menu builders (through member pointers: the
// nodes are plain ObjectNodes).
class ShotNode : public ObjectNode
{
public:
    using ObjectNode::buildContextMenu;
    using ObjectNode::drawAndSnapToAlignmentGrids;
};

bool save(const QImage& image, const QString& path)
{
    const bool ok = image.save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

void mouse(
    LogicEditor& editor, QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPoint at = editor.mapFromScene(scenePoint);
    QMouseEvent event(type, at, editor.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &event);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The tests' fixed font, in the designer's own style and palette.
    HeadlessRules::apply();
    ReviewShots::useDesignerLook(QStringLiteral("LogicEditorWiringShots"));
    const QString folder = ReviewShots::folder(argc, argv);

    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    auto document = documents.logic();
    const auto add = [&](const char* type, const char* name, int x, int y) {
        return PanelDocuments::addNode(document, QString::fromLatin1(type), QString::fromLatin1(name), x, y);
    };
    auto source = add("TestAllKinds", "Source", 0, 0);
    auto sink = add("TestAllKinds", "Sink", 520, 60);
    // The partner lines up with the counter across a node between them,
    // which hides the guide where it passes.
    auto counter = add("TestCompact", "Counter", 20, 560);
    auto partner = add("TestCompact", "Partner", 620, 563);
    auto between = add("TestFnValue", "Between", 300, 510);
    Q_UNUSED(counter);
    Q_UNUSED(between);

    LogicEditor editor(document);
    editor.init();
    editor.resize(1000, 760);
    editor.show();
    QApplication::processEvents();
    editor.centerOn(QPointF(420, 340));
    QApplication::processEvents();

    // The partner lines up with the counter: its guides, snapped and green.
    (editor.getNode(partner)->*(&ShotNode::drawAndSnapToAlignmentGrids))();

    // A wire from the source's result to the sink's count, mid-drag.
    QPointF from;
    QPointF to;
    Connection::InterfaceType kind;
    QColor colour;
    editor.getNode(source)->findConnection(QStringLiteral("result"), from, kind, colour, true);
    editor.getNode(sink)->findConnection(QStringLiteral("count"), to, kind, colour, false);
    from += editor.getNode(source)->pos();
    to += editor.getNode(sink)->pos();
    mouse(editor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(editor, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(editor, QEvent::MouseMove, to + QPointF(2, 1), Qt::NoButton, Qt::LeftButton);
    bool ok = save(editor.grab().toImage(), QDir(folder).filePath(QStringLiteral("logic-wiring.png")));
    mouse(editor, QEvent::MouseButtonRelease, to + QPointF(2, 1), Qt::LeftButton, Qt::NoButton);

    // The sink's menu with two nodes selected, its Align submenu open beside it.
    editor.getNode(sink)->setSelected(true);
    editor.getNode(source)->setSelected(true);
    std::unique_ptr<QMenu> menu((editor.getNode(sink)->*(&ShotNode::buildContextMenu))());
    const QPoint menuAt = editor.mapFromScene(editor.getNode(sink)->pos() + QPointF(60, 40));
    menu->popup(editor.mapToGlobal(menuAt));
    QApplication::processEvents();
    QMenu* align = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == QLatin1String("Align"))
            align = action->menu();
    }
    QImage picture = editor.grab().toImage();
    {
        QPainter painter(&picture);
        const QPixmap menuPicture = menu->grab();
        painter.drawPixmap(menuAt, menuPicture);
        if (align) {
            align->adjustSize();
            const QRect entry = menu->actionGeometry(align->menuAction());
            painter.drawPixmap(menuAt + QPoint(menuPicture.width() - 2, entry.top()), align->grab());
        }
    }
    menu->close();
    ok &= save(picture, QDir(folder).filePath(QStringLiteral("logic-node-menu.png")));
    return ok ? 0 : 1;
}
