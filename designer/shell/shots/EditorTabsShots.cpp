// Pictures of the document tabs for review: a page open beside its graph,
// and a C file in the code editor. Run under a real X server:
//   xvfb-run -s "-screen 0 1400x900x24" build/bin/EditorTabsShots <folder>
#include <EditorTabs.h>
#include <MainWindow.h>
#include <ReviewShots.h>

#include <BaseObjectRecursive.h>
#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <LibraryRoot.h>
#include <ProblemLog.h>
#include <ScreenProjectBrowser.h>
#include <SettingsConverter.h>
#include <SimPortal.h>
#include <SimPortalHost.h>
#include <SimPortalSourceSink.h>
#include <SourceManager.h>
#include <SourceFile.h>
#include <WidgetDocument.h>

#include <QApplication>
#include <QColor>
#include <QRect>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sample text with a bit of each kind for the code editor: block, documentation and line comments,
// both include forms, a macro, a string, a character, numbers and tab indents.
const char* const kSource = "/* Board set-up for the demo page */\n"
                            "#include <stdint.h>\n"
                            "#include \"Main.h\"\n"
                            "\n"
                            "#define BACKLIGHT_LEVEL 96\n"
                            "\n"
                            "static const char *greeting = \"Hello\";\n"
                            "static char marker = 'x';\n"
                            "\n"
                            "/** Sets the backlight; returns the level set. */\n"
                            "int board_backlight(int level)\n"
                            "{\n"
                            "\tif (level > 128)\n"
                            "\t\tlevel = 128; // the panel's maximum\n"
                            "\treturn level + (int)sizeof(uint32_t) * 0;\n"
                            "}\n";

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("Loomwright"));

    MainWindow window;
    window.resize(1280, 800);
    window.move(0, 0);
    window.show();
    QElapsedTimer waited;
    waited.start();
    // The title ends in empty brackets until the runner has reported; after 20 seconds the run
    // goes on without it.
    while (window.windowTitle().endsWith(QLatin1String("()")) && waited.elapsed() < 20000)
        ReviewShots::settle();

    // A small project written by the models themselves.
    QTemporaryDir dir;
    MetaLibrary* library = window.metaLibrary();
    // The objects are made by type name through the window's own library, so they are of the same
    // types the designer works with. The casts give null if a name is unknown.
    auto project = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    project->setFileName(dir.filePath(QStringLiteral("Demo.kro")));
    project->setObject(library->createObject(QStringLiteral("_ProjectRoot")));
    auto root = project->getObject().dynamicCast<ProjectFolder>();
    auto page = library->createObject(QStringLiteral("_WidgetDocument")).dynamicCast<WidgetDocument>();
    page->validate();
    page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    auto pageLink = library->createObject(QStringLiteral("_ProjectFileLink")).dynamicCast<ProjectFileLink>();
    // The root is passed along with the absolute path, as the link belongs to that project; the
    // top link above has no parent to name.
    pageLink->setFileName(root, dir.filePath(QStringLiteral("Main.page")));
    root->add(pageLink);
    pageLink->setObject(page);
    // Saved and closed here, so that the open() further down starts from a closed link, as it does
    // for a user.
    pageLink->save();
    pageLink->close();
    QFile source(dir.filePath(QStringLiteral("board.c")));
    source.open(QIODevice::WriteOnly);
    // Writes up to the terminating zero, so the text must not contain one. The file is closed
    // before the project refers to it.
    source.write(kSource);
    source.close();
    auto resource = library->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
    resource->setFileName(root, source.fileName());
    root->add(resource);
    resource->open();
    resource->setObject(library->createObject(SourceFile::kTypeName));
    resource->close();
    // The widget libraries, as a project gets them.
    for (const char* name : {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"}) {
        // Each library sits in a folder of its own name: the first path is the placeholder
        // followed by /VX_Ixa_Hal/VX_Ixa_Hal.kro. The placeholder keeps the real location out of
        // the link.
        auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
        link->setFileName(root,
            LibraryRoot::placeholder() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/') + QLatin1String(name)
                + QStringLiteral(".kro"));
        link->setProperty(QStringLiteral("type"), QStringLiteral("_ProjectRoot"));
        root->add(link);
        link->open();
    }
    project->save();

    // The sources of the project and its libraries reach the runner, as the
    // designer's source manager hands them over.
    auto* portalHost = qobject_cast<SimPortalHost*>(window.simulationHost());
    // The sink, the converters and then the manager: the manager is given the addresses of the
    // first two, so it has to be declared last and is destroyed first. Without a portal host the
    // sink gets a null portal.
    SimPortalSourceSink sink(portalHost ? portalHost->portal() : nullptr);
    SettingsConverter converters;
    SourceManager sources(library, window.problemLog(), &sink, &converters);
    sources.setProject(project);
    // About a second of events after the hand-over, before the browser and the tabs are given the
    // project.
    ReviewShots::settle(40);
    if (auto* browser = window.findChild<ScreenProjectBrowser*>()) {
        browser->setRoot(root);
        browser->expandAll();
    }
    window.documentTabs()->setProject(project);
    auto* tabs = window.findChild<QTabWidget*>();
    // Opened only after the tabs know the project.
    pageLink->open();
    // A fixed layout with a panel and a button, once the widget types are
    // known.
    if (auto container
        = pageLink->getObject()->findChildByType(QStringLiteral("_WidgetContainer")).dynamicCast<ContainerObject>()) {
        // Makes one widget, names it and adds it to the parent. An unknown type is printed and
        // gives null, so callers test the result before using it. A null rectangle leaves position
        // and size unset, as for the layout called Body.
        auto add = [library](const QSharedPointer<ContainerObject>& parent, const char* type, const char* name,
                       const QRect& rect) {
            QSharedPointer<BaseObject> widget = library->createObjectEx(QLatin1String(type), QStringLiteral("_Widget"));
            if (!widget) {
                std::printf("no type %s\n", type);
                return widget;
            }
            widget->setName(QLatin1String(name));
            widget->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
            if (!rect.isNull()) {
                widget->setProperty(QStringLiteral("_widgetX"), rect.x());
                widget->setProperty(QStringLiteral("_widgetY"), rect.y());
                widget->setProperty(QStringLiteral("_widgetWidth"), rect.width());
                widget->setProperty(QStringLiteral("_widgetHeight"), rect.height());
            }
            // Added last, so the parent receives the widget with its name and geometry already
            // set.
            parent->add(widget);
            return widget;
        };
        // If the layout type is missing, the cast of the null result is null too and both children
        // are skipped.
        if (auto body = add(container, "Vx_Kro_Layout_Fixed", "Body", QRect()).dynamicCast<ContainerObject>()) {
            // The panel spans y 24 to 144, so the button at 168 starts 24 pixels below it. A
            // colour made from a plain QRgb is opaque, whatever its top byte says.
            if (auto box = add(body, "Vx_Kro_Rectangle", "Panel", QRect(24, 24, 432, 120)))
                box->setProperty(QStringLiteral("Color"), QColor(QRgb(0x30A060)));
            add(body, "Vx_Kro_Button", "Start", QRect(24, 168, 160, 56));
        }
    }
    // The runner needs a moment for its first frame of the page.
    QElapsedTimer framed;
    framed.start();
    // A fixed wait, as nothing here checks whether the frame has arrived.
    while (framed.elapsed() < 8000)
        ReviewShots::settle();
    ReviewShots::shoot(folder, QStringLiteral("editors-page-tab.png"));
    // Opened only now, after the page has been photographed in its own tab.
    resource->open();
    ReviewShots::settle(40);
    ReviewShots::shoot(folder, QStringLiteral("editors-c-tab.png"));
    std::printf("tabs: %d\n", tabs ? tabs->count() : -1);
    // The tabs let go of the project while the source manager and the other locals behind it still
    // exist.
    window.documentTabs()->clearProject();
    return 0;
}
