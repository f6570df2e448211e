/*
 * Drives the New Project dialog and its Add Target dialog without a user, over four invented
 * definitions and one settings preset; the last test loads the shipped ones instead. A test
 * installs a StepResponder and then opens Add Target, and the responder runs the test's steps on
 * the dialog before the opening call returns. The steps check the dialog itself, and the test
 * afterwards looks at the stored presets, the target list or the count of accepted dialogs.
 */
#include "CreationFixture.h"

#include <DlgAddPlatform.h>
#include <DlgNewProject.h>
#include <TargetPresetStore.h>

#include <HeadlessRules.h>
#include <Prompt.h>
#include <PromptResponder.h>
#include <ScriptedPrompts.h>
#include <SettingsTarget.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <functional>

namespace {

// Answers each prompt by running a test's own steps on it.
class StepResponder : public PromptResponder
{
public:
    // Members are initialised in the order of their declaration, so the steps are in place before
    // setResponder() makes this object the one asked. The responder it replaced is put back on
    // destruction, so nested ones must end in reverse order.
    explicit StepResponder(std::function<void(const PromptRequest&)> steps)
        : m_Steps(std::move(steps))
        , m_Previous(Prompt::setResponder(this))
    { }
    ~StepResponder() override { Prompt::setResponder(m_Previous); }
    PromptAnswer answer(const PromptRequest& request) override
    {
        ++asked;
        // The steps may open another prompt, such as a refusal message, which comes back into this
        // function; `asked` counts those too.
        m_Steps(request);
        PromptAnswer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    }
    int asked = 0;

private:
    std::function<void(const PromptRequest&)> m_Steps;
    PromptResponder* m_Previous;
};

// P and Q both set bit 1, so they exclude each other; R sets bit 4 and requires bit 2, which only
// S sets; S is ticked by default. Each entry goes into both the list and the map by name, and the
// one preset, "Board", has no definitions.
SettingsTarget markTargets()
{
    SettingsTarget targets;
    const std::tuple<const char*, int, int, bool> definitions[]
        = {{"P", 1, 0, false}, {"Q", 1, 0, false}, {"R", 4, 2, false}, {"S", 2, 0, true}};
    for (const auto& [name, set, require, isDefault] : definitions) {
        TargetDefinitionEntry entry;
        entry.Name = name;
        entry.Set = set;
        entry.Require = require;
        entry.Default = isDefault;
        targets.definitions.append(entry);
        targets.definitionsByName.insert(entry.Name, entry);
    }
    TargetPresetEntry preset;
    preset.Name = "Board";
    preset.Default = true;
    targets.presets.append(preset);
    targets.presetsByName.insert(preset.Name, preset);
    return targets;
}

class AddTargetTest : public CreationFixture
{
protected:
    // The dialog gets the addresses of `targets` and `settings`, so both are declared before it
    // and outlive it. The settings file lies in the test's temporary folder.
    AddTargetTest()
        : targets(markTargets())
        , settings(path("settings.ini"), QSettings::IniFormat)
        , dialog(library.get(), &targets, &settings)
    {
        HeadlessRules::apply();
    }

    DlgAddPlatform* add() { return dialog.addTargetDialog(); }

    QListWidgetItem* definition(const QString& name)
    {
        const QList<QListWidgetItem*> items = add()->definitionList()->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? nullptr : items.first();
    }

    // The marks of the definition list as "name:checked/struck".
    QStringList marks()
    {
        QStringList result;
        QListWidget* list = add()->definitionList();
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            result.append(item->text() + ":" + (item->checkState() == Qt::Checked ? "x" : "-")
                + (item->font().strikeOut() ? "s" : "") + (item->font().bold() ? "b" : ""));
        }
        return result;
    }

    // Leaves the target list filled with the settings presets and the user's, so user presets that
    // a test needs in the list are stored before this call. The scripted prompts end with this
    // function: a StepResponder installed earlier does not count this prompt and answers again
    // afterwards.
    void openNewProject()
    {
        ScriptedPrompts prompts;
        prompts.result(QDialog::Rejected);
        dialog.newProject();
    }

