/*
 * Translates the current tab's document into calls on the simulation host, and mirrors its state
 * in the toolbar, the output selector and the browsers. A tab change enters through showTab, which
 * stores the file, runs updatePreview and then filters the library; updatePreview finds the
 * document through that file, so the file has to be set first. The file and the last previewed
 * document are held weakly and the widgets through QPointer, so each use tests for null. Requests
 * to the simulation go through host(), which answers with a do-nothing host when none is attached.
 */
#include "LivePreview.h"

#include "LibraryFilters.h"
#include "PreviewHost.h"

#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <ConverterEntry.h>
#include <LibraryBrowser.h>
#include <ListMap.h>
#include <LogicEditor.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <ProjectFile.h>
#include <PropertyBrowser.h>
#include <WidgetDocument.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

// Set to 1 while a widget document is laid out with simulation off, and to 0 when an application
// or a simulated widget is set up. The paths that only stop the run leave its last value.
const QString LivePreview::kDesignerModeGlobal = QStringLiteral("Vx_Kro_DesignerMode");

namespace {

// Property name that both marks a type as able to simulate and holds the flag on the document.
const QString kSimulation = QStringLiteral("simulation");

// Stands in while no simulation is attached: the preview still decides what
// the controls show.
class IdlePreviewHost : public PreviewHost
{
public:
    void setRunState(RunState) override { }
    void setPreviewContainer(QSharedPointer<ContainerObject>) override { }
    void addPreviewInstance(QSharedPointer<BaseObject>) override { }
    void setGlobalInt(const QString&, int) override { }
    void suppressSyncInt() override { }
    void resumeSyncInt() override { }
};

// Asks the type, not the value: a document whose flag is false still counts. A null object or a
// missing type gives false, so callers may pass currentDocument() unchecked.
bool declaresSimulation(const QSharedPointer<BaseObject>& object)
{
    if (!object)
        return false;
    const QSharedPointer<const MetaObject> type = object->getSafeType();
    return type && type->properties.contains(kSimulation);
}

} // namespace

LivePreview::LivePreview(const MetaLibrary* library, PreviewHost* host, QObject* parent)
    : QObject(parent)
    , m_Library(library)
    , m_Host(host)
{ }

LivePreview::~LivePreview() = default;

// Only stores the pointers; the controls change at the next updatePreview, clear or
// updateSimulationButton.
void LivePreview::setEmulatorControls(QToolBar* toolBar, QAction* simulationAction, QWidget* paletteSource)
{
    m_EmulatorToolBar = toolBar;
    m_SimulationAction = simulationAction;
    m_PaletteSource = paletteSource;
}

void LivePreview::setOutputSelector(QComboBox* selector)
{
    m_OutputSelector = selector;
}
void LivePreview::setPropertyBrowser(PropertyBrowser* browser)
{
    m_PropertyBrowser = browser;
}
void LivePreview::setLibraryBrowser(LibraryBrowser* browser)
{
    m_LibraryBrowser = browser;
}
void LivePreview::setPreviewParent(QWidget* parent)
{
    m_PreviewParent = parent;
}
QScrollArea* LivePreview::bitmapPreview() const
{
    return m_BitmapArea;
}

void LivePreview::setCurrentFile(const QSharedPointer<ProjectFile>& file)
{
    m_CurrentFile = file;
}

// Null when no file is set, when the file has been destroyed, or when the file holds no object.
QSharedPointer<BaseObject> LivePreview::currentDocument() const
{
    const QSharedPointer<ProjectFile> file = m_CurrentFile.toStrongRef();
    return file ? file->getObject() : QSharedPointer<BaseObject>();
}

PreviewHost& LivePreview::host() const
{
    // One idle host serves every LivePreview, which works because it keeps no state.
    static IdlePreviewHost idle;
    return m_Host ? *m_Host : idle;
}

void LivePreview::setOutputView(int index)
{
    if (m_OutputSelector)
        m_OutputSelector->setCurrentIndex(index);
}

void LivePreview::setEmulatorEnabled(bool enabled)
{
    if (m_EmulatorToolBar)
        m_EmulatorToolBar->setEnabled(enabled);
}

