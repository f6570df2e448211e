/*
 * Opens project files written to the fixture's folder in a main window and checks what the window,
 * the project model and the disk hold afterwards. The first tests start from projects in the
 * current format and look at targets, library links, selectors and the problem log. The
 * OldFormatTest ones start from kro3 files, where a ScriptedPrompts must be in place before
 * openProject is called, because it answers the upgrade question. The last test calls
 * ProjectOpener directly, without opening anything in the window.
 */
#include "ProjectFixture.h"

#include <ProjectOpener.h>

#include <ProblemLog.h>

#include <QComboBox>
#include <QDomDocument>
#include <QListWidget>
#include <QSettings>

namespace {

using ProjectOpeningTest = ProjectFixture;

// A null root gives an empty list, so a project that did not load fails the comparison instead of
// crashing the test.
QVariantList targetsOf(const QSharedPointer<BaseObject>& root)
{
    return root ? root->getProperty("_targets").toList() : QVariantList();
}

TEST_F(ProjectOpeningTest, ProjectsWithoutTargetsGetTheGenericTargetsAndEachMissingLibraryOnce)
{
    struct Case
    {
        QStringList targets;
        QStringList links;
        // True where the two generic targets are expected; the other cases skip the checks of
        // definitions and of saving again.
        bool defaults;
        QStringList children;
    };
    // The comparison includes the order, which is not that of the links in the file: the third
    // case writes Framework before Ixa_Hal and expects Ixa_Hal first.
    const QStringList all = {"VX_Ixa_Hal.kro", "VX_Kro_Framework.kro", "VX_Kro_Widgets.kro"};
    // No target at all and a lone "Default" both count as having none. In the third case the link
    // with the kro3 suffix already stands for its library, so it keeps its name and only the
    // widgets link is added. A project with a target of its own gets neither targets nor links.
    const Case cases[] = {
        {{}, {}, true, all},
        {{"Default"}, {}, true, all},
        {{"Default"}, {"VX_Kro_Framework.kro", "VX_Ixa_Hal.kro3"}, true,
            {"VX_Ixa_Hal.kro3", "VX_Kro_Framework.kro", "VX_Kro_Widgets.kro"}},
        {{"Mine"}, {}, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own file, P0.kro to P3.kro, so what one case saves cannot reach the
        // next.
        const QString name = QString("P%1.kro").arg(n++);
        window().openProject(writeProject(name, c.targets, c.links));
        ASSERT_TRUE(root()) << name.toStdString();
        EXPECT_EQ(childNames(), c.children) << name.toStdString();
        if (!c.defaults) {
            EXPECT_EQ(targetsOf(root()), QVariantList{"Mine"});
            continue;
        }
        EXPECT_EQ(targetsOf(root()), (QVariantList{"QB215 Generic", "VX111 Generic"}));
        // Each target carries its own definition, so the value is asked for by target name.
        EXPECT_EQ(root()->getPropertyTarget("definitions", "QB215 Generic").toList(), QVariantList{"QB215_GENERIC"});
        EXPECT_EQ(root()->getPropertyTarget("definitions", "VX111 Generic").toList(), QVariantList{"VX111_GENERIC"});

        // Saved and opened again, nothing is added a second time.
        ASSERT_TRUE(window().project()->save());
        window().openProject(path(name));
        EXPECT_EQ(childNames(), c.children) << name.toStdString();
    }
}

TEST_F(ProjectOpeningTest, TheSelectorsTakeTheProjectsTargetsAndTheRememberedOnes)
{
    const QString project = writeProject("Demo.kro", {"QB215 Generic", "VX111 Generic"});
    QFile state(MainWindow::localStateFileName(project));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    // The remembered target is the second of the two, so a selector that simply stayed on its
    // first entry would fail.
    state.write("<LocalState><OpenedProjectFiles/><UserOptions><BuildTarget>VX111 "
                "Generic</BuildTarget><Programmer>P2</Programmer>"
                "</UserOptions></LocalState>");
    // QFile buffers its writes, so the text must be flushed by closing before the window reads the
    // file.
    state.close();
    window().openProject(project);
    auto* targets = window().findChild<QComboBox*>("BuildTargetCombo");
    ASSERT_TRUE(targets);
    EXPECT_TRUE(targets->isEnabled());
    EXPECT_EQ(targets->count(), 2);
    EXPECT_EQ(targets->currentText(), "VX111 Generic");
    // The remembered choice has to reach the project's own property too, not just the combo box.
    EXPECT_EQ(window().project()->getProperty("_target").toString(), "VX111 Generic");
    EXPECT_EQ(window().findChild<QComboBox*>("ProgrammerCombo")->currentText(), "P2");
    EXPECT_EQ(m_Host->toolchainDefinitions, QStringList{"LINUX"});
}

TEST_F(ProjectOpeningTest, ReportsOfProjectObjectsGoWithTheObjects)
{
    const QString project = writeProject("Demo.kro", {"QB215 Generic"}, {}, {"a.logic"});
    // The project still lists the document, but its file is gone, so opening it below leaves a
    // report in the log.
    QFile::remove(path("a.logic"));
    window().openProject(project);
    auto a = file("a.logic");
    ASSERT_TRUE(a);
    a->open();
    // Reads the list afresh on each call, so the same lambda serves before and after the removal;
    // without a list widget it returns nothing.
    auto groups = [this] {
        QStringList found;
        auto* list = window().problemLog()->findChild<QListWidget*>();
        for (int row = 0; list && row < list->count(); ++row)
            found.append(list->item(row)->data(ProblemLog::GroupRole).toString());
        return found;
    };
    // The group name contains the object's address, so it is built once, before the removal, and
    // compared again after it.
    const QString group = "BaseObjectLog::" + QString::number(quintptr(a.data()));
    EXPECT_TRUE(groups().contains(group)) << groups().join(", ").toStdString();

    root()->remove(a);
    EXPECT_FALSE(groups().contains(group)) << "cleared with the removed file";
}

class OldFormatTest : public ProjectFixture
{
protected:
    // An older project with the widgets link named, one without a name, one
    // nested deeper and another library's link; derived folders beside it.
    QString writeOldProject(const QString& name)
    {
        QFile file(path(name));
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Just the first link has a fileName; Other.kro3 and the link inside folder F carry only a
        // _name.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<_ProjectRoot _name=\"Old\">"
                   "<_ProjectRootLink _name=\"VX_Kro_Widgets.kro3\" fileName=\"W/VX_Kro_Widgets.kro3\"/>"
                   "<_ProjectRootLink _name=\"Other.kro3\"/>"
                   "<_ProjectFolder _name=\"F\"><_ProjectRootLink _name=\"VX_Kro_Widgets.kro3\"/></_ProjectFolder>"
                   "</_ProjectRoot>");
        file.close();
        for (const char* folder : {"Build/Default", "Generated/Default", "Cache/Default"}) {
            QDir(m_Dir.path()).mkpath(folder);
            // A file inside each folder means an upgrade must remove contents, not just empty
            // directories.
            QFile marker(path(folder) + "/old.txt");
            EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        return path(name);
    }

    QDomDocument read(const QString& file)
    {
        QDomDocument document;
        QFile input(file);
        EXPECT_TRUE(input.open(QIODevice::ReadOnly));
        EXPECT_TRUE(document.setContent(&input));
        return document;
    }
};

TEST_F(OldFormatTest, UpgradeRenamesRemovesDerivedFoldersAndRewritesOnlyTheNamedLink)
{
    // The upper-case suffix must be recognised as well, and the new name still ends in lower-case
    // kro.
    const QString old = writeOldProject("Project.KRO3");
    // Puts the old path in the recent list, where the new path is expected in first place after
    // the upgrade.
    window().addRecentProject(old);
    ScriptedPrompts prompts;
    prompts.result(QMessageBox::Ok);
    window().openProject(old);

    // Stops here on a mismatch, because first() below needs a prompt to exist.
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, "Project Upgrade Required");
    EXPECT_FALSE(QFileInfo::exists(old));
    ASSERT_TRUE(QFileInfo::exists(path("Project.kro")));
    for (const char* folder : {"Build/Default", "Generated/Default", "Cache/Default"})
        EXPECT_FALSE(QFileInfo::exists(path(folder) + "/old.txt")) << folder;

    const QDomElement rootElement = read(path("Project.kro")).documentElement();
    const QDomElement widgets = rootElement.firstChildElement("_ProjectRootLink");
    EXPECT_EQ(widgets.attribute("_name"), "VX_Kro_Widgets.kro");
    // The relative path W/... gives way to one that starts with the library variable, which stays
    // unexpanded in the file.
    EXPECT_EQ(widgets.attribute("fileName"), "%KRO30_LIBRARIES%/VX_Kro_Widgets/VX_Kro_Widgets.kro");
    // Other.kro3 is not the widgets library, so even its old suffix must survive.
    EXPECT_EQ(widgets.nextSiblingElement().attribute("_name"), "Other.kro3");
    EXPECT_EQ(
        rootElement.firstChildElement("_ProjectFolder").firstChildElement().attribute("_name"), "VX_Kro_Widgets.kro3")
        << "nested links stay as they are";

    EXPECT_EQ(window().settings()->value("MainWindow/RecentProjects").toStringList().first(), path("Project.kro"));
    EXPECT_EQ(window().currentProjectPath(), path("Project.kro"));
}

TEST_F(OldFormatTest, TheReopenedProjectAloneGetsTheDefaultTargets)
{
    writeProject("Mine.kro", {"Own"});
    const QString old = path("Mine.kro3");
    // The content is that of a current project; the suffix alone makes it old.
    ASSERT_TRUE(QFile::rename(path("Mine.kro"), old));
    {
        // The block limits the scripted answer to this one opening.
        ScriptedPrompts prompts;
        prompts.result(QMessageBox::Ok);
        window().openProject(old);
    }
    ASSERT_TRUE(root());
    // The upgrade replaces "Own" with the generic targets, although a project with its own target
    // normally keeps it.
    EXPECT_EQ(targetsOf(root()), (QVariantList{"QB215 Generic", "VX111 Generic"}));

    // The same window opens a second project with the same target, to show that the forced
    // defaults do not carry over.
    window().openProject(writeProject("Next.kro", {"Own"}));
    EXPECT_EQ(targetsOf(root()), QVariantList{"Own"});
}

TEST_F(OldFormatTest, IgnoreAndDamagedFilesChangeNothing)
{
    const QString old = writeOldProject("Keep.kro3");
    {
        ScriptedPrompts prompts;
        prompts.result(QMessageBox::Ignore);
        window().openProject(old);
    }
    EXPECT_TRUE(QFileInfo::exists(old));
    // Ignoring the upgrade leaves the window without a project; the old file is not opened as it
    // is.
    EXPECT_FALSE(window().project());

    QFile damaged(path("Bad.kro3"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The inner tag is never closed, so the XML cannot be parsed.
    damaged.write("<_ProjectRoot><unclosed></_ProjectRoot>");
    damaged.close();
    ScriptedPrompts prompts;
    // Two answers are needed: one for the upgrade question and one for the message that it failed.
    prompts.result(QMessageBox::Ok).button(QMessageBox::Ok);
    window().openProject(path("Bad.kro3"));
    EXPECT_TRUE(QFileInfo::exists(path("Bad.kro3"))) << "not renamed";
    EXPECT_FALSE(QFileInfo::exists(path("Bad.kro")));
    // The folders were made beside Keep.kro3 by writeOldProject, so an upgrade that cleared them
    // before it had parsed the project would be caught here.
    EXPECT_TRUE(QFileInfo::exists(path("Build/Default"))) << "derived folders kept";
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_TRUE(prompts.asked().last().text.startsWith("The project could not be upgraded."));
}

TEST_F(OldFormatTest, OnlyTheFileSuffixCounts)
{
    EXPECT_TRUE(ProjectOpener::isOldFormat("/a/b.KRO3"));
    EXPECT_TRUE(ProjectOpener::isOldFormat("/a/b.kro3"));
    EXPECT_FALSE(ProjectOpener::isOldFormat("/a/x.kro3/b.kro"));
    EXPECT_FALSE(ProjectOpener::isOldFormat("/a/x.project.kro"));

    // The folder carries the old suffix too. Replacing it throughout the path would give
    // in.kro/P.kro, in a folder that does not exist.
    QDir(m_Dir.path()).mkpath("in.kro3");
    QFile file(path("in.kro3/P.kro3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<_ProjectRoot/>");
    file.close();
    EXPECT_EQ(ProjectOpener::convertOldFormat(path("in.kro3/P.kro3")), path("in.kro3/P.kro"));
    EXPECT_TRUE(QFileInfo::exists(path("in.kro3/P.kro")));

    // An existing project of the new name is never overwritten.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first conversion moved P.kro3 away, so this writes it again beside the P.kro that now
    // exists.
    file.write("<_ProjectRoot/>");
    file.close();
    QString error;
    // Failure is an empty path, with the reason in the optional error argument.
    EXPECT_TRUE(ProjectOpener::convertOldFormat(path("in.kro3/P.kro3"), &error).isEmpty());
    EXPECT_TRUE(error.contains("already exists"));
}

} // namespace