    SettingsTarget targets;
    QSettings settings;
    DlgNewProject dialog;
};

TEST_F(AddTargetTest, SetBitsExcludeAndRequireBitsGateDefinitions)
{
    StepResponder responder([this](const PromptRequest&) {
        EXPECT_EQ(add()->nameField()->text(), "New Target");
        EXPECT_EQ(add()->descriptionField()->text(), "A new build target platform");
        // S (ticked by default) provides bit 2, so R needs nothing more.
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-", "S:x"}));
        // No ticked definition now sets bit 2, which R requires, so R is struck out.
        definition("S")->setCheckState(Qt::Unchecked);
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-s", "S:-"}));
        // P takes bit 1, which Q sets too, so Q is struck out.
        definition("P")->setCheckState(Qt::Checked);
        EXPECT_EQ(marks(), QStringList({"P:x", "Q:-s", "R:-s", "S:-"}));
        // Ticking a struck-out definition unticks it at once.
        definition("Q")->setCheckState(Qt::Checked);
        EXPECT_EQ(marks(), QStringList({"P:x", "Q:-s", "R:-s", "S:-"}));
        definition("P")->setCheckState(Qt::Unchecked);
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-s", "S:-"}));
        // A definition of the user's own is never struck out.
        add()->defineField()->setText(" MY DEF\t=1 ");
        add()->newDefineButton()->click();
        // This text cleans to nothing and the click adds no item, so the list grows by "MYDEF=1"
        // alone.
        add()->defineField()->setText(" \t ");
        add()->newDefineButton()->click();
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-s", "S:-", "MYDEF=1:xb"}));
        definition("MYDEF=1")->setCheckState(Qt::Unchecked);
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-s", "S:-", "MYDEF=1:-b"}));
    });
    openNewProject();
    dialog.newTargetButton()->click();
    EXPECT_EQ(responder.asked, 1);
    EXPECT_TRUE(TargetPresetStore(&settings).presets().isEmpty()) << "nothing stored without OK";

    // A new opening starts afresh.
    StepResponder again([this](const PromptRequest&) {
        EXPECT_EQ(marks(), QStringList({"P:-", "Q:-", "R:-", "S:x"}));
        EXPECT_TRUE(add()->defineField()->text().isEmpty());
    });
    dialog.newTargetButton()->click();
}

TEST_F(AddTargetTest, OkStoresThePresetAndTicksItsItem)
{
    // The returned steps run later, so name and define are captured by value. The blanks put
    // around name and description check that both are stored trimmed.
    auto fill = [this](const QString& name, const QString& define) {
        return [this, name, define](const PromptRequest&) {
            add()->nameField()->setText(" " + name + " ");
            add()->descriptionField()->setText(" about it ");
            definition("P")->setCheckState(Qt::Checked);
            add()->defineField()->setText(define);
            add()->newDefineButton()->click();
            add()->okButton()->click();
        };
    };
    openNewProject();
    {
        StepResponder responder(fill("Mine", "X=1"));
        dialog.newTargetButton()->click();
    }
    {
        // The same name again replaces the stored preset and keeps the item.
        StepResponder responder(fill("Mine", "Y=2"));
        dialog.newTargetButton()->click();
    }
    {
        // A user preset named like a Target.config preset makes that item bold.
        StepResponder responder(fill("Board", "Z"));
        dialog.newTargetButton()->click();
    }
    const QVariantMap stored = TargetPresetStore(&settings).presets();
    EXPECT_EQ(stored.keys(), QStringList({"Board", "Mine"}));
    const QVariantMap mine = stored.value("Mine").toMap();
    EXPECT_EQ(mine.value("Name").toString(), "Mine");
    EXPECT_EQ(mine.value("Description").toString(), "about it");
    // P was ticked by the steps, S by default, and Y=2 came from the field. X=1 is absent because
    // storing the same name replaces the whole preset and the dialog starts afresh at each
    // opening.
    EXPECT_EQ(mine.value("Definitions").toStringList(), QStringList({"P", "S", "Y=2"}));

    QListWidget* list = dialog.targetList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Board");
    EXPECT_EQ(list->item(1)->text(), "Mine");
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(list->item(row)->font().bold());
        EXPECT_EQ(list->item(row)->checkState(), Qt::Checked);
    }
}

