/*
 * Builds the dialog for one target preset, refills it at each opening and stores the result on
 * request. The constructor lays out the widgets; showAddTargetDialog then loads the definitions,
 * connects OK and runs the dialog. A tick by the user passes through definitionChanged, which
 * undoes a blocked one and has updateDefinitionMarks work out the strike-outs again. These methods
 * share m_Quiet, which has to be set around code that changes items, because such changes raise
 * the same signal as a click.
 */
#include "DlgAddPlatform.h"

#include "CheckListDelegate.h"

#include "TargetPresetStore.h"

#include <BuildTargetName.h>
#include <Prompt.h>
#include <SettingsTarget.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The strike-out is the only record that a definition is blocked: updateDefinitionMarks writes it
// and definitionChanged reads it back.
bool isStruckOut(const QListWidgetItem* item)
{
    return item->font().strikeOut();
}

void setStrikeOut(QListWidgetItem* item, bool struck)
{
    QFont font = item->font();
    if (font.strikeOut() == struck)
        return;
    font.setStrikeOut(struck);
    item->setFont(font);
}

} // namespace

DlgAddPlatform::DlgAddPlatform(const SettingsTarget* targets, QSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_Targets(targets)
    , m_Settings(settings)
{
    setObjectName(QStringLiteral("DlgAddPlatform"));
    setWindowTitle(tr("Add Target"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout();
    auto* nameLabel = new QLabel(tr("Name: "), this);
    m_Name = new QLineEdit(this);
    m_Name->setObjectName(QStringLiteral("NameField"));
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_Name);
    layout->addLayout(nameRow);

    auto* descriptionRow = new QHBoxLayout();
    auto* descriptionLabel = new QLabel(tr("Description: "), this);
    m_Description = new QLineEdit(this);
    m_Description->setObjectName(QStringLiteral("DescriptionField"));
    descriptionRow->addWidget(descriptionLabel);
    descriptionRow->addWidget(m_Description);
    layout->addLayout(descriptionRow);
    // The two fields start at one edge.
    const int labelWidth = qMax(nameLabel->sizeHint().width(), descriptionLabel->sizeHint().width());
    nameLabel->setMinimumWidth(labelWidth);
    descriptionLabel->setMinimumWidth(labelWidth);

    auto* definitionRow = new QHBoxLayout();
    auto* definitionColumn = new QVBoxLayout();
    auto* defineLabel = new QLabel(tr("Define: "), this);
    defineLabel->setMinimumWidth(labelWidth);
    definitionColumn->addWidget(defineLabel);
    definitionColumn->addStretch();
    definitionRow->addLayout(definitionColumn);
    m_Definitions = new QListWidget(this);
    // The view does not own its delegate, so the list is made its parent and deletes it.
    m_Definitions->setItemDelegate(new CheckListDelegate(m_Definitions));
    m_Definitions->setObjectName(QStringLiteral("DefinitionList"));
    definitionRow->addWidget(m_Definitions);
    layout->addLayout(definitionRow);

    auto* defineRow = new QHBoxLayout();
    m_NewDefine = new QPushButton(tr("New Define"), this);
    m_NewDefine->setObjectName(QStringLiteral("NewDefineButton"));
    m_NewDefine->setAutoDefault(false);
    m_Define = new QLineEdit(this);
    m_Define->setObjectName(QStringLiteral("DefineField"));
    defineRow->addWidget(m_NewDefine);
    defineRow->addWidget(m_Define);
    layout->addLayout(defineRow);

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

    // Return in the define field reaches newDefine through a click on the button, so typing and
    // clicking share one path.
    connect(m_Define, &QLineEdit::returnPressed, m_NewDefine, &QPushButton::click);
    connect(m_NewDefine, &QPushButton::clicked, this, &DlgAddPlatform::newDefine);
    connect(m_Definitions, &QListWidget::itemChanged, this, &DlgAddPlatform::definitionChanged);
    connect(m_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 360);
}

void DlgAddPlatform::showAddTargetDialog(std::function<void()> accept)
{
    // Setting a check state raises itemChanged; without this flag the marks would be worked out
    // again for a half-filled list.
    m_Quiet = true;
    m_Name->setText(tr("New Target"));
    m_Description->setText(QStringLiteral("A new build target platform"));
    m_Define->clear();
    m_Definitions->clear();
    if (m_Targets) {
        for (const TargetDefinitionEntry& entry : m_Targets->definitions) {
            auto* item = new QListWidgetItem(entry.Name, m_Definitions);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.Default ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_Quiet = false;
    updateDefinitionMarks();

    // One connection at a time: the accept action of this opening.
    disconnect(m_OkConnection);
    // The action is captured by value because the connection lives on until the next opening
    // replaces it.
    m_OkConnection = connect(m_Ok, &QPushButton::clicked, this, [this, accept] {
        // A line edit does not consume Return, so the dialog also clicks its default button, OK.
        // This test drops that click, and the definition is added without ending the dialog.
        if (m_Define->hasFocus())
            return;
        // The name becomes a build target's, which names folders of the
        // project; a name that cannot is refused and the dialog stays.
        const QString problem = BuildTargetName::problem(m_Name->text().trimmed());
        if (!problem.isEmpty()) {
            Prompt::critical(this, tr("Invalid target name"), problem);
            m_Name->setFocus();
            return;
        }
        // Nothing here closes the dialog after a valid name; the action has to do that, as the one
        // in DlgNewProject::newTarget does.
        if (accept)
            accept();
    });
    Prompt::exec(this);
}

// Does not check the name: the OK handler has done so on the same trimmed text before it runs the
// action. Only ticked definitions go into the preset, in list order.
QVariantMap DlgAddPlatform::saveTargetPreset()
{
    QStringList definitions;
    for (int row = 0; row < m_Definitions->count(); ++row) {
        const QListWidgetItem* item = m_Definitions->item(row);
        if (item->checkState() == Qt::Checked)
            definitions.append(item->text().trimmed());
    }
    QVariantMap preset;
    preset.insert(QStringLiteral("Name"), m_Name->text().trimmed());
    preset.insert(QStringLiteral("Description"), m_Description->text().trimmed());
    preset.insert(QStringLiteral("Definitions"), definitions);
    TargetPresetStore(m_Settings).store(preset);
    return preset;
}

// Works in two passes: the first combines the Set masks of the ticked definitions, the second
// strikes out unticked ones that clash with the result or lack something. With one ticked entry of
// Set 1, provided is 1: an entry of Set 1 is taken, and one with Require 2 is missing it, as 2 & 1
// is 0. Ticking an entry of Set 2 makes provided 3 and frees the latter. A zero mask blocks
// nothing.
void DlgAddPlatform::updateDefinitionMarks()
{
    if (!m_Targets)
        return;
    const QMap<QString, TargetDefinitionEntry>& known = m_Targets->definitionsByName;
    int provided = 0;
    for (int row = 0; row < m_Definitions->count(); ++row) {
        const QListWidgetItem* item = m_Definitions->item(row);
        const auto it = known.constFind(item->text().trimmed());
        if (item->checkState() == Qt::Checked && it != known.constEnd())
            provided |= it->Set;
    }
    // setFont raises itemChanged, which would lead back into this method. The earlier value is
    // restored, not false, so that a caller's own quiet section stays quiet.
    const bool quiet = m_Quiet;
    m_Quiet = true;
    for (int row = 0; row < m_Definitions->count(); ++row) {
        QListWidgetItem* item = m_Definitions->item(row);
        const auto it = known.constFind(item->text().trimmed());
        if (item->checkState() == Qt::Checked || it == known.constEnd())
            continue;
        const bool missing = (it->Require & provided) != it->Require;
        const bool taken = (it->Set & provided) != 0;
        setStrikeOut(item, missing || taken);
    }
    m_Quiet = quiet;
}

void DlgAddPlatform::newDefine()
{
    const QString text = TargetPresetStore::cleanDefinition(m_Define->text());
    if (text.isEmpty())
        return;
    m_Quiet = true;
    auto* item = new QListWidgetItem(text, m_Definitions);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    m_Quiet = false;
    m_Define->clear();
    updateDefinitionMarks();
}

void DlgAddPlatform::definitionChanged(QListWidgetItem* item)
{
    if (m_Quiet)
        return;
    // The mark still shows the state before this click, because the marks are refreshed only
    // afterwards. Unticking raises itemChanged again, hence the flag around it.
    if (isStruckOut(item) && item->checkState() != Qt::Unchecked) {
        m_Quiet = true;
        item->setCheckState(Qt::Unchecked);
        m_Quiet = false;
    }
    updateDefinitionMarks();
}
