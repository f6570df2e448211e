/*
 * Checks how a file link turns the name it is given into a stored form and an absolute path. The
 * tests work on an unsaved project named proj/Demo.kro and add links to its root folder, then
 * compare the "fileName" property with what the getters return. Paths are stored relative to the
 * project directory, or behind a placeholder when they lie below the library root. The process
 * sits in an unrelated directory meanwhile, so a name resolved against it would give a visibly
 * wrong path.
 */
#include "WorkcoreFixture.h"

#include "ProjectFileLink.h"
#include "ProjectFolder.h"

#include <QDir>

namespace {

class ProjectFileNames : public WorkcoreFixture
{
protected:
    void SetUp() override
    {
        WorkcoreFixture::SetUp();
        QDir().mkpath(path("proj/Screens"));
        QDir().mkpath(path("lib/Lib"));
        QDir().mkpath(path("elsewhere"));
        m_Project = newProject(path("proj/Demo.kro"));
        m_Root = rootOf(m_Project);
        // The current directory belongs to the whole process, so it is kept here for TearDown to
        // put back before later tests run.
        m_SavedCurrent = QDir::currentPath();
        // Names must never depend on the process's current directory.
        QDir::setCurrent(path("elsewhere"));
    }

    void TearDown() override
    {
        QDir::setCurrent(m_SavedCurrent);
        WorkcoreFixture::TearDown();
    }

    QSharedPointer<ProjectFileLink> m_Project;
    QSharedPointer<ProjectFolder> m_Root;
    QString m_SavedCurrent;
};

TEST_F(ProjectFileNames, StoredAndAbsoluteForms)
{
    setLibraryRoot(path("lib"));
    struct Case
    {
        QString given;
        QString stored;
        QString absolute;
    };
    // "Screens/../Main.page" is cleaned to "Main.page" and then resolved below proj. The empty
    // name stays empty in both forms instead of turning into the project directory.
    const Case cases[] = {
        {path("proj/Screens/Main.page"), "Screens/Main.page", path("proj/Screens/Main.page")},
        {path("proj/Main.page"), "Main.page", path("proj/Main.page")},
        {"Screens/../Main.page", "Main.page", path("proj/Main.page")},
        {path("lib/Lib/Lib.h"), "%KRO30_LIBRARIES%/Lib/Lib.h", path("lib/Lib/Lib.h")},
        // A sibling that merely shares the library's name as a prefix.
        {path("lib2/Other.h"), "../lib2/Other.h", path("lib2/Other.h")},
        {path("elsewhere/File.page"), "../elsewhere/File.page", path("elsewhere/File.page")},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        QSharedPointer<ProjectFileLink> link = addLink(m_Root, c.given);
        EXPECT_EQ(link->getProperty("fileName").toString(), c.stored);
        EXPECT_EQ(link->getFileName(), c.absolute);
        EXPECT_EQ(link->getRelativeFileName(), c.stored);
        EXPECT_EQ(link->externalizeProperty("fileName"), c.stored);
    }
}

TEST_F(ProjectFileNames, LibraryPlaceholder)
{
    const QString stored = "%KRO30_LIBRARIES%/Lib/Lib.h";
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "Main.page");
    // Setting the property directly stores the placeholder text as it stands. The fixture has
    // unset the library variable, so nothing replaces it yet.
    link->setProperty("fileName", stored);

    // Without a usable library root the placeholder stays and resolves below
    // the project directory.
    EXPECT_EQ(link->getFileName(), path("proj/%KRO30_LIBRARIES%/Lib/Lib.h"));
    setLibraryRoot(path("missing"));
    EXPECT_EQ(link->getFileName(), path("proj/%KRO30_LIBRARIES%/Lib/Lib.h"));
    EXPECT_EQ(link->getRelativeFileName(nullptr, path("missing/x.h")), path("missing/x.h"));

    // An uncleaned library root still gives clean paths both ways.
    setLibraryRoot(path("proj") + "/../lib/");
    EXPECT_EQ(link->getFileName(), path("lib/Lib/Lib.h"));
    EXPECT_EQ(link->getRelativeFileName(), stored);
    EXPECT_EQ(link->getRelativeFileName(nullptr, path("lib/Lib/Lib.h")), stored);

    // With the library unset a file outside the project keeps a plain path.
    qunsetenv("KRO30_LIBRARIES");
    // The folder supplies the project directory to be relative to. With a null folder there is no
    // such base, so the path comes back absolute.
    EXPECT_EQ(link->getRelativeFileName(m_Root, path("lib/Lib/Lib.h")), "../lib/Lib/Lib.h");
    EXPECT_EQ(link->getRelativeFileName(nullptr, path("lib/Lib/Lib.h")), path("lib/Lib/Lib.h"));
}

TEST_F(ProjectFileNames, ProxyIsNamedAfterItsFile)
{
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, path("proj/Screens/Main.page"));
    EXPECT_EQ(link->getName(), "Main.page");
    link->setFileName(path("proj/Other.logic"));
    EXPECT_EQ(link->getName(), "Other.logic");
    EXPECT_EQ(link->getProperty("fileName").toString(), "Other.logic");
}

TEST_F(ProjectFileNames, BaseNameIsAnIdentifier)
{
    // A leading underscore or digit is replaced by "C", a space becomes an underscore, and the
    // name is cut at its first dot, so "Main.v2.page" gives "Main".
    const char* const cases[][2] = {
        {"_Main.page", "CMain"},
        {"1Screen.page", "CScreen"},
        {"My Screen.page", "My_Screen"},
        {"Main.page", "Main"},
        {"Main.v2.page", "Main"},
    };
    for (const auto& c : cases) {
        QSharedPointer<ProjectFileLink> link = addLink(m_Root, c[0]);
        EXPECT_EQ(link->getBaseName(), QString(c[1])) << c[0];
    }
}

TEST_F(ProjectFileNames, RootLinkUsesItsOwnName)
{
    EXPECT_EQ(m_Project->getFileName(), path("proj/Demo.kro"));
    EXPECT_EQ(m_Root->getWorkingDirectory(), path("proj"));
}

} // namespace