void LivePreview::updatePreview()
{
    const QSharedPointer<BaseObject> document = currentDocument();
    // Types without the flag stop the run and return before m_PreviewDocument is touched, so the
    // last previewed document stays remembered.
    if (!declaresSimulation(document)) {
        host().setRunState(PreviewHost::Stopped);
        setEmulatorEnabled(false);
        return;
    }
    setEmulatorEnabled(true);
    const bool sim = document->getProperty(kSimulation).toBool();
    // The button is recoloured only when the checked state really changes, for example when moving
    // from a simulated page to one with the flag off.
    if (m_SimulationAction && m_SimulationAction->isChecked() != sim) {
        m_SimulationAction->setChecked(sim);
        updateSimulationButton();
    }
    // Read before the next line overwrites it; the application branch compares the two to detect a
    // change of document.
    const QSharedPointer<BaseObject> previous = m_PreviewDocument.toStrongRef();
    m_PreviewDocument = document;
    PreviewHost& host = this->host();
    // The application and widget branches each pair this with resumeSyncInt before returning, so
    // the container, run state and global change within one suppressed stretch.
    host.suppressSyncInt();

    if (document.dynamicCast<ApplicationDocument>()) {
        // A repeated update of the same application leaves the container alone; coming from
        // another document, the old page is taken out.
        if (previous != document)
            host.setPreviewContainer(QSharedPointer<ContainerObject>());
        // The output view is brought forward only for a running application; with simulation off
        // the user's choice stays.
        if (sim)
            setOutputView(0);
        host.setRunState(sim ? PreviewHost::Running : PreviewHost::Stopped);
        host.setGlobalInt(kDesignerModeGlobal, 0);
        host.resumeSyncInt();
        return;
    }
    if (document.dynamicCast<WidgetDocument>()) {
        if (!sim) {
            // If the child is not a ContainerObject the cast gives null, which removes the
            // container instead of showing a wrong one.
            host.setPreviewContainer(
                document->findChildByType(QStringLiteral("_WidgetContainer")).dynamicCast<ContainerObject>());
            setOutputView(0);
            host.setRunState(PreviewHost::Previewing);
            host.setGlobalInt(kDesignerModeGlobal, 1);
        } else {
            // The page's own generated type, run as the application would.
            const QSharedPointer<ProjectFile> file = m_CurrentFile.toStrongRef();
            QSharedPointer<BaseObject> instance;
            if (file && m_Library)
                instance = m_Library->createObjectEx(file->getBaseName(), QStringLiteral("_Widget"));
            // The layout container goes before the instance is added, so the two are not shown
            // together. If no instance could be created, the preview simply has neither.
            host.setPreviewContainer(QSharedPointer<ContainerObject>());
            if (instance)
                host.addPreviewInstance(instance);
            setOutputView(0);
            host.setRunState(PreviewHost::Previewing);
            host.setGlobalInt(kDesignerModeGlobal, 0);
        }
        host.resumeSyncInt();
        return;
    }
    // Plain logic and actor documents run nothing; the sync exchange stays
    // suppressed until a screen document is set up again.
    host.setRunState(PreviewHost::Stopped);
    setEmulatorEnabled(false);
}

// Changes the document only; neither the host nor the button is updated here. Documents without
// the flag are left as they are, so no stray property is added to them.
void LivePreview::setSimulationMode(bool checked)
{
    const QSharedPointer<BaseObject> document = currentDocument();
    if (declaresSimulation(document))
        document->setProperty(kSimulation, checked);
}

void LivePreview::updateSimulationButton()
{
    if (!m_EmulatorToolBar || !m_SimulationAction)
        return;
    // Starts from a fresh copy of the source palette each time, so unchecking restores the normal
    // colour without remembering it.
    QPalette palette = m_PaletteSource ? m_PaletteSource->palette() : m_EmulatorToolBar->palette();
    if (m_SimulationAction->isChecked())
        palette.setColor(QPalette::All, QPalette::Window, QColor(135, 196, 78));
    const QString text = tr("Simulation");
    // The button is found by its translated text, so the action's text has to translate to the
    // same string as this one.
    for (QToolButton* button : m_EmulatorToolBar->findChildren<QToolButton*>()) {
        if (button->text() == text) {
            // Without the automatic fill the widget would not paint its Window colour as
            // background.
            button->setAutoFillBackground(m_SimulationAction->isChecked());
            button->setPalette(palette);
        }
    }
}