// The name becomes a build target's, which names folders of the project:
// OK refuses a name that cannot, says why and keeps the dialog open.
TEST_F(AddTargetTest, OkRefusesNamesThatCannotNameATargetsFolders)
{
    openNewProject();
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(".."), QStringLiteral("a/b"),
             QStringLiteral("../../escaped"), QStringLiteral("back\\slash"), QStringLiteral("bell\a")}) {
        QStringList said;
        int accepted = 0;
        StepResponder responder([&](const PromptRequest& request) {
            // The refusal is itself a prompt and reaches this same responder while OK is being
            // clicked. Its dialog is not add(), so it is recorded and left; without the return the
            // steps would click OK again for each message.
            if (request.dialog != add()) {
                said << request.title + ": " + request.text;
                return;
            }
            add()->nameField()->setText(name);
            add()->okButton()->click();
        });
        // Called directly, with a counter in place of the New Project dialog's own action, so the
        // test can see whether OK was accepted.
        add()->showAddTargetDialog([&accepted] { ++accepted; });
        // The accept action, which stores the preset and closes, never ran.
        EXPECT_EQ(accepted, 0) << name.toStdString();
        ASSERT_EQ(said.size(), 1) << name.toStdString();
        EXPECT_TRUE(said.first().startsWith("Invalid target name: ")) << said.first().toStdString();
    }
    EXPECT_TRUE(TargetPresetStore(&settings).presets().isEmpty());
    EXPECT_EQ(dialog.targetList()->count(), 1);

    // A name with spaces around it is taken trimmed.
    StepResponder responder([this](const PromptRequest&) {
        add()->nameField()->setText("  Lab board  ");
        add()->okButton()->click();
    });
    dialog.newTargetButton()->click();
    EXPECT_EQ(TargetPresetStore(&settings).presets().keys(), QStringList{"Lab board"});
}

TEST_F(AddTargetTest, StoredPresetsWhoseNamesCannotNameATargetsFoldersAreNotOffered)
{
    // The store takes any name, so writing through it bypasses the check behind the dialog's OK.
    // The target list has to leave out three of these four when it is filled.
    TargetPresetStore store(&settings);
    for (const char* name : {"../../escaped", "a/b", "..", "Mine"})
        store.store({{"Name", name}, {"Definitions", QStringList{"P"}}});
    openNewProject();
    QStringList offered;
    for (int row = 0; row < dialog.targetList()->count(); ++row)
        offered << dialog.targetList()->item(row)->text();
    EXPECT_EQ(offered, QStringList({"Board", "Mine"}));
}

TEST_F(AddTargetTest, ReturnInTheDefineFieldAddsADefinitionAndKeepsTheDialogOpen)
{
    int accepted = 0;
    StepResponder responder([&](const PromptRequest& request) {
        // The field can hold the focus only in an active window, so the dialog is shown first. A
        // failed ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(HeadlessRules::showActive(request.dialog));
        add()->defineField()->setFocus();
        ASSERT_TRUE(add()->defineField()->hasFocus());
        add()->defineField()->setText("RET");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent() returns after the key is handled, and it offers a key the field ignores to
        // the parent widgets, where a QDialog would press its default button. The checks below
        // therefore see both effects.
        QApplication::sendEvent(add()->defineField(), &press);
        EXPECT_TRUE(definition("RET"));
        EXPECT_EQ(accepted, 0);
        EXPECT_TRUE(request.dialog->isVisible());
        request.dialog->hide();
    });
    add()->showAddTargetDialog([&accepted] { ++accepted; });
    EXPECT_EQ(responder.asked, 1);
    EXPECT_EQ(accepted, 0);
}

