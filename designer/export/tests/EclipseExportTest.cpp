/*
 * Runs EclipseExport on a project laid out on disk and checks the files it writes, the messages it
 * raises and the folder it opens at the end. The tests work through members inherited from the
 * fixture: they alter context, line up the answers of the folder dialog in prompts, and afterwards
 * read files, messages and opened folders back. Both ways in are covered, the interactive one with
 * its checks and dialog, and exportTo, which takes a folder or, given an empty path, exports in
 * place.
 */
#include "EclipseExport.h"
#include "ExportFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>

namespace {

class EclipseExportTest : public ExportFixture
{
protected:
    // The provider returns context as it stands at each call, so a test may change it after the
    // exporter was built.
    EclipseExport exporter{nullptr, [this] { return context; }};

    // The links of the written .project: name to location text.
    QMap<QString, QString> links(const QString& root) const
    {
        QDomDocument doc;
        doc.setContent(read(root + QStringLiteral("/.project")));
        QMap<QString, QString> result;
        const QDomNodeList list = doc.elementsByTagName(QStringLiteral("link"));
        for (int i = 0; i < list.size(); ++i) {
            const QDomElement link = list.at(i).toElement();
            // The element after type is either locationURI or location; keeping its tag in the
            // result lets a test tell a path relative to a variable from an absolute one.
            const QDomElement location = link.firstChildElement(QStringLiteral("type")).nextSiblingElement();
            result.insert(link.firstChildElement(QStringLiteral("name")).text(),
                location.tagName() + QLatin1Char(':') + location.text());
        }
        return result;
    }
};

} // namespace

TEST_F(EclipseExportTest, RefusesWithoutProjectForMsvcTargetsAndOverAnEarlierExport)
{
    // No project.
    ExportContext open = context;
    context.projectFile.clear();
    exporter.exportAsEclipseProject();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("No project loaded")});

    // A desktop build target, however its definition is written.
    context = open;
    context.definitions = QStringList{QStringLiteral("A"), QStringLiteral("msvc_export=(1)")};
    exporter.exportAsEclipseProject();
    EXPECT_EQ(prompts.messages().last(),
        QStringLiteral("Current project's build target is only exportable as MSVC project."));
    // The target is checked before the user is asked for a folder.
    EXPECT_EQ(prompts.folderDialogs(), 0);

    // A folder holding only a .project is refused and the dialog comes back.
    context = open;
    write(QStringLiteral("Earlier/.project"), "old");
    prompts.folders = QStringList{path(QStringLiteral("Earlier"))};
    exporter.exportAsEclipseProject();
    EXPECT_EQ(prompts.messages().last(),
        QStringLiteral("Project already exported in this location. Please select an empty folder instead"));
    // Lets a queued second attempt run; the only folder answer is used up by then, so that dialog
    // counts as cancelled.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.folderDialogs(), 2); // the second one was cancelled
    EXPECT_EQ(read(path(QStringLiteral("Earlier/.project"))), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Earlier/VX_Ixa_Hal"))));
    EXPECT_TRUE(desktop.urls.isEmpty());
}

