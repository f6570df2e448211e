// The screen canvas over frames from the real runner: a page of library
// widgets (a rectangle and a slider in a fixed layout) is generated, compiled
// and run, the canvas follows the runner's frames through the ordinary sync
// exchange, and the rectangle is selected, so its frame and handles show over
// what the chip drew:
//   screen-live.png
// Usage: ScreenEditorLiveShots <folder>
#include "HeadlessRules.h"
#include "LivePreview.h"
#include "PanelDocuments.h"
#include "WidgetLayoutDesigner.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicEditor.h>
#include <WidgetDocument.h>

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    QTextStream out(stdout);

    LivePreview live(320, 200, 0x2080C0);
    PanelDocuments documents(live.library.get());
    documents.link(live.page, QStringLiteral("Page.kro"));
    const QString problem = live.start();
    if (!problem.isEmpty()) {
        out << problem << '\n';
        return 1;
    }
    auto page = live.page.dynamicCast<WidgetDocument>();
    LogicEditor editor(page);
    WidgetLayoutDesigner designer(page, &editor, live.portal.get());
    designer.resize(420, 300);
    HeadlessRules::showActive(&designer);
    int redrawn = 0;
    QObject::connect(&designer, &WidgetLayoutDesigner::redrawn, [&] { ++redrawn; });
    if (!live.waitForColor(0x2080C0) || !waitUntil([&] { return redrawn >= 3; }, 60000)) {
        out << "no frame in step from the runner (" << redrawn << " drawn)\n";
        return 1;
    }
    designer.syncSelectedItems({live.box});
    waitUntil([&] { return redrawn >= 6; }, 10000);
    out << "rectangle rendered at "
        << QString::number(live.box->getProperty(QStringLiteral("_widgetGlobalRect")).toRect().x()) << ","
        << QString::number(live.box->getProperty(QStringLiteral("_widgetGlobalRect")).toRect().y()) << '\n';
    QApplication::processEvents();
    const QString path = folder + QStringLiteral("/screen-live.png");
    const bool ok = designer.grab().save(path);
    out << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok ? 0 : 1;
}