TEST_F(AddTargetTest, DeleteTargetRestoresSettingsPresetsAndRemovesUserOnes)
{
    // "Board" covers a settings preset of the same name, while "Mine" is the user's alone:
    // deleting the first brings the settings preset back, deleting the second removes the item.
    TargetPresetStore store(&settings);
    store.store({{"Name", "Board"}, {"Definitions", QStringList{"Q"}}});
    store.store({{"Name", "Mine"}, {"Definitions", QStringList{"P"}}});
    openNewProject();
    QListWidget* list = dialog.targetList();
    ASSERT_EQ(list->count(), 2);
    // isHidden() reads the button's own state, while isVisible() would also be false whenever the
    // dialog itself is not shown.
    EXPECT_TRUE(dialog.deleteTargetButton()->isHidden());

    list->setCurrentRow(1);
    EXPECT_FALSE(dialog.deleteTargetButton()->isHidden());
    dialog.deleteTargetButton()->click();
    EXPECT_TRUE(dialog.deleteTargetButton()->isHidden());
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->font().bold());

    // The button waits for the user to choose a bold item.
    list->setCurrentRow(-1);
    // The row signal comes only on a change, so the step over -1 makes choosing row 0 count even
    // if it was current already.
    list->setCurrentRow(0);
    EXPECT_FALSE(dialog.deleteTargetButton()->isHidden());
    dialog.deleteTargetButton()->click();
    EXPECT_TRUE(dialog.deleteTargetButton()->isHidden());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Board");
    EXPECT_FALSE(list->item(0)->font().bold());
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(store.presets().isEmpty());

    // A normal item never shows the button.
    list->setCurrentRow(-1);
    list->setCurrentRow(0);
    EXPECT_TRUE(dialog.deleteTargetButton()->isHidden());
}

// Every shipped preset can be made again in the Add Target dialog: its
// definitions can all be ticked, one after the other, and OK stores them.
TEST_F(CreationFixture, EveryShippedPresetCanBeDescribedInTheAddTargetDialog)
{
    SettingsTarget targets;
    targets.load();
    ASSERT_FALSE(targets.presets.isEmpty());
    QSettings settings(path("settings.ini"), QSettings::IniFormat);
    DlgNewProject dialog(library.get(), &targets, &settings);
    DlgAddPlatform* add = dialog.addTargetDialog();
    {
        ScriptedPrompts prompts;
        prompts.result(QDialog::Rejected);
        dialog.newProject();
    }
    for (const TargetPresetEntry& preset : targets.presets) {
        SCOPED_TRACE(preset.Name.toStdString());
        StepResponder responder([&](const PromptRequest&) {
            QListWidget* list = add->definitionList();
            // Definitions ticked by default would otherwise end up in the stored preset or strike
            // out ones it needs.
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setCheckState(Qt::Unchecked);
            for (const QString& name : preset.Definitions) {
                const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1) << name.toStdString();
                // Checked at its turn, with the preset's earlier definitions already ticked, so a
                // preset whose definitions exclude each other, or that names one before the one it
                // requires, fails here.
                EXPECT_FALSE(items.first()->font().strikeOut()) << name.toStdString();
                items.first()->setCheckState(Qt::Checked);
                EXPECT_EQ(items.first()->checkState(), Qt::Checked) << name.toStdString();
            }
            add->nameField()->setText(preset.Name + " again");
            add->okButton()->click();
        });
        dialog.newTargetButton()->click();
        QStringList stored = TargetPresetStore(&settings).definitions(preset.Name + " again", nullptr);
        QStringList expected = preset.Definitions;
        // The stored order need not be the preset's own, so both lists are sorted before they are
        // compared.
        stored.sort();
        expected.sort();
        EXPECT_EQ(stored, expected);
    }
}

} // namespace
