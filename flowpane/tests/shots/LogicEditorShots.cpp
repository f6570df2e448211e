// Draws a logic document of about twenty nodes of different kinds, wired,
// as a user sees it in the logic editor, for a look by eye:
//   logic-zoom1.png    at zoom 1
//   logic-zoom05.png   at zoom 0.5, the whole graph
//   logic-zoom03.png   at zoom 0.3, where labels give way to titles
// Usage: LogicEditorShots <folder>
#include "ConnectionLine.h"
#include "HeadlessRules.h"
#include "LogicEditor.h"
#include "ObjectNode.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ReviewShots.h"

#include <BaseObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>

#include <QApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Reports a failure and returns it without ending the program, so the remaining pictures are still
// tried.
bool save(QWidget* widget, const QString& path)
{
    // Lets waiting events run first, so that the picture shows the latest zoom, position and
    // selection.
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

} // namespace

// All pictures come from one editor, which is only zoomed and moved between them. The exit code is
// 0 only if each of them was written.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The tests' fixed font, in the designer's own style and palette.
    HeadlessRules::apply();
    ReviewShots::useDesignerLook(QStringLiteral("LogicEditorShots"));
    const QString folder = ReviewShots::folder(argc, argv);

    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    auto document = documents.logic();
    // Hands back the new node, whose uuid the wires need and whose properties are set below.
    const auto add = [&](const char* type, const char* name, int x, int y) {
        return PanelDocuments::addNode(document, QString::fromLatin1(type), QString::fromLatin1(name), x, y);
    };
    // Writes the connection straight into the document, with no mouse gesture and none of the
    // checks made when a wire is dropped. The pin names therefore have to be right as given.
    const auto wire = [&](const QSharedPointer<BaseObject>& from, const char* fromPin,
                          const QSharedPointer<BaseObject>& to, const char* toPin) {
        auto c = catalogue.library()->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        c->setSourceObject(from->getUuid());
        c->setSourceConnector(QString::fromLatin1(fromPin));
        c->setTargetObject(to->getUuid());
        c->setTargetConnector(QString::fromLatin1(toPin));
        // Added only when both ends are set, so that whatever reacts to it finds a complete
        // connection.
        document->getConnectionContainer()->add(c);
    };

    auto source = add("TestAllKinds", "Source", 0, 0);
    auto sink = add("TestAllKinds", "Sink", 560, 40);
    sink->setProperty(QStringLiteral("_color"), QColor(200, 90, 40));
    auto compact = add("TestCompact", "Counter", 300, 0);
    auto plus = add("_LogicOperatorBinary", "Sum", 300, 120);
    plus->setProperty(QStringLiteral("operator"), QStringLiteral("+"));
    auto cond = add("_LogicConditionBinary", "Check", 300, 240);
    auto branch = add("_LogicSwitch", "Branch", 820, 0);
    // The pins of the cases are addressed by index from 0, so the three entries reach up to
    // "cases:2". The wires below use the first and the last and leave the middle one open.
    branch->setProperty(
        QStringLiteral("cases"), QVariantList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    auto select = add("_LogicSwitchSelect", "Pick", 820, 200);
    select->setProperty(QStringLiteral("cases"), QVariantList{1, 2});
    select->setProperty(QStringLiteral("results"), QVariantList{QStringLiteral("low"), QStringLiteral("high")});
    auto sequence = add("_LogicSequence", "Steps", 1080, 0);
    sequence->setProperty(QStringLiteral("count"), 3);
    auto watcher = add("_LogicWatcher", "Watch", 1080, 200);
    watcher->setProperty(QStringLiteral("variables"), QVariantList{QStringLiteral("int"), QStringLiteral("_Bool")});
    auto fnVoid = add("TestFnVoid", "Reset", 0, 520);
    auto fnValue = add("TestFnValue", "Add", 260, 520);
    auto fnBuffered = add("TestFnBuffered", "Print", 520, 520);
    auto fnInline = add("TestFnInline", "Square", 780, 520);
    auto unknown
        = PanelDocuments::addNode(document, QStringLiteral("GoneType"), QStringLiteral("Lost node"), 1080, 740);
    // Tries a name too long for the title, with a wire going to the node as well.
    auto second = add("TestAllKinds", "Long named node that does not fit its title", 1080, 330);
    auto compact2 = add("TestCompact", "Counter 2", 0, 660);
    auto unary = add("_LogicOperatorUnary", "Negate", 260, 660);
    auto compact3 = add("TestCompact", "Counter 3", 520, 660);
    auto sink2 = add("TestAllKinds", "Sink 2", 780, 660);
    Q_UNUSED(unknown);

    wire(source, "result", sink, "count");
    wire(source, "Done", sink, "Start");
    wire(source, "store", sink, "counter");
    wire(compact, "out", sink, "ratio");
    wire(branch, "cases:0", sequence, "call");
    wire(branch, "cases:2", second, "Stop");
    wire(fnValue, "_return", fnInline, "x");
    wire(fnVoid, "_call", fnBuffered, "_call");
    // This wire and the next end on the same input, so the picture shows two lines meeting at one
    // pin.
    wire(compact2, "out", sink2, "count");
    wire(compact3, "out", sink2, "count");
    wire(source, "counter", select, "value");

    // Made when the document is complete, so nodes and wires are there from init on.
    LogicEditor editor(document);
    editor.init();
    editor.resize(1400, 900);
    editor.show();
    // The window has to be shown and laid out before centerOn, which reckons with the size of the
    // viewport.
    QApplication::processEvents();
    // One selected node, so that the pictures also show how a selection looks.
    editor.getNode(sink)->setSelected(true);

    bool ok = true;
    // At zoom 1 the window covers about 1400 by 900 of the scene, here roughly x from -80 to 1320
    // and y from -70 to 830.
    editor.centerOn(QPointF(620, 380));
    ok &= save(&editor, QDir(folder).filePath(QStringLiteral("logic-zoom1.png")));
    // At half size the window covers about 2800 by 1800, which leaves room around all the nodes.
    editor.setTransform(QTransform::fromScale(0.5, 0.5));
    editor.centerOn(QPointF(700, 400));
    ok &= save(&editor, QDir(folder).filePath(QStringLiteral("logic-zoom05.png")));
    // setTransform replaces the earlier scale and does not multiply it, so this is 0.3 and not 0.5
    // * 0.3 = 0.15.
    editor.setTransform(QTransform::fromScale(0.3, 0.3));
    editor.centerOn(QPointF(700, 400));
    // With &= the call is made even if an earlier picture failed; && with "ok" in front would skip
    // it.
    ok &= save(&editor, QDir(folder).filePath(QStringLiteral("logic-zoom03.png")));
    return ok ? 0 : 1;
}
