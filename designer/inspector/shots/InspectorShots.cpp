// Pictures of the inspector for review (not a test): the panel following a
// live page of the real runner, beside the page's frame, then paused on a
// recorded frame. Run under a real X server:
//   xvfb-run -s "-screen 0 1400x900x24" build/tests/InspectorShots <folder>
#include "Inspector.h"
#include "LivePreview.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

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

    if (!waitUntil([&] { return live.centreColor() == 0x2080C0 && live.recorder->displayLists.size() > 2; }, 120000)) {
        std::fprintf(stderr, "no live frames\n");
        return 1;
    }
    settle();
    window.grab().save(QDir(folder).filePath(QStringLiteral("h36-inspector-live.png")));

    // Record a few frames with an edit in between, then pause on the first.
    inspector->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    live.setColor(0xC04020);
    live.waitForColor(0xC04020);
    settle();
    inspector->findChild<QPushButton*>(QStringLiteral("pauseButton"))->click();
    inspector->findChild<QSlider*>(QStringLiteral("frameSlider"))->setValue(0);
    auto* tree = inspector->findChild<QTreeWidget*>(QStringLiteral("inspectorTree"));
    tree->scrollToItem(tree->topLevelItem(0));
    settle();
    window.grab().save(QDir(folder).filePath(QStringLiteral("h36-inspector-paused.png")));
    live.portal->setRunState(SimPortal::Stopped);
    settle();
    return 0;
}