TEST_F(EclipseExportTest, ExportGathersLibrariesSourcesDataAndLinks)
{
    addSource(QStringLiteral("Proj/other/main.c"), QStringLiteral("Demo")); // same file name as Proj/main.c
    const QString root = path(QStringLiteral("Out/New")); // made by the export
    prompts.folders = QStringList{root};
    exporter.exportAsEclipseProject();

    // Covers the kinds of copies: library folders, among them a hidden entry, HAL sources gathered
    // under VX500, a source that is no code, and the build data.
    for (const char* file : {"VX_Ixa_Hal/Lib/libhal.a", "ThirdPartyLib/fatfs/ff.c", "ThirdPartyLib/fatfs/ff.h",
             "Zorl_BSP/Lib/core/boot.s", "Zorl_BSP/Includes/bsp.h", "Zorl_BSP/Includes/.hidden",
             "Demo/Screen__Generated.c", "Demo/Screen.h", "Demo/Upper.C", "Demo/readme.txt",
             "VX_Ixa_Hal/VX500/hal_vx500.c", "VX_Ixa_Hal/VX500/hal_vx500.h", "VX_Ixa_Hal/hal.h", "Data/font.bin"})
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(file))) << file;
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/VX_Ixa_Hal/sim.h")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/VX_Ixa_Hal/hal_msvc.c")));
    // The content shows which main.c won: the copy is still Proj/main.c, not the one added above.
    EXPECT_EQ(read(root + QStringLiteral("/Demo/main.c")), QByteArray("Proj/main.c"));

    const QByteArray project = read(root + QStringLiteral("/.project"));
    EXPECT_TRUE(project.startsWith("<!DOCTYPE projectDescription>")) << project.left(60).constData();
    EXPECT_TRUE(project.contains("<name>Demo</name>"));
    EXPECT_TRUE(project.contains("<triggers>clean,full,incremental,</triggers>"));
    const QMap<QString, QString> expected{
        {QStringLiteral("Demo/Screen__Generated.c"),
            QStringLiteral("locationURI:PROJECT_LOC/Demo/Screen__Generated.c")},
        {QStringLiteral("Demo/Screen.h"), QStringLiteral("locationURI:PROJECT_LOC/Demo/Screen.h")},
        {QStringLiteral("Demo/main.c"), QStringLiteral("locationURI:PROJECT_LOC/Demo/main.c")},
        {QStringLiteral("Demo/Upper.C"), QStringLiteral("locationURI:PROJECT_LOC/Demo/Upper.C")},
        {QStringLiteral("Demo/readme.txt"), QStringLiteral("locationURI:PROJECT_LOC/Demo/readme.txt")},
        {QStringLiteral("VX_Ixa_Hal/hal.h"), QStringLiteral("locationURI:PROJECT_LOC/VX_Ixa_Hal/hal.h")},
        {QStringLiteral("VX_Ixa_Hal/VX500/hal_vx500.c"),
            QStringLiteral("locationURI:PROJECT_LOC/VX_Ixa_Hal/VX500/hal_vx500.c")},
        {QStringLiteral("VX_Ixa_Hal/VX500/hal_vx500.h"),
            QStringLiteral("locationURI:PROJECT_LOC/VX_Ixa_Hal/VX500/hal_vx500.h")},
        {QStringLiteral("ThirdPartyLib/fatfs/ff.c"),
            QStringLiteral("locationURI:PROJECT_LOC/ThirdPartyLib/fatfs/ff.c")},
        {QStringLiteral("ThirdPartyLib/fatfs/ff.h"),
            QStringLiteral("locationURI:PROJECT_LOC/ThirdPartyLib/fatfs/ff.h")},
    };
    // Compares the full map of ten links, so a missing link and an extra one both fail. Copied
    // files that are no sources, such as libhal.a and font.bin, have no link.
    EXPECT_EQ(links(root), expected);
    // links() keeps one entry per name, so a second link for the left-out main.c would show only
    // in the raw text.
    EXPECT_EQ(project.count("<name>Demo/main.c</name>"), 1);

    // The second main.c was left out, and the user is told.
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("other/main.c has the same name as")))
        << prompts.messages().last().toStdString();
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls.first().toLocalFile(), root);
}

