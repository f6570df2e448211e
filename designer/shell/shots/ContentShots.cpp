// Pictures for review (not a test) of what a user makes first: a new
// project's page with one widget of every kind of the libraries dropped on
// it as the runner draws it, and a bitmap added with File > Add shown in the
// property browser. Run under a real X server:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bin/ContentShots <folder>
#include <DlgNewProject.h>
#include <EditorTabs.h>
#include <MainWindow.h>
#include <ReviewShots.h>

#include <ContainerObject.h>
#include <MetaLibrary.h>
#include <MetaWidgetObject.h>
#include <ProjectFile.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <PromptResponder.h>
#include <PropertyBrowser.h>
#include <QtBrowserItem.h>
#include <QtVariantProperty.h>
#include <ScreenProjectBrowser.h>
#include <ViewEvents.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills the New Project dialog with a location and picks the given file in
// the file dialogs, as the user would.
class Answers : public PromptResponder
{
public:
    Answers(QString location, QString file)
        : m_Location(std::move(location))
        , m_File(std::move(file))
    { }

    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer answer;
        // The cast gives null for a missing dialog and for other dialog types, so only the New
        // Project dialog is filled in. Clicking its own OK button runs the same code as a user's
        // click.
        if (auto* dialog = qobject_cast<DlgNewProject*>(request.dialog)) {
            dialog->locationField()->setText(m_Location);
            dialog->okButton()->click();
        } else if (request.kind == PromptRequest::OpenFileNames) {
            answer.paths = QStringList{m_File};
            answer.accepted = true;
        }
        // Questions (keep unsaved changes?) are answered with no.
        answer.button = request.kind == PromptRequest::Message && (request.buttons & QMessageBox::No) ? QMessageBox::No
                                                                                                      : QMessageBox::Ok;
        return answer;
    }

private:
    QString m_Location;
    QString m_File;
};

