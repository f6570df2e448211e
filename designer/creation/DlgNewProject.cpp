/*
 * Runs the dialog that gathers targets, libraries and a folder, and has ProjectCreator write a
 * project from them. newProject asks about unsaved work, refills the lists through fillLists,
 * proposes a location and runs the dialog; OK leads to createNewProject, which checks the input,
 * closes the dialog, writes and reports through projectCreated. The list items themselves hold the
 * state: bold marks a user preset and decides whether Delete Target shows, italic marks a required
 * library, and the ticks are read back on OK. New presets come from the nested DlgAddPlatform and
 * are kept in TargetPresetStore.
 */
#include "DlgNewProject.h"

#include "CheckListDelegate.h"

#include "DlgAddPlatform.h"
#include "ProjectCreator.h"
#include "TargetPresetStore.h"

#include <BuildTargetName.h>
#include <ProjectFileLink.h>
#include <Prompt.h>
#include <SettingsTarget.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kLibraries[] = {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"};
// Must match the suffix fillLists puts on the library items, since createNewProject removes it to
// get the name back: "VX_Ixa_Hal (Required)" becomes "VX_Ixa_Hal".
const QString kRequired = QStringLiteral(" (Required)");

void setBold(QListWidgetItem* item, bool bold)
{
    QFont font = item->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    item->setFont(font);
}

// Accepts null, so targetSelectionChanged can pass the current item of an empty list and get the
// button hidden.
bool isBold(const QListWidgetItem* item)
{
    return item && item->font().weight() > 57;
}

} // namespace