TEST_F(EclipseExportTest, CProjectGetsEscapedIncludePathsAndDefinitions)
{
    addSource(QStringLiteral("Libraries/R&D/<lib>.c"), QStringLiteral("R&D"));
    context.definitions
        = QStringList{QStringLiteral("NAME=\"demo\""), QStringLiteral("LEVEL=(1)"), QStringLiteral("A<B&C")};
    const QString root = path(QStringLiteral("Out"));
    ASSERT_TRUE(exporter.exportTo(root));
    const QString text = QString::fromUtf8(read(root + QStringLiteral("/.cproject")));
    const QString tabs(9, QLatin1Char('\t'));
    // Each include path carries its own quotes inside the attribute, written as entities, so the
    // folder R&D has both its quotes and its ampersand escaped. The definitions below stand
    // without added quotes.
    for (const char* include : {"..", "../ThirdPartyLib/fatfs", "../Zorl_BSP/Includes", "../Demo", "../VX_Ixa_Hal",
             "../VX_Ixa_Hal/VX500", "../R&amp;D"})
        EXPECT_TRUE(text.contains(tabs + QStringLiteral("<listOptionValue builtIn=\"false\" value=\"&quot;")
            + QLatin1String(include) + QStringLiteral("&quot;\"/>\n")))
            << include;
    // LEVEL=(1) keeps its value here, unlike in the definitions text of the MSVC export.
    for (const char* definition : {"NAME=&quot;demo&quot;", "LEVEL=(1)", "A&lt;B&amp;C"})
        EXPECT_TRUE(text.contains(tabs + QStringLiteral("<listOptionValue builtIn=\"false\" value=\"")
            + QLatin1String(definition) + QStringLiteral("\"/>\n")))
            << definition;
    EXPECT_TRUE(text.contains(QStringLiteral("value=\"&quot;../VX_Ixa_Hal/Hdr&quot;\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("${")));
    // Well-formed whatever the definitions held.
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text));
}

TEST_F(EclipseExportTest, ExportingAgainIntoTheSameFolderCarriesTheCurrentFiles)
{
    // exportTo does not refuse a folder with an earlier .project, as the interactive way does, so
    // it can run twice. The three changed files stand for a source, a library folder and the build
    // data, and each must be renewed.
    const QString root = path(QStringLiteral("Out"));
    ASSERT_TRUE(exporter.exportTo(root));
    write(QStringLiteral("Proj/main.c"), "changed");
    write(QStringLiteral("Libraries/Zorl_BSP/Includes/bsp.h"), "bsp 2");
    write(QStringLiteral("Proj/Build/Default/Data/font.bin"), "font 2");
    ASSERT_TRUE(exporter.exportTo(root));
    EXPECT_EQ(read(root + QStringLiteral("/Demo/main.c")), QByteArray("changed"));
    EXPECT_EQ(read(root + QStringLiteral("/Zorl_BSP/Includes/bsp.h")), QByteArray("bsp 2"));
    EXPECT_EQ(read(root + QStringLiteral("/Data/font.bin")), QByteArray("font 2"));
    // Nothing was refused on the way.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EclipseExportTest, FilesThatCannotBeReadOrWrittenStopTheExportWithTheirMessage)
{
    // A folder in the place of a file makes writing it fail. The expected values also fix the
    // order: .project is written first, then the template is read and .cproject written, so the
    // two later failures leave a .project behind.
    const struct
    {
        const char* blocker; // made a folder, or the template removed
        const char* message;
        bool projectWritten;
    } cases[] = {
        {".project", "Cannot access or create Eclipse project file (3)", false},
        {"template", "Cannot access or create Eclipse project file (1)", true},
        {".cproject", "Cannot access or create Eclipse project file (2)", true},
    };
    for (const auto& c : cases) {
        // A folder of its own for each case, so that a .project left by one does not hide the
        // outcome of the next.
        const QString root = path(QStringLiteral("Out-") + QLatin1String(c.blocker));
        QDir().mkpath(root);
        ExportContext saved = context;
        if (QLatin1String(c.blocker) == QLatin1String("template"))
            context.settingsDir = path(QStringLiteral("NoSettings"));
        else
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(c.blocker));
        desktop.urls.clear();
        EXPECT_FALSE(exporter.exportTo(root)) << c.blocker;
        EXPECT_EQ(prompts.messages().last(), QLatin1String(c.message));
        // isFile rather than exists: in the first case a folder named .project is there.
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/.project")).isFile(), c.projectWritten) << c.blocker;
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Data"))) << c.blocker;
        EXPECT_TRUE(desktop.urls.isEmpty()) << c.blocker;
        context = saved;
    }
}

// Without a folder the export lies beside the project and refers to its
// sources where they are.
TEST_F(EclipseExportTest, ExportInPlaceLinksTheSourcesWhereTheyAre)
{
    addSource(QStringLiteral("Proj/top.h"), QStringLiteral("Demo"));
    ASSERT_TRUE(exporter.exportTo(QString()));
    const QString root = path(QStringLiteral("Proj/Project"));
    const QMap<QString, QString> found = links(root);
    // The export folder is Proj/Project, so one parent up is Proj, and
    // Proj/Generated/Default/Demo/Screen.h becomes
    // PARENT-1-PROJECT_LOC/Generated/Default/Demo/Screen.h.
    EXPECT_EQ(found.value(QStringLiteral("Demo/Screen.h")),
        QStringLiteral("locationURI:PARENT-1-PROJECT_LOC/Generated/Default/Demo/Screen.h"));
    // The libraries lie outside the project folder, so their links hold the absolute path, under
    // location instead of locationURI.
    EXPECT_EQ(found.value(QStringLiteral("VX_Ixa_Hal/hal.h")),
        QStringLiteral("location:") + path(QStringLiteral("Libraries/VX_Ixa_Hal/Hdr/hal.h")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Demo")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Data")));
    const QString text = QString::fromUtf8(read(root + QStringLiteral("/.cproject")));
    // Include paths climb one level more than links, two instead of one: in a copying export
    // ../Demo already means Demo in the export folder itself.
    EXPECT_TRUE(text.contains(QStringLiteral("&quot;../../Generated/Default/Demo&quot;")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("&quot;") + path(QStringLiteral("Libraries/VX_Ixa_Hal/Hdr")) + QStringLiteral("&quot;")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("&quot;") + context.librariesDir + QStringLiteral("VX_Ixa_Hal/Hdr&quot;")));
    EXPECT_FALSE(text.contains(QStringLiteral("&quot;../Demo&quot;")));
    // A header in the project folder itself: the folder, not an empty path.
    EXPECT_EQ(found.value(QStringLiteral("Demo/top.h")), QStringLiteral("locationURI:PARENT-1-PROJECT_LOC/top.h"));
    // Two levels up alone is Proj, the folder of top.h, where the rest of the path is empty.
    EXPECT_TRUE(text.contains(QStringLiteral("&quot;../..&quot;")));
    EXPECT_FALSE(text.contains(QStringLiteral("&quot;&quot;")));
}
