#pragma once

#include "designershell_export.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QDialog>
#include <QTimer>

#include <functional>

class BaseObject;
class ProjectFile;
class QComboBox;
class SimulationHost;
struct SettingsToolchain;

// Keeps the Build Target and Toolchain selectors in step with the open
// project and turns the user's choices into changes of the project: a
// target choice switches every per-target value of the project (with a
// "Please Wait" box until the simulation has built for it), a toolchain
// choice becomes the current target's toolchain as one undo step.
//
// Only the user's choices change the project: whenever the selectors are
// filled or moved from the project's values their signals are blocked, and
// the simulation is given the toolchain's definitions directly.
class DESIGNERSHELL_EXPORT TargetSwitcher : public QObject
{
    Q_OBJECT

public:
    // The current build target's definitions, as last sent to the simulation.
    QStringList projectDefinitions() const { return m_ProjectDefinitions; }
    TargetSwitcher(QComboBox* targets, QComboBox* toolchains, const SettingsToolchain* settings, SimulationHost* host,
        QWidget* dialogParent, QObject* parent = nullptr);
    ~TargetSwitcher() override;

    // The project link whose `_target` the selectors follow (null: none).
    void setProject(const QSharedPointer<ProjectFile>& project);
    // Back to the state without a project: the target "Default", disabled.
    void resetTargets();
    // Fills the Toolchain selector with the toolchains of `target` without
    // recording anything.
    void fillToolchains(const QString& target);
    // Shows `target` alone before the project has loaded.
    void showTarget(const QString& target);
    // Moves a selector to `text` without running its switch; false when no
    // entry shows it (the selector then stays as it is).
    static bool selectQuietly(QComboBox* combo, const QString& text);

    // Installs the watches on the project's root folder: its targets and
    // definitions, and its toolchain.
    void watchRoot(const QSharedPointer<BaseObject>& root);
    void watchToolchain(const QSharedPointer<BaseObject>& root);

    // The simulation's build status; the end of the first build after a
    // switch closes the "Please Wait" box.
    void buildStatus(uint status);

    // Called before a switch changes the project (the property browser lets
    // go of what it shows).
    std::function<void()> beforeSwitch;
    // How long the box waits for a build before it closes by itself.
    void setWaitTimeout(int milliseconds) { m_WaitTimer.setInterval(milliseconds); }
    QDialog* waitBox() const { return m_WaitBox; }

signals:
    // A selection changed that the local state records.
    void selectionChanged();

private:
    void targetChosen(const QString& target);
    void toolchainChosen(int row);
    void targetsChanged(const QVariant& value);
    void definitionsChanged(const QVariant& value);
    void toolchainChanged(const QVariant& value);
    void sendToolchainDefinitions(const QString& name);
    void closeWaitBox();
    QSharedPointer<BaseObject> projectRoot() const;

    QComboBox* m_Targets;
    QComboBox* m_Toolchains;
    const SettingsToolchain* m_Settings;
    SimulationHost* m_Host;
    QWidget* m_DialogParent;
    QWeakPointer<ProjectFile> m_Project;
    QPointer<QDialog> m_WaitBox;
    bool m_BuildSeen = false;
    QString m_SentToolchain;
    QString m_ToolchainsFor;
    QTimer m_WaitTimer;
    QStringList m_ProjectDefinitions;
};