void LivePreview::showTab(const QSharedPointer<BaseObject>& shown)
{
    if (m_PropertyBrowser)
        m_PropertyBrowser->setCurrentObject(QSharedPointer<BaseObject>());
    if (!shown) {
        clear();
        return;
    }
    // The shown object may be the file itself or something inside it; the root proxy leads from
    // the latter to its file. If neither is a ProjectFile, the current file becomes null and
    // updatePreview stops the run.
    QSharedPointer<ProjectFile> file = shown.dynamicCast<ProjectFile>();
    if (!file)
        file = shown->getRootProxy().dynamicCast<ProjectFile>();
    setCurrentFile(file);
    m_ShowsSelection = false;
    updatePreview();
    if (m_LibraryBrowser)
        m_LibraryBrowser->setFilter(libraryFilterFor(shown, file ? file->getBaseName() : QString(), m_Hidden));
}

void LivePreview::clear()
{
    // Cleared before the action is unchecked below: a setSimulationMode call set off by that
    // change then finds no document and cannot write false into it.
    m_CurrentFile.clear();
    // Forgetting the document makes the next application count as changed, so its set-up empties
    // the container again.
    m_PreviewDocument.clear();
    m_ShowsSelection = false;
    host().setPreviewContainer(QSharedPointer<ContainerObject>());
    host().setRunState(PreviewHost::Stopped);
    setEmulatorEnabled(false);
    if (m_SimulationAction)
        m_SimulationAction->setChecked(false);
    // Has to follow the uncheck, because the colour is taken from the action's state.
    updateSimulationButton();
}

void LivePreview::showSelection(const QList<QSharedPointer<BaseObject>>& selection, LogicEditor* editor)
{
    if (editor) {
        for (const QSharedPointer<BaseObject>& object : selection) {
            // One object with a node in this graph is enough to pass on the whole selection, and
            // the break keeps that to a single call.
            if (editor->getNode(object)) {
                editor->syncSelectedWidgets(selection);
                break;
            }
        }
    }
    if (m_PropertyBrowser) {
        if (selection.size() == 1) {
            const QSharedPointer<BaseObject> object = selection.first();
            ListMap<QString, QVariant> extras;
            QWidget* preview = nullptr;
            const QSharedPointer<ProjectFile> file = object.dynamicCast<ProjectFile>();
            if (file && m_Converters) {
                const auto entry = m_Converters->constFind(file->getObjectTypeName());
                const QString path = file->getFileName();
                // The end test comes first because the iterator must not be dereferenced there.
                if (entry != m_Converters->constEnd() && entry->Preview == ConverterEntry::PreviewBitmap
                    && !path.isEmpty() && QFileInfo::exists(path)) {
                    const QImage image(path);
                    // Built on first use and then reused; the QPointer turns null if the parent
                    // destroys the area, and the next bitmap builds a new one.
                    if (!m_BitmapArea) {
                        m_BitmapArea = new QScrollArea(m_PreviewParent);
                        m_BitmapArea->setObjectName(QStringLiteral("BitmapPreview"));
                        m_BitmapArea->setWidget(new QLabel(m_BitmapArea));
                        m_BitmapArea->setAlignment(Qt::AlignCenter);
                    }
                    auto* label = static_cast<QLabel*>(m_BitmapArea->widget());
                    // Leaves 16 pixels of the browser's width free and never drops below 1. A
                    // browser 300 wide gives a side of 284, so a 1000 by 500 image is shown at 284
                    // by 142, and a 16 by 16 one is enlarged to 284 by 284.
                    const int side = qMax(1, m_PropertyBrowser->width() - 16);
                    QPixmap pixmap;
                    if (!image.isNull())
                        pixmap
                            = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
                    label->setPixmap(pixmap);
                    label->resize(pixmap.size());
                    // These are the file's real dimensions, not the scaled ones; an unreadable
                    // image reports 0 for both and shows an empty label.
                    extras[QStringLiteral("Width")] = image.width();
                    extras[QStringLiteral("Height")] = image.height();
                    preview = m_BitmapArea;
                }
            }
            m_PropertyBrowser->setCurrentObject(object, extras, preview);
        } else {
            // Also taken for an empty selection, which hands over an empty list.
            m_PropertyBrowser->setCurrentObjects(selection);
        }
    }
    m_ShowsSelection = true;
}
