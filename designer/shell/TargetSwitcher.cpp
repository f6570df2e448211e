/*
 * Links two selectors, the project's properties and the simulation. A user's choice arrives
 * through the combo box signals in targetChosen or toolchainChosen, which write to the project;
 * the watches report project changes back, and their handlers refill or move the selectors and
 * pass definitions to the host. QSignalBlocker guards the refills, because a signal from one would
 * be taken for a user's choice. m_ToolchainsFor and m_SentToolchain remember whose toolchains are
 * listed and which toolchain was last sent, so that a repeated report neither refills that list
 * nor resends definitions. setProject must come before watchRoot, which otherwise cannot follow
 * the project's target.
 */
#include "TargetSwitcher.h"

#include "SimulationHost.h"

#include <BaseObject.h>
#include <CommandMakePropertyTarget.h>
#include <CommandSetProperty.h>
#include <ProjectFile.h>
#include <SettingsToolchain.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultWaitMs = 60000;

QStringList texts(const QVariant& value)
{
    QStringList list;
    for (const QVariant& element : value.toList())
        list.append(element.toString());
    if (list.isEmpty() && value.type() == QVariant::StringList)
        list = value.toStringList();
    return list;
}

} // namespace

TargetSwitcher::TargetSwitcher(QComboBox* targets, QComboBox* toolchains, const SettingsToolchain* settings,
    SimulationHost* host, QWidget* dialogParent, QObject* parent)
    : QObject(parent)
    , m_Targets(targets)
    , m_Toolchains(toolchains)
    , m_Settings(settings)
    , m_Host(host)
    , m_DialogParent(dialogParent)
{
    m_WaitTimer.setSingleShot(true);
    m_WaitTimer.setInterval(kDefaultWaitMs);
    connect(&m_WaitTimer, &QTimer::timeout, this, [this] {
        if (m_WaitBox)
            qWarning().noquote() << "No simulation build ended after the build target switch; the wait box closes";
        closeWaitBox();
    });
    connect(m_Targets, &QComboBox::currentTextChanged, this, &TargetSwitcher::targetChosen);
    connect(m_Toolchains, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TargetSwitcher::toolchainChosen);
}

TargetSwitcher::~TargetSwitcher()
{
    // The box belongs to the dialog parent, not to this object, so it would stay open if it were
    // not closed here.
    closeWaitBox();
}

void TargetSwitcher::setProject(const QSharedPointer<ProjectFile>& project)
{
    m_Project = project;
    closeWaitBox();
}

void TargetSwitcher::resetTargets()
{
    const QSignalBlocker blocker(m_Targets);
    m_Targets->clear();
    m_Targets->addItem(QStringLiteral("Default"));
    m_Targets->setEnabled(false);
}

void TargetSwitcher::showTarget(const QString& target)
{
    const QSignalBlocker blocker(m_Targets);
    m_Targets->clear();
    m_Targets->addItem(target);
    m_Targets->setCurrentIndex(0);
}

void TargetSwitcher::fillToolchains(const QString& target)
{
    m_ToolchainsFor = target;
    {
        // Unblocked, the first name added would become current and run toolchainChosen, recording
        // a choice nobody made.
        const QSignalBlocker blocker(m_Toolchains);
        m_Toolchains->clear();
        for (const QString& name : m_Settings->listToolchainsForTarget(target))
            m_Toolchains->addItem(name);
    }
    // The blocked fill ran no handler, so the definitions of the toolchain now shown are sent by
    // hand.
    sendToolchainDefinitions(m_Toolchains->currentText());
}

bool TargetSwitcher::selectQuietly(QComboBox* combo, const QString& text)
{
    if (text.isEmpty())
        return false;
    const int row = combo->findText(text);
    if (row < 0)
        return false;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(row);
    return true;
}