DlgNewProject::DlgNewProject(MetaLibrary* library, const SettingsTarget* targets, QSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_Library(library)
    , m_SettingsTarget(targets)
    , m_Settings(settings)
{
    setObjectName(QStringLiteral("DlgNewProject"));
    setWindowTitle(tr("New Project"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* targetsLabel = new QLabel(tr("Target Platforms: "), this);
    auto* librariesLabel = new QLabel(tr("Libraries: "), this);
    auto* locationLabel = new QLabel(tr("Project Location: "), this);
    // The lists and the location field start at one edge.
    const int labelWidth = qMax(
        qMax(targetsLabel->sizeHint().width(), librariesLabel->sizeHint().width()), locationLabel->sizeHint().width());

    auto* targetRow = new QHBoxLayout();
    auto* targetColumn = new QVBoxLayout();
    targetColumn->addWidget(targetsLabel);
    m_NewTarget = new QPushButton(tr("New Target"), this);
    m_NewTarget->setObjectName(QStringLiteral("NewTargetButton"));
    // Push buttons in a dialog are auto-default and would take over Return when focused; switching
    // that off leaves Return to OK.
    m_NewTarget->setAutoDefault(false);
    m_DeleteTarget = new QPushButton(tr("Delete Target"), this);
    m_DeleteTarget->setObjectName(QStringLiteral("DeleteTargetButton"));
    m_DeleteTarget->setAutoDefault(false);
    m_DeleteTarget->hide();
    targetColumn->addWidget(m_NewTarget);
    targetColumn->addWidget(m_DeleteTarget);
    targetColumn->addStretch();
    auto* targetColumnWidget = new QWidget(this);
    targetColumnWidget->setLayout(targetColumn);
    // A layout set on a widget brings the style's margins, which would shift this column against
    // the library and location labels.
    targetColumn->setContentsMargins(0, 0, 0, 0);
    // Counts the hidden Delete Target button too, so that the list does not move when the button
    // appears.
    targetColumnWidget->setFixedWidth(qMax(labelWidth, m_DeleteTarget->sizeHint().width()));
    targetRow->addWidget(targetColumnWidget);
    m_Targets = new QListWidget(this);
    m_Targets->setItemDelegate(new CheckListDelegate(m_Targets));
    m_Targets->setObjectName(QStringLiteral("TargetList"));
    targetRow->addWidget(m_Targets);
    layout->addLayout(targetRow, 2);

    auto* libraryRow = new QHBoxLayout();
    auto* libraryColumn = new QVBoxLayout();
    libraryColumn->addWidget(librariesLabel);
    libraryColumn->addStretch();
    // Fixing the width has already resized the column widget, so width() is valid here although
    // nothing has been shown yet.
    librariesLabel->setFixedWidth(targetColumnWidget->width());
    libraryRow->addLayout(libraryColumn);
    m_Libraries = new QListWidget(this);
    m_Libraries->setItemDelegate(new CheckListDelegate(m_Libraries));
    m_Libraries->setObjectName(QStringLiteral("LibraryList"));
    libraryRow->addWidget(m_Libraries);
    layout->addLayout(libraryRow, 1);

    auto* locationRow = new QHBoxLayout();
    locationLabel->setFixedWidth(targetColumnWidget->width());
    locationRow->addWidget(locationLabel);
    m_Location = new QLineEdit(this);
    m_Location->setObjectName(QStringLiteral("LocationField"));
    locationRow->addWidget(m_Location);
    m_Browse = new QPushButton(tr("Browse"), this);
    m_Browse->setObjectName(QStringLiteral("BrowseButton"));
    m_Browse->setAutoDefault(false);
    locationRow->addWidget(m_Browse);
    layout->addLayout(locationRow);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_Ok = new QPushButton(tr("OK"), this);
    m_Ok->setObjectName(QStringLiteral("OkButton"));
    m_Ok->setDefault(true);
    m_Cancel = new QPushButton(tr("Cancel"), this);
    m_Cancel->setObjectName(QStringLiteral("CancelButton"));
    m_Cancel->setAutoDefault(false);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);
    layout->addLayout(buttons);

    m_AddTarget = new DlgAddPlatform(targets, settings, parent ? parent : this);

    connect(m_Browse, &QPushButton::clicked, this, &DlgNewProject::browseProjectLocation);
    connect(m_Ok, &QPushButton::clicked, this, &DlgNewProject::createNewProject);
    connect(m_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_NewTarget, &QPushButton::clicked, this, &DlgNewProject::newTarget);
    connect(m_DeleteTarget, &QPushButton::clicked, this, &DlgNewProject::deleteTarget);
    connect(m_Targets, &QListWidget::currentItemChanged, this, &DlgNewProject::targetSelectionChanged);
    connect(m_Targets, &QListWidget::itemSelectionChanged, this, &DlgNewProject::targetSelectionChanged);
    connect(m_Libraries, &QListWidget::itemChanged, this, &DlgNewProject::libraryChanged);
    resize(640, 320);
}

// Only looks for a free name and creates nothing; a plain file with the name makes it count as
// used, just as a folder does.
QString DlgNewProject::defaultLocation(const QString& folder)
{
    const QDir dir(folder);
    QString name = QStringLiteral("NewProject");
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("NewProject%1").arg(n);
    return QDir::cleanPath(QFileInfo(dir.filePath(name)).absoluteFilePath());
}

void DlgNewProject::newProject()
{
    // Asked before the lists are touched, so cancelling leaves the dialog as it was. Without a
    // callback the question is skipped.
    if (confirmSaveAll && !confirmSaveAll())
        return;
    fillLists();

    const QString current = currentProject ? currentProject() : QString();
    QString start = QDir::currentPath();
    if (!current.isEmpty() && QFileInfo::exists(current)) {
        // The new project is proposed beside the open one: a project file in /work/Demo gives
        // /work as start, and so /work/NewProject if that is free.
        QDir projectFolder = QFileInfo(current).absoluteDir();
        projectFolder.cdUp();
        start = projectFolder.absolutePath();
    }
    m_Location->setText(defaultLocation(start));
    Prompt::exec(this);
}

void DlgNewProject::fillLists()
{
    // Building the library items raises itemChanged with the italic font set but no tick yet; the
    // flag keeps libraryChanged from acting on them.
    m_Filling = true;
    m_Targets->clear();
    m_Libraries->clear();
    m_DeleteTarget->hide();
    if (m_SettingsTarget) {
        for (const TargetPresetEntry& preset : m_SettingsTarget->presets) {
            auto* item = new QListWidgetItem(preset.Name, m_Targets);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(preset.Default ? Qt::Checked : Qt::Unchecked);
            setBold(item, false);
        }
    }
    // The user's presets come after those of the configuration, so that one with the same name
    // finds the existing row and marks it instead of adding a second.
    const QVariantMap presets = TargetPresetStore(m_Settings).presets();
    for (auto it = presets.constBegin(); it != presets.constEnd(); ++it) {
        // A stored preset whose name cannot name a target's folders is not
        // offered.
        const QString problem = BuildTargetName::problem(it.value().toMap().value(QStringLiteral("Name")).toString());
        if (!problem.isEmpty()) {
            qWarning().noquote() << QStringLiteral("Target preset left out.") << problem;
            continue;
        }
        addTargetPresetItem(it.value().toMap());
    }
    for (const char* library : kLibraries) {
        auto* item = new QListWidgetItem(tr("%1 (Required)").arg(QLatin1String(library)), m_Libraries);
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
        // The tick is set by code, while removing the flag below keeps the user from toggling it.
        item->setCheckState(Qt::Checked);
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    m_Filling = false;
}

// Matches rows by their exact text. A row that is found keeps its tick and only turns bold; a new
// one starts unticked, and newTarget ticks it afterwards.
QListWidgetItem* DlgNewProject::addTargetPresetItem(const QVariantMap& preset)
{
    const QString name = preset.value(QStringLiteral("Name")).toString();
    QListWidgetItem* found = nullptr;
    for (int row = 0; row < m_Targets->count() && !found; ++row) {
        if (m_Targets->item(row)->text() == name)
            found = m_Targets->item(row);
    }
    if (!found) {
        found = new QListWidgetItem(name, m_Targets);
        found->setFlags(found->flags() | Qt::ItemIsUserCheckable);
        found->setCheckState(Qt::Unchecked);
    }
    setBold(found, true);
    return found;
}

void DlgNewProject::newTarget()
{
    m_AddTarget->showAddTargetDialog([this] {
        // The preset is stored first, and the row is then made from the stored map, so list and
        // store carry the same trimmed name. Closing comes last and ends the nested dialog.
        QListWidgetItem* item = addTargetPresetItem(m_AddTarget->saveTargetPreset());
        item->setCheckState(Qt::Checked);
        m_AddTarget->close();
    });
}

void DlgNewProject::deleteTarget()
{
    QListWidgetItem* item = m_Targets->currentItem();
    if (!item)
        return;
    m_DeleteTarget->hide();
    // Copied now because the item may be deleted below, while the store still needs the name.
    const QString name = item->text();
    // A name that the configuration also defines keeps its row and only loses the bold weight, as
    // just the user's preset goes away.
    if (m_SettingsTarget && m_SettingsTarget->presetsByName.contains(name))
        setBold(item, false);
    else
        delete item;
    // Deleting moves the current item; the button waits for the user's choice.
    m_DeleteTarget->hide();
    TargetPresetStore(m_Settings).remove(name);
}

void DlgNewProject::targetSelectionChanged()
{
    m_DeleteTarget->setVisible(isBold(m_Targets->currentItem()));
}

// Puts back the tick of a required library if it is ever lost. Setting it raises itemChanged once
// more, but that call finds the item ticked and returns, so the recursion ends there.
void DlgNewProject::libraryChanged(QListWidgetItem* item)
{
    if (m_Filling || !item->font().italic() || item->checkState() == Qt::Checked)
        return;
    item->setCheckState(Qt::Checked);
}

void DlgNewProject::browseProjectLocation()
{
    // Browsing starts in the folder that holds the typed location: /work/NewProject opens /work,
    // which exists even though the proposed folder does not yet. Cancelling leaves the field
    // alone.
    const QString start = QFileInfo(m_Location->text()).absolutePath();
    const QString chosen = Prompt::existingDirectory(nullptr, QString(), start);
    if (!chosen.isEmpty())
        m_Location->setText(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

bool DlgNewProject::refuse(const QString& title, const QString& text)
{
    Prompt::critical(this, title, text);
    return false;
}

// Runs its checks one after another and stops at the first refusal, so the user sees one message
// at a time and the dialog stays open. Once the dialog has closed, a failed write can only be
// reported.
void DlgNewProject::createNewProject()
{
    const QString typed = m_Location->text().trimmed();
    // An empty location, or one without a name before its first dot, would
    // give a project file without a name.
    if (typed.isEmpty() || QFileInfo(QDir::cleanPath(typed)).baseName().isEmpty()) {
        refuse(tr("Invalid location"), tr("Please choose a project location whose name does not begin with a dot"));
        return;
    }
    const QString location = QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
    const QFileInfo info(location);
    // An existing folder is acceptable at this point; the checks below decide whether its contents
    // stand in the way.
    if (info.exists() && !info.isDir()) {
        refuse(tr("Invalid location"), tr("The project location %1 is a file, not a folder").arg(location));
        return;
    }
    if (!info.exists() && !QDir().mkpath(location)) {
        refuse(tr("Invalid location"), tr("The folder %1 could not be created").arg(location));
        return;
    }
    const QString projectFile = ProjectCreator::projectFileFor(location);
    if (QFileInfo::exists(projectFile)) {
        refuse(tr("Project file already exists"), tr("An project with the selected name already exists"));
        return;
    }
    // The starter files are never written over a user's files.
    QStringList present;
    // Gathers the clashing names before refusing, so that a single message lists them together.
    for (const QString& name : ProjectCreator::StarterFiles) {
        if (QFileInfo::exists(QDir(location).filePath(name)))
            present.append(name);
    }
    if (!present.isEmpty()) {
        refuse(tr("Project folder in use"),
            tr("The project folder already holds %1; please choose another location").arg(present.join(", ")));
        return;
    }
    QStringList targets;
    for (int row = 0; row < m_Targets->count(); ++row) {
        if (m_Targets->item(row)->checkState() == Qt::Checked)
            targets.append(m_Targets->item(row)->text());
    }
    if (targets.isEmpty()) {
        refuse(tr("Invalid configuration"), tr("At least one build target must be selected"));
        return;
    }
    QStringList libraries;
    for (int row = 0; row < m_Libraries->count(); ++row) {
        if (m_Libraries->item(row)->checkState() == Qt::Checked)
            libraries.append(m_Libraries->item(row)->text().remove(kRequired));
    }

    // The ticks and the location have been copied into locals by now, so what follows no longer
    // depends on the dialog's widgets.
    close();
    // The wait window hangs on the parent window where there is one, because this dialog has just
    // been closed.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    auto* wait = new QDialog(owner);
    wait->setObjectName(QStringLiteral("PleaseWait"));
    wait->setWindowModality(Qt::ApplicationModal);
    wait->setWindowTitle(tr("Please Wait"));
    wait->setWindowFlags(wait->windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto* waitLayout = new QVBoxLayout(wait);
    waitLayout->addWidget(new QLabel(tr("Preparing new project..."), wait));
    wait->resize(240, 60);
    wait->show();
    // The project is written in a blocking call; without a round of events first, the wait window
    // might not be painted before it starts.
    QApplication::processEvents();

    QSharedPointer<ProjectFileLink> link
        = ProjectCreator(m_Library, m_SettingsTarget, m_Settings).create(projectFile, targets, libraries);
    delete wait;
    // Success needs both a returned link and a file on disk; if either is absent, projectCreated
    // does not run.
    if (!link || !QFileInfo::exists(projectFile)) {
        Prompt::critical(
            parentWidget(), tr("New Project"), tr("The project file %1 could not be written").arg(projectFile));
        return;
    }
    if (projectCreated)
        projectCreated(projectFile);
}
