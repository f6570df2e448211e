// Pictures of the inspector for review (not a test): the panel following a
// live page of the real runner, beside the page's frame, then paused on a
// recorded frame, then in its dock of the designer's window. Run under a
// real X server:
//   xvfb-run -s "-screen 0 1400x900x24" build/tests/InspectorShots <folder>
#include "Inspector.h"
#include "LivePreview.h"

#include <MainWindow.h>
#include <ReviewShots.h>
#include <SimulationHost.h>

#include <QApplication>
#include <QDockWidget>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ReviewShots::folder(argc, argv);

    LivePreview live(480, 272, 0x2080C0, true);
    const QString failure = live.start();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "live preview: %s\n", qPrintable(failure));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Inspector"));
    auto* layout = new QHBoxLayout(&window);
    auto* frame = new QLabel(&window);
    frame->setFixedSize(480, 272);
    auto* inspector = new Inspector(&window);
    layout->addWidget(frame, 0, Qt::AlignTop);
    layout->addWidget(inspector, 1);
    QObject::connect(live.portal.get(), &SimPortal::displayList, inspector, &Inspector::updateDisplayList);
    QObject::connect(live.portal.get(), &SimPortal::graphics, frame,
        [frame](const QPixmap& pixmap, bool, bool) { frame->setPixmap(pixmap); });
    window.resize(1200, 560);
    window.show();

    if (!waitUntil([&] { return live.centreColor() == 0x2080C0 && !live.recorder->displayLists.isEmpty(); }, 120000)) {
        std::fprintf(stderr, "no live frames\n");
        for (const auto& log : live.recorder->logs)
            std::fprintf(stderr, "%s: %s\n", qPrintable(log.group), qPrintable(log.message));
        return 1;
    }
    ReviewShots::settle();
    window.grab().save(QDir(folder).filePath(QStringLiteral("h36-inspector-live.png")));

    // Record a few frames with an edit in between, then pause on the first.
    inspector->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    live.setColor(0xC04020);
    live.waitForColor(0xC04020);
    ReviewShots::settle();
    inspector->findChild<QPushButton*>(QStringLiteral("pauseButton"))->click();
    inspector->findChild<QSlider*>(QStringLiteral("frameSlider"))->setValue(0);
    auto* tree = inspector->findChild<QTreeWidget*>(QStringLiteral("inspectorTree"));
    tree->scrollToItem(tree->topLevelItem(0));
    ReviewShots::settle();
    window.grab().save(QDir(folder).filePath(QStringLiteral("h36-inspector-paused.png")));

    // The dock in the designer's window, in the designer's style, fed the
    // same live lists.
    window.hide();
    ReviewShots::useDesignerLook(QStringLiteral("Loomwright"), QStringLiteral(LOOMWRIGHT_PROGRAM_DIR));
    auto* host = new SimulationHost;
    MainWindow designer(host);
    designer.resize(1280, 800);
    designer.move(0, 0);
    designer.show();
    designer.findChild<QDockWidget*>(QStringLiteral("InspectorDock"))->raise();
    QObject::connect(live.portal.get(), &SimPortal::displayList, host,
        [host](quint16 mode, const quint32* words) { emit host->displayList(mode, words); });
    const int lists = live.recorder->displayLists.size();
    live.setColor(0x40A060);
    live.waitForColor(0x40A060);
    waitUntil([&] { return live.recorder->displayLists.size() > lists; }, 30000);
    ReviewShots::settle();
    designer.grab().save(QDir(folder).filePath(QStringLiteral("h36-inspector-dock.png")));

    live.portal->setRunState(SimPortal::Stopped);
    ReviewShots::settle();
    return 0;
}