// The project is held weakly, so this is null once its owners have dropped it; the sender checks
// in the watches then reject reports from the old root.
QSharedPointer<BaseObject> TargetSwitcher::projectRoot() const
{
    QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    return project ? project->getObject() : QSharedPointer<BaseObject>();
}

void TargetSwitcher::watchRoot(const QSharedPointer<BaseObject>& root)
{
    if (!root)
        return;
    // A root that is no longer the project's (one being dropped) is not
    // followed any more.
    root->watchProperty(
        QStringLiteral("_targets"), this, [this](BaseObject* sender, const QString&, const QVariant& value) {
            if (sender == projectRoot().data())
                targetsChanged(value);
        });
    root->watchProperty(
        QStringLiteral("definitions"), this, [this](BaseObject* sender, const QString&, const QVariant& value) {
            if (sender == projectRoot().data())
                definitionsChanged(value);
        });

    // The selector follows the project's current target, however it changes.
    QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    if (!project)
        return;
    project->watchProperty(
        QStringLiteral("_target"), this, [this](BaseObject* sender, const QString&, const QVariant& value) {
            if (sender != m_Project.toStrongRef().data())
                return;
            const QString target = value.toString();
            qInfo().noquote() << "Change target from project in UI from " + m_Targets->currentText() + " to " + target;
            // A change that began in targetChosen finds the selector already on this text, which
            // ends the round trip.
            if (m_Targets->currentText() != target)
                m_Targets->setCurrentText(target);
        });
}

void TargetSwitcher::watchToolchain(const QSharedPointer<BaseObject>& root)
{
    if (!root)
        return;
    root->watchProperty(
        QStringLiteral("_toolchain"), this, [this](BaseObject* sender, const QString&, const QVariant& value) {
            if (sender == projectRoot().data())
                toolchainChanged(value);
        });
}

void TargetSwitcher::targetsChanged(const QVariant& value)
{
    const QStringList list = texts(value);
    if (list.isEmpty())
        return;
    // Read before clear(), which would empty it; it is the fallback when the project names no
    // target.
    const QString current = m_Targets->currentText();
    const QSignalBlocker blocker(m_Targets);
    m_Targets->clear();
    m_Targets->addItems(list);
    m_Targets->setEnabled(true);
    // The project's own target stays shown when it is still one of them.
    QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    const QString target = project ? project->getProperty(QStringLiteral("_target")).toString() : current;
    const int row = m_Targets->findText(target.isEmpty() ? current : target);
    // Example: with the list A, B, C and `_target` B, row 1 is chosen; if the toolchains listed
    // are still those of A, they are refilled for B below. A target not in the list leaves the
    // first entry shown.
    if (row >= 0)
        m_Targets->setCurrentIndex(row);
    // The toolchains offered are those of the target the project opened
    // with, which may not be the one remembered.
    if (m_ToolchainsFor != m_Targets->currentText()) {
        fillToolchains(m_Targets->currentText());
        if (QSharedPointer<BaseObject> root = projectRoot())
            toolchainChanged(root->getProperty(QStringLiteral("_toolchain")));
    }
}

void TargetSwitcher::definitionsChanged(const QVariant& value)
{
    QStringList definitions;
    // "DEBUG=(1)" becomes "DEBUG", while "WIDTH=(320)" stays as it is.
    for (QString text : texts(value))
        definitions.append(text.remove(QStringLiteral("=(1)")));
    m_ProjectDefinitions = definitions;
    m_Host->setProjectDefinitions(definitions);
}

void TargetSwitcher::toolchainChanged(const QVariant& value)
{
    // A toolchain that is not offered leaves the selector alone, and the definitions of the one
    // still shown go out unless they were the last sent.
    selectQuietly(m_Toolchains, value.toString());
    sendToolchainDefinitions(m_Toolchains->currentText());
}

