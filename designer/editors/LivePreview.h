#pragma once

#include "designereditors_export.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class BaseObject;
class LibraryBrowser;
class LogicEditor;
class MetaLibrary;
class PreviewHost;
class ProjectFile;
class PropertyBrowser;
class QAction;
class QComboBox;
class QScrollArea;
class QToolBar;
struct ConverterEntry;

// Decides what the simulation shows for the current tab's document: the
// whole application, the page or widget being laid out, a fresh instance of
// its own type, or nothing; keeps the "Simulation" control in step with the
// document's simulation flag; and feeds the property and library browsers.
class DESIGNEREDITORS_EXPORT LivePreview : public QObject
{
    Q_OBJECT

public:
    LivePreview(const MetaLibrary* library, PreviewHost* host, QObject* parent = nullptr);
    ~LivePreview() override;

    static const QString kDesignerModeGlobal;

    // What the preview drives; each may be left unset.
    void setHost(PreviewHost* host) { m_Host = host; }
    void setEmulatorControls(QToolBar* toolBar, QAction* simulationAction, QWidget* paletteSource);
    void setOutputSelector(QComboBox* selector);
    void setPropertyBrowser(PropertyBrowser* browser);
    void setLibraryBrowser(LibraryBrowser* browser);
    void setHiddenTypes(const QSet<QString>& hidden) { m_Hidden = hidden; }
    // Converters by the type name of their resources (the bitmap preview).
    void setConverters(const QMap<QString, ConverterEntry>* converters) { m_Converters = converters; }
    // The parent of the bitmap preview (the main window).
    void setPreviewParent(QWidget* parent);

    // The current tab's file; its loaded object is the current document.
    void setCurrentFile(const QSharedPointer<ProjectFile>& file);
    QSharedPointer<ProjectFile> currentFile() const { return m_CurrentFile.toStrongRef(); }
    QSharedPointer<BaseObject> currentDocument() const;

    // Sets the preview up for the current document.
    void updatePreview();
    // The "Simulation" action's choice, written to the current document.
    void setSimulationMode(bool checked);
    void updateSimulationButton();

    // A tab became current, showing `shown` (null: no tab, or a tab of
    // nothing, which shows nothing as clear() leaves it).
    void showTab(const QSharedPointer<BaseObject>& shown);
    // Nothing is to be simulated any more (no tab is left, or the project
    // went): the run stops, the simulation lets go of the previewed objects,
    // and the "Simulation" control goes off and is disabled.
    void clear();
    // The project browser's selection; `editor` is the current tab's graph
    // editor, if any.
    void showSelection(const QList<QSharedPointer<BaseObject>>& selection, LogicEditor* editor);

    bool propertyBrowserShowsSelection() const { return m_ShowsSelection; }
    void setPropertyBrowserShowsSelection(bool shows) { m_ShowsSelection = shows; }
    QSharedPointer<BaseObject> previewDocument() const { return m_PreviewDocument.toStrongRef(); }
    QScrollArea* bitmapPreview() const;

private:
    // The attached simulation, or one that does nothing.
    PreviewHost& host() const;
    void setOutputView(int index);
    void setEmulatorEnabled(bool enabled);

    const MetaLibrary* m_Library;
    PreviewHost* m_Host;
    QPointer<QToolBar> m_EmulatorToolBar;
    QPointer<QAction> m_SimulationAction;
    QPointer<QWidget> m_PaletteSource;
    QPointer<QComboBox> m_OutputSelector;
    QPointer<PropertyBrowser> m_PropertyBrowser;
    QPointer<LibraryBrowser> m_LibraryBrowser;
    QPointer<QWidget> m_PreviewParent;
    QPointer<QScrollArea> m_BitmapArea;
    QSet<QString> m_Hidden;
    const QMap<QString, ConverterEntry>* m_Converters = nullptr;
    QWeakPointer<ProjectFile> m_CurrentFile;
    QWeakPointer<BaseObject> m_PreviewDocument;
    bool m_ShowsSelection = false;
};
