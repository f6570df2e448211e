#pragma once

#include "designercreation_export.h"

#include <QDialog>
#include <QVariantMap>

#include <functional>

struct SettingsTarget;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSettings;

// The Add Target dialog: a name, a description and the preprocessor
// definitions of a new build target preset. Definitions of Target.config
// exclude or require each other through their Set and Require masks; what
// cannot be ticked now is struck out. Definitions typed by the user are bold.
class DESIGNERCREATION_EXPORT DlgAddPlatform : public QDialog
{
    Q_OBJECT

public:
    DlgAddPlatform(const SettingsTarget* targets, QSettings* settings, QWidget* parent = nullptr);

    // Resets the dialog and runs it; `accept` runs when the user clicks OK
    // (unless the define field has the focus: Return there adds a definition).
    void showAddTargetDialog(std::function<void()> accept);

    // Stores the preset the dialog shows among the user presets and returns it.
    QVariantMap saveTargetPreset();

    void updateDefinitionMarks();

    QLineEdit* nameField() const { return m_Name; }
    QLineEdit* descriptionField() const { return m_Description; }
    QLineEdit* defineField() const { return m_Define; }
    QListWidget* definitionList() const { return m_Definitions; }
    QPushButton* newDefineButton() const { return m_NewDefine; }
    QPushButton* okButton() const { return m_Ok; }

private:
    void newDefine();
    void definitionChanged(QListWidgetItem* item);

    const SettingsTarget* m_Targets;
    QSettings* m_Settings;
    QLineEdit* m_Name = nullptr;
    QLineEdit* m_Description = nullptr;
    QListWidget* m_Definitions = nullptr;
    QPushButton* m_NewDefine = nullptr;
    QLineEdit* m_Define = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    QMetaObject::Connection m_OkConnection;
    // Set while the dialog fills or marks its list, whose item changes are
    // then not the user's.
    bool m_Quiet = false;
};