void TargetSwitcher::sendToolchainDefinitions(const QString& name)
{
    // The same toolchain again would only make the simulation build again.
    if (name.isEmpty() || name == m_SentToolchain)
        return;
    m_SentToolchain = name;
    m_Host->setToolchainDefinitions(m_Settings->getToolchain(name).Definition);
}

void TargetSwitcher::targetChosen(const QString& target)
{
    QSharedPointer<ProjectFile> project = m_Project.toStrongRef();
    if (!project || target.isEmpty())
        return;
    {
        m_ToolchainsFor = target;
        // This fill sends nothing to the simulation: the new target's own toolchain is read only
        // after `_target` has changed below, whereas fillToolchains would send the first entry's
        // definitions at once.
        const QSignalBlocker blocker(m_Toolchains);
        m_Toolchains->clear();
        for (const QString& name : m_Settings->listToolchainsForTarget(target))
            m_Toolchains->addItem(name);
    }

    closeWaitBox();
    auto* box = new QDialog(m_DialogParent);
    box->setObjectName(QStringLiteral("TargetSwitchBox"));
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(tr("Please Wait"));
    box->setWindowFlags(box->windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Switching build target..."), box));
    box->resize(240, 60);
    box->show();
    // Lets the box paint now, because the switch below holds up the event loop.
    QCoreApplication::processEvents();
    // Set after the event pass, during which buildStatus finds no box, so a status delivered there
    // is not counted as part of this switch.
    m_BuildSeen = false;
    m_WaitBox = box;

    if (beforeSwitch)
        beforeSwitch();
    project->setProperty(QStringLiteral("_target"), target);
    // The selector shows the new target's own toolchain, whether or not
    // its value differs from the previous target's.
    if (QSharedPointer<BaseObject> root = projectRoot())
        toolchainChanged(root->getProperty(QStringLiteral("_toolchain")));
    emit selectionChanged();

    // Without a runner no build follows, and nothing would close the box.
    if (!m_Host->isConnected())
        closeWaitBox();
    else
        m_WaitTimer.start();
}

void TargetSwitcher::toolchainChosen(int row)
{
    if (row < 0)
        return;
    const QString name = m_Toolchains->itemText(row);
    const ToolchainEntry entry = m_Settings->getToolchain(name);
    m_Host->setToolchainDefinitions(entry.Definition);
    // Noted before the property changes, so that when the watch reports the new value,
    // sendToolchainDefinitions finds this toolchain already sent.
    m_SentToolchain = name;
    QSharedPointer<BaseObject> root = projectRoot();
    if (!root)
        return;
    if (QUndoStack* stack = root->getUndoStack()) {
        // The macro joins both commands, so one undo takes back the value and the per-target
        // marking together; without an undo stack the same two steps run directly.
        stack->beginMacro(QStringLiteral("Switch toolchain"));
        stack->push(new CommandMakePropertyTarget(root, QStringLiteral("_toolchain"), nullptr));
        stack->push(new CommandSetProperty(root, QStringLiteral("_toolchain"), entry.Name, nullptr));
        stack->endMacro();
    } else {
        root->makePropertyTarget(QStringLiteral("_toolchain"));
        root->setProperty(QStringLiteral("_toolchain"), entry.Name);
    }
    emit selectionChanged();
}

void TargetSwitcher::buildStatus(uint status)
{
    if (!m_WaitBox)
        return;
    // Only status 1 followed by another value closes the box. With 0, 1, 0 the first 0 is ignored
    // because no build has been seen, the 1 is noted and the second 0 closes the box.
    if (status == 1) {
        m_BuildSeen = true;
        return;
    }
    if (m_BuildSeen)
        closeWaitBox();
}

void TargetSwitcher::closeWaitBox()
{
    // Stopping the timer keeps an old timeout from closing the box of the next switch.
    m_WaitTimer.stop();
    if (m_WaitBox) {
        QDialog* box = m_WaitBox;
        m_WaitBox = nullptr;
        delete box;
    }
    m_BuildSeen = false;
}
