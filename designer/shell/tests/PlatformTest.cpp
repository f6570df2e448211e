/*
 * Checks platform helpers and the dark palette one at a time: where the data folder is found,
 * which variables describe it, which programs resolve and which colours are used. The search tests
 * first build a small tree under a temporary root, where a TinyCC subfolder marks a data folder,
 * and then pass the program and working folders to the search explicitly.
 */
#include <StyleOverride.h>
#include <platform/DataFolderEnvironment.h>
#include <platform/DataFolderSearch.h>
#include <platform/ProgramResolver.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DataFolderSearchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }

    // Creates missing parents too and accepts a folder that already exists. The path is returned
    // cleaned because results are compared as plain strings.
    QString make(const QString& relative)
    {
        const QString folder = m_Dir.path() + "/" + relative;
        EXPECT_TRUE(QDir().mkpath(folder));
        return QDir::cleanPath(folder);
    }

    QTemporaryDir m_Dir;
};

TEST_F(DataFolderSearchTest, ProgramFolderWinsOverTheWorkingDirectory)
{
    const QString program = make("app");
    make("app/TinyCC");
    const QString working = make("work");
    make("work/TinyCC");
    const auto result = DataFolderSearch::find(program, working);
    EXPECT_EQ(result.folder, program + "/");
    EXPECT_FALSE(result.fromWorkingDirectory);
}

TEST_F(DataFolderSearchTest, InstallPrefixComesBeforeTheWorkingDirectory)
{
    const QString program = make("usr/bin");
    // From usr/bin the match lies one level up and then down into share/Loomwright.
    make("usr/share/Loomwright/TinyCC");
    const QString working = make("work");
    make("work/TinyCC");
    const auto result = DataFolderSearch::find(program, working);
    EXPECT_EQ(result.folder, QDir::cleanPath(m_Dir.path() + "/usr/share/Loomwright") + "/");
    EXPECT_FALSE(result.fromWorkingDirectory);
}

TEST_F(DataFolderSearchTest, WorkingDirectoryCandidatesInOrderAndNoFurther)
{
    const QString program = make("app");
    struct Case
    {
        QString dataFolder; // relative to the temporary root, holding TinyCC/
        QString working; // relative to the temporary root
        bool found;
    };
    // Distrib is looked for in the working folder and up to three levels above it. From w4/a/b/c
    // three steps up reach w4 and its Distrib; from w5/a/b/c/d four would be needed, so nothing is
    // found. Each case has its own top folder, so one case cannot satisfy another.
    const Case cases[] = {
        {"w1", "w1", true},
        {"w2/Distrib", "w2", true},
        {"w3/Distrib", "w3/a", true},
        {"w4/Distrib", "w4/a/b/c", true},
        {"w5/Distrib", "w5/a/b/c/d", false},
    };
    for (const Case& c : cases) {
        make(c.dataFolder + "/TinyCC");
        const QString working = make(c.working);
        const auto result = DataFolderSearch::find(program, working);
        if (c.found) {
            EXPECT_EQ(result.folder, QDir::cleanPath(m_Dir.path() + "/" + c.dataFolder) + "/")
                << c.working.toStdString();
            EXPECT_TRUE(result.fromWorkingDirectory);
        } else {
            EXPECT_TRUE(result.folder.isEmpty()) << result.folder.toStdString();
        }
    }
}

TEST(DataFolderEnvironmentTest, EveryVariableEndsInASlash)
{
    // The folder is passed without a trailing slash, so the values below show that set() adds it.
    DataFolderEnvironment::set("/data/x");
    EXPECT_EQ(qgetenv("KRO30_DIR"), "/data/x/");
    EXPECT_EQ(qgetenv("KRO30_TINYCC"), "/data/x/TinyCC/");
    EXPECT_EQ(qgetenv("KRO30_SETTINGS"), "/data/x/Settings/");
    for (const QString& name : DataFolderEnvironment::names())
        EXPECT_TRUE(qgetenv(name.toLatin1()).endsWith('/')) << name.toStdString();
}

TEST(ProgramResolverTest, OnlyAbsoluteFoldersAndPlainNames)
{
    QTemporaryDir dir;
    QFile program(dir.filePath("tool"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // The execute permission is what sets this file apart from the plain one below.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile plain(dir.filePath("data"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    EXPECT_EQ(ProgramResolver::resolve("tool", {"/nonexistent", dir.path()}), QDir::cleanPath(dir.filePath("tool")));
    EXPECT_TRUE(ProgramResolver::resolve("data", {dir.path()}).isEmpty()) << "not executable";
    // Joined and cleaned, this would name the executable created above, yet a name with a path in
    // it must give nothing.
    EXPECT_TRUE(ProgramResolver::resolve("../tool", {dir.path() + "/x"}).isEmpty());
    // Points at the folder that does hold the tool, so only its relative form can explain the
    // empty result.
    const QString relative = QDir::current().relativeFilePath(dir.path());
    EXPECT_TRUE(ProgramResolver::resolve("tool", {relative}).isEmpty()) << "relative folders are never searched";
}

TEST(StyleOverrideTest, DarkPaletteKeepsTipsAndTextsLegible)
{
    const QPalette palette = StyleOverride::darkPalette(QPalette());
    EXPECT_EQ(palette.color(QPalette::Window), QColor(64, 64, 64));
    EXPECT_EQ(palette.color(QPalette::Base), QColor(48, 48, 48));
    EXPECT_EQ(palette.color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor(64, 96, 128));
    EXPECT_NE(palette.color(QPalette::ToolTipBase), palette.color(QPalette::ToolTipText));
}

} // namespace
