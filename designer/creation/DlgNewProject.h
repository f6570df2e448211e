#pragma once

#include "designercreation_export.h"

#include <QDialog>
#include <QStringList>

#include <functional>

struct SettingsTarget;
class DlgAddPlatform;
class MetaLibrary;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSettings;

// The New Project dialog: the build targets to tick (Target.config presets
// in normal weight, the user's own presets in bold), the three required
// libraries and the project folder. OK writes the starter project and hands
// its file to `projectCreated`.
class DESIGNERCREATION_EXPORT DlgNewProject : public QDialog
{
    Q_OBJECT

public:
    DlgNewProject(MetaLibrary* library, const SettingsTarget* targets, QSettings* settings, QWidget* parent = nullptr);

    // What the dialog needs of the program around it.
    // Asks about unsaved work; false: the user cancelled.
    std::function<bool()> confirmSaveAll;
    // The file of the current project; empty when none is open.
    std::function<QString()> currentProject;
    // Runs after the project was written: the program opens it.
    std::function<void(const QString& projectFile)> projectCreated;

    // File > New Project: refills and runs the dialog.
    void newProject();
    // The Browse button.
    void browseProjectLocation();
    // The OK button: checks the choices and writes the project; a refusal
    // leaves the dialog open.
    void createNewProject();

    // The default location below `folder`: "NewProject", else the first of
    // "NewProject2", "NewProject3", ... that does not exist.
    static QString defaultLocation(const QString& folder);

    // The build target item showing `preset` (appended when missing), bold.
    QListWidgetItem* addTargetPresetItem(const QVariantMap& preset);

    DlgAddPlatform* addTargetDialog() const { return m_AddTarget; }
    QListWidget* targetList() const { return m_Targets; }
    QListWidget* libraryList() const { return m_Libraries; }
    QLineEdit* locationField() const { return m_Location; }
    QPushButton* newTargetButton() const { return m_NewTarget; }
    QPushButton* deleteTargetButton() const { return m_DeleteTarget; }
    QPushButton* okButton() const { return m_Ok; }

private:
    void fillLists();
    void newTarget();
    void deleteTarget();
    void targetSelectionChanged();
    void libraryChanged(QListWidgetItem* item);
    bool refuse(const QString& title, const QString& text);

    MetaLibrary* m_Library;
    const SettingsTarget* m_SettingsTarget;
    QSettings* m_Settings;
    DlgAddPlatform* m_AddTarget = nullptr;
    QListWidget* m_Targets = nullptr;
    QListWidget* m_Libraries = nullptr;
    QLineEdit* m_Location = nullptr;
    QPushButton* m_Browse = nullptr;
    QPushButton* m_NewTarget = nullptr;
    QPushButton* m_DeleteTarget = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    bool m_Filling = false;
};