// Looks only at the direct entries of the named top-level menu, not in submenus, and compares the
// texts exactly. The result is null when nothing matches; main() triggers it unchecked, so a
// renamed menu entry has to be renamed here too.
QAction* menuAction(MainWindow& window, const QString& menu, const QString& text)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// Polls about every 100 ms (four rounds of 25 ms) while events keep running. It does not report
// whether the condition was met or the time ran out, so the caller goes on in both cases.
void waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        ReviewShots::settle(4);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString folder = ReviewShots::folder(argc, argv);
    ReviewShots::useDesignerLook(QStringLiteral("Loomwright"));

    // Declared before the window, so the folder with the project and the bitmap is removed only
    // after the window is gone.
    QTemporaryDir dir;
    QImage logo(96, 64, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        // A gradient that stays within the byte range: the last pixel, x 95 and y 63, gets red 40
        // + 190 = 230 and green 90 + 126 = 216.
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixel(x, y, qRgba(40 + x * 2, 90 + y * 2, 200, 255));
    }
    logo.save(dir.filePath(QStringLiteral("logo.png")));
    Answers answers(dir.filePath(QStringLiteral("Shop")), dir.filePath(QStringLiteral("logo.png")));
    // Has to be in place before New Project is triggered, because the dialog is answered from
    // inside that call.
    Prompt::setResponder(&answers);

    MainWindow window;
    window.resize(1400, 880);
    window.move(0, 0);
    window.show();
    ReviewShots::settle(40);
    menuAction(window, QStringLiteral("File"), QStringLiteral("New Project"))->trigger();
    // Null when no project was made, and also when its object is of another type; both end the run
    // with exit code 1.
    auto root = window.project() ? window.project()->getObject().dynamicCast<ProjectFolder>()
                                 : QSharedPointer<ProjectFolder>();
    if (!root) {
        std::printf("no project\n");
        return 1;
    }
    auto page = root->findChild(QStringLiteral("FirstPage.page")).dynamicCast<ProjectFileLink>();
    page->open();
    // The editor is looked up by the page's object, so the page has to be opened first.
    QWidget* tab = window.documentTabs()->editorPage(page->getObject());
    auto* tabs = window.findChild<QTabWidget*>();
    tabs->setCurrentWidget(tab);
    auto* canvas = tab->findChild<WidgetLayoutDesigner*>();
    // Waits up to a minute for the first picture of the page; after that the widgets are dropped
    // even if none has come.
    waitFor([canvas] { return !canvas->currentPixmap().isNull(); }, 60000);

    // One widget of every kind, dropped where it fits the 480 x 272 screen
    // beside the page's own label; kinds without a place go to the middle.
    const QHash<QString, QPointF> places
        = {{QStringLiteral("Vx_Kro_Button"), {128, 4}}, {QStringLiteral("Vx_Kro_Label"), {252, 4}},
            {QStringLiteral("Vx_Kro_Toggle"), {376, 8}}, {QStringLiteral("Vx_Kro_Clock"), {4, 50}},
            {QStringLiteral("Vx_Kro_Gauge"), {128, 50}}, {QStringLiteral("Vx_Kro_Dial"), {252, 50}},
            {QStringLiteral("Vx_Kro_Image"), {356, 50}}, {QStringLiteral("Vx_Kro_ScrollBar"), {460, 50}},
            {QStringLiteral("Vx_Kro_Keys"), {4, 176}}, {QStringLiteral("Vx_Kro_Rectangle"), {252, 156}},
            {QStringLiteral("Vx_Kro_Spinner"), {356, 156}}, {QStringLiteral("Vx_Kro_Number"), {208, 222}},
            {QStringLiteral("Vx_Kro_Progress"), {4, 222}}, {QStringLiteral("Vx_Kro_Slider"), {4, 246}}};
    QStringList kinds;
    // Keeps widget types by name prefix and drops the layouts: Vx_Kro_Label stays,
    // Vx_Kro_Layout_Fixed does not. The cast leaves out types with the prefix that are not
    // widgets.
    window.metaLibrary()->listNames(kinds, [](const QString& name, QSharedPointer<const MetaObject> meta) {
        return name.startsWith(QLatin1String("Vx_Kro_")) && !name.startsWith(QLatin1String("Vx_Kro_Layout"))
            && meta.dynamicCast<const MetaWidgetObject>();
    });
    // A fixed order makes the drops, and so the stacking of kinds that share the middle position,
    // the same from run to run.
    kinds.sort();
    for (const QString& kind : qAsConst(kinds)) {
        QMimeData data;
        // The drop carries nothing but the type name, under the designer's own format for new
        // objects.
        data.setData(WidgetLayoutDesigner::newObjectFormat(), kind.toLatin1());
        // Another tab may have come to the front while events ran, so the page is brought back
        // before the drop.
        tabs->setCurrentWidget(tab);
        // The table holds scene positions while a drop event needs view coordinates, hence the
        // mapping. A kind missing from the table lands at 200, 120.
        ViewEvents::dropMime(canvas, canvas->mapFromScene(places.value(kind, QPointF(200, 120))), data);
        ReviewShots::settle(4);
    }
    // The new project opens its application too: the page's tab to the front.
    QElapsedTimer drawn;
    drawn.start();
    // Repeats the switch because the other tab may open at any moment of the wait. One settle()
    // sleeps for 500 ms, so six seconds give at most about twelve passes.
    while (drawn.elapsed() < 6000) {
        tabs->setCurrentWidget(tab);
        ReviewShots::settle();
    }
    ReviewShots::shoot(folder, QStringLiteral("content-page-every-widget.png"));
    // Pictures are cut from the screen, so the area must be in global coordinates. The viewport
    // leaves out the frame and scroll bars of the canvas.
    QWidget* viewport = canvas->viewport();
    ReviewShots::shoot(folder, QStringLiteral("content-page-canvas.png"),
        QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));

    // The bitmap, added and selected.
    menuAction(window, QStringLiteral("File"), QStringLiteral("Add"))->trigger();
    ReviewShots::settle(40);
    auto bitmaps = root->findChild(QStringLiteral("Bitmaps")).dynamicCast<ProjectFolder>();
    auto bitmap = bitmaps ? bitmaps->findChild(QStringLiteral("logo.png")) : QSharedPointer<BaseObject>();
    if (auto* browser = window.findChild<ScreenProjectBrowser*>()) {
        // Leaves the bitmap as the only selected item, so that the properties shown are not those
        // of a mixed selection.
        browser->clearSelection();
        if (QTreeWidgetItem* item = bitmap ? browser->itemOf(bitmap.data()) : nullptr) {
            browser->scrollToItem(item);
            item->setSelected(true);
        }
    }
    ReviewShots::settle(40);
    ReviewShots::shoot(folder, QStringLiteral("content-bitmap-properties.png"));
    // Its format, chosen in the row's editor.
    if (auto* properties = window.findChild<PropertyBrowser*>()) {
        QtVariantProperty* format = properties->propertyRow(QStringLiteral("Format"), true);
        // A property can appear in several rows of the browser; the first one is used. The list
        // stays empty when there is no Format row, and then the picture is taken without an open
        // editor.
        const QList<QtBrowserItem*> items = format ? properties->items(format) : QList<QtBrowserItem*>();
        if (!items.isEmpty()) {
            properties->setCurrentItem(items.first());
            properties->editItem(items.first());
            // The combo box is looked up only after the events of editItem() have run.
            ReviewShots::settle(10);
            if (auto* choice = properties->findChild<QComboBox*>())
                choice->showPopup();
        }
        ReviewShots::settle(20);
        // The area starts 8 pixels left of the browser and 32 above it and is 16 wider, which
        // leaves 8 on both sides. Its height is fixed at 480 to leave room for the open list.
        const QPoint corner = properties->mapToGlobal(QPoint(0, 0));
        ReviewShots::shoot(folder, QStringLiteral("content-bitmap-format-choice.png"),
            QRect(corner - QPoint(8, 32), QSize(properties->width() + 16, 480)));
    }
    std::printf("kinds %d, bitmap %s\n", int(kinds.size()), bitmap ? "added" : "missing");
    std::fflush(stdout);
    // Prompt holds the address of a local object, so it is cleared before main() returns.
    Prompt::setResponder(nullptr);
    window.closeProject();
    return 0;
}
