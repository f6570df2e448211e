// Renders the browsers as a user sees them, for a look by eye, in the
// designer's own look (its style and dark palette):
//   projectbrowser.png  the project browser on a small project, one opened
//                       screen, an empty folder, with the context menu of a
//                       file open
//   librarybrowser.png  the library browser with the framework and the
//                       widget library loaded, as the designer loads them
// Usage: BrowserShots <folder>
#include "HeadlessRules.h"
#include "LibraryBrowser.h"
#include "LibraryFilters.h"
#include "PanelCatalogue.h"
#include "PanelDocuments.h"
#include "ProjectBrowser.h"
#include "ReviewShots.h"

#include "ActorDocument.h"
#include "ApplicationDocument.h"
#include "LogicDocument.h"
#include "MetaParser.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "WidgetDocument.h"

#include "MetaLibrary.h"
#include "MetaObject.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTextStream>

namespace {

// Reports the outcome on standard output and hands it back, so that it can reach the exit code.
bool save(const QImage& image, const QString& path)
{
    const bool ok = image.save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

// Builds a small project, shows it in a ProjectBrowser and paints the tree and its context menu
// into one picture, since the menu is a window of its own and a grab of the browser does not
// contain it.
bool projectBrowser(const QString& folder)
{
    PanelCatalogue catalogue;
    PanelDocuments documents(catalogue.library());
    QSharedPointer<WidgetDocument> home = documents.page(QStringLiteral("Screens/Home.page"));
    QSharedPointer<ContainerObject> container = home->getWidgetContainer();
    QSharedPointer<BaseObject> panel
        = PanelDocuments::addWidget(container, QStringLiteral("TestLayout"), QStringLiteral("Header"), 0, 0, 480, 40);
    PanelDocuments::addWidget(
        panel.dynamicCast<ContainerObject>(), QStringLiteral("TestWidget"), QStringLiteral("Title"), 8, 8, 200, 24);
    PanelDocuments::addWidget(container, QStringLiteral("TestWidget"), QStringLiteral("Start button"), 20, 60, 120, 40);
    documents.page(QStringLiteral("Screens/Settings.page"));
    documents.widget(QStringLiteral("Widgets/Gauge.widget"));
    documents.logic(QStringLiteral("Logic/Timers.logic"));
    documents.application(QStringLiteral("Application.kro"));
    documents.projectRoot()->subFolder(QStringLiteral("Sounds"));
    documents.saveAll();
    // Closes the links of all documents made above except Home.page, so that only that one still
    // shows its objects in the tree.
    for (const QString& name : {QStringLiteral("Screens/Settings.page"), QStringLiteral("Widgets/Gauge.widget"),
             QStringLiteral("Logic/Timers.logic"), QStringLiteral("Application.kro")}) {
        documents.projectRoot()->recurse(
            [&](QSharedPointer<BaseObject> object) {
                auto link = object.dynamicCast<ProjectFileLink>();
                if (link && link->getFileName() == documents.path(name))
                    link->close();
                return true;
            },
            false);
    }

    ProjectBrowser browser(catalogue.library(), nullptr);
    // Stands in for the entries an owner would add; it must be set before buildMenu runs, which
    // calls it.
    browser.menuHook = [](QMenu* menu, const QList<QSharedPointer<BaseObject>>&) {
        menu->addAction(QStringLiteral("Generate Code"));
        menu->addSeparator();
    };
    // Needed before the menu as well: buildMenu adds nothing while there is no root.
    browser.setRoot(documents.projectLink());
    browser.resize(320, 420);
    browser.expandAll();
    HeadlessRules::showActive(&browser);

    // The row of the opened page. It has to exist, as it is selected and measured below, and the
    // selection decides which menu entries are built.
    QTreeWidgetItem* item = browser.itemOf(home->getRootProxy().data());
    browser.setCurrentItem(item);
    item->setSelected(true);
    QApplication::processEvents();

    QMenu menu(&browser);
    browser.buildMenu(&menu, browser.selectedObjects());
    const QPoint at = browser.visualItemRect(item).center() + QPoint(10, 4);
    // popup() returns at once, where exec() would block until someone closed the menu. Processing
    // events afterwards lets it appear before it is grabbed.
    menu.popup(browser.viewport()->mapToGlobal(at));
    QApplication::processEvents();

    const QImage tree = browser.grab().toImage();
    const QImage popup = menu.grab().toImage();
    // The menu's position is in screen coordinates, the picture's origin is the browser's corner.
    const QPoint offset = browser.mapFromGlobal(menu.pos());
    // Large enough for both parts: a tree 320 wide with a menu 200 wide at x = 170 gives 370,
    // while a menu ending at y = 350 leaves the tree's height of 420.
    QImage shot(qMax(tree.width(), offset.x() + popup.width()), qMax(tree.height(), offset.y() + popup.height()),
        QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the tree and menu together need not cover the whole
    // rectangle.
    shot.fill(QColor(200, 200, 200));
    QPainter painter(&shot);
    painter.drawImage(0, 0, tree);
    painter.drawImage(offset, popup);
    // The painter has to let go of the image before it is saved.
    painter.end();
    menu.close();
    return save(shot, QDir(folder).filePath(QStringLiteral("projectbrowser.png")));
}

// Fills a library from the built-in documents and the parsed headers, then shows it filtered as
// for a screen named Home. Returns false without a picture when the widget types are missing.
bool libraryBrowser(const QString& folder, const QString& libraries)
{
    MetaLibrary library;
    // The browser first, as in the designer: it shows what is registered
    // after it.
    LibraryBrowser browser(&library, nullptr);
    LogicDocument::registerMetaObjects(&library);
    ActorDocument::registerMetaObjects(&library);
    WidgetDocument::registerMetaObjects(&library);
    ApplicationDocument::registerMetaObjects(&library);
    MetaParser parser(&library);
    // The framework first, then the widget library built on it.
    for (const QString& name : {QStringLiteral("VX_Kro_Framework"), QStringLiteral("VX_Kro_Widgets")}) {
        const QDir dir(QDir(libraries).filePath(name));
        // Sorted by name, so the headers are parsed in the same order on each run.
        for (const QString& header : dir.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
            parser.parseFile(dir.filePath(header));
    }
    // A missing folder yields an empty header list and no error, so one known type is looked up to
    // notice it.
    if (!library.get(QStringLiteral("Vx_Kro_Button"))) {
        QTextStream(stderr) << "the widget library's types were not read from " << libraries << '\n';
        return false;
    }

    // What the designer's Library dock lists for a screen's tab.
    const auto forScreen
        = libraryFilterFor(library.createObject(QStringLiteral("_WidgetDocument")), QStringLiteral("Home"), {});
    // A type is listed when it has a group, that group is not the hidden one, and the screen's
    // filter lets it through.
    auto shown = [&forScreen](const QString& name, const MetaObject* meta) {
        return meta && !meta->group.isEmpty() && meta->group != QLatin1String("_GroupHidden") && forScreen(name, meta);
    };
    // A group is listed only if at least one of its types passes the filter above, which keeps
    // empty headings out of the tree. Both lambdas refer to locals, so they are valid only while
    // this function runs.
    auto used = [&library, &shown](const QString& name, const MetaObject*) {
        QStringList members;
        library.listNames(members, [&](const QString& member, QSharedPointer<const MetaObject> meta) {
            return meta->group == name && shown(member, meta.data());
        });
        return !members.isEmpty();
    };
    browser.setFilter(shown);
    browser.setGroupFilter(used);
    browser.expandAll();
    browser.resize(300, 780);
    HeadlessRules::showActive(&browser);
    QApplication::processEvents();
    return save(browser.grab().toImage(), QDir(folder).filePath(QStringLiteral("librarybrowser.png")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HeadlessRules::apply();
    ReviewShots::useDesignerLook(QStringLiteral("LoomwrightPanelShots"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = projectBrowser(folder);
    // The call stands before "&& ok" so that the second picture is made even when the first
    // failed; the exit code is 0 only if both were written.
    ok = libraryBrowser(folder, QStringLiteral(LOOMWRIGHT_LIBRARIES_DIR)) && ok;
    return ok ? 0 : 1;
}
