/*
 * Runs the MSVC export into temporary folders and compares the files it writes with the expected
 * text. Tests of the dialog flow call exportAsMSVCProject() and answer its folder questions from a
 * queue, while the others call exportTo() with a target folder directly. The exporter asks for
 * `context` through a callback, so a test changes the context first and exports afterwards.
 * Messages and opened folders are read from the fixture's recorders.
 */
#include "ExportFixture.h"
#include "MsvcExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

class MsvcExportTest : public ExportFixture
{
protected:
    MsvcExportTest()
    {
        // Replaces the fixture's definitions, which do not mark the target as exportable to MSVC.
        // The lower-case spelling shows that letter case does not matter.
        context.definitions = QStringList{QStringLiteral("VX_DESKTOP"), QStringLiteral("msvc_export=(1)")};
    }

    MsvcExport exporter{nullptr, [this] { return context; }};

    // Gives the folder of the project file, with a closing slash so that a file name can be
    // appended. The solution lies one folder above it.
    QString projectFolder(const QString& root) const { return root + QStringLiteral("/Project/Demo_MSVC/Demo_MSVC/"); }
    QString text(const QString& file) const { return QString::fromUtf8(read(file)); }
    // Gives the first GUID in braces, or an empty string if there is none. Only lower-case digits
    // match, so GUIDs with upper-case letters are passed over.
    static QString guidIn(const QString& text)
    {
        return QRegularExpression(QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"))
            .match(text)
            .captured();
    }
};

} // namespace

TEST_F(MsvcExportTest, RefusesTargetsWithoutMsvcExportAndFoldersWithAnExport)
{
    context.definitions = QStringList{QStringLiteral("VX500_BOARD")};
    exporter.exportAsMSVCProject();
    EXPECT_EQ(prompts.messages(),
        QStringList{QStringLiteral("Current project's build target is not exportable as MSVC project.")});
    // The target is checked before the user is asked for a folder.
    EXPECT_EQ(prompts.folderDialogs(), 0);

    context.definitions = QStringList{QStringLiteral("MSVC_EXPORT=(1)")};
    // A folder named Project is what marks a place as already exported to; it may be empty.
    QDir().mkpath(path(QStringLiteral("Earlier/Project")));
    // The first answer is refused and the second is taken, so one call leads to two dialogs.
    prompts.folders = QStringList{path(QStringLiteral("Earlier")), path(QStringLiteral("Fresh"))};
    exporter.exportAsMSVCProject();
    EXPECT_EQ(prompts.messages().last(),
        QStringLiteral("Project already exported in this location. Please select an empty folder instead"));
    // Gives a repeated question that was posted to the event loop its turn before the dialogs are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.folderDialogs(), 2);
    EXPECT_TRUE(QFileInfo(projectFolder(path(QStringLiteral("Fresh"))) + QStringLiteral("Demo_MSVC.vcxproj")).isFile());
    // The refused folder must stay untouched: the check comes before any copying.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Earlier/VX_Ixa_Hal"))));
}

TEST_F(MsvcExportTest, ExportWritesSolutionProjectAndFiltersFromTheTemplates)
{
    // The ampersand has to stay as it is in the copied file's name but become &amp; in the XML.
    addSource(QStringLiteral("Proj/a&b.c"), QStringLiteral("Demo"));
    const QString root = path(QStringLiteral("Out"));
    ASSERT_TRUE(exporter.exportTo(root));
    const QString folder = projectFolder(root);

    // Files: the HAL library, the remapped HAL sources, data, DLLs.
    for (const char* file : {"VX_Ixa_Hal/Lib/libhal.a", "VX_Ixa_Hal/Bin/hal.dll", "VX_Ixa_Hal/Bin/notes.txt",
             "VX_Ixa_Hal/MSVC/hal_msvc.c", "VX_Ixa_Hal/hal.h", "Demo/main.c", "Demo/readme.txt", "Demo/a&b.c",
             "Data/font.bin", "Project/Demo_MSVC/Demo_MSVC.sln"})
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(file))) << file;
    // Sources for the board and for the simulation are left out altogether, neither under their
    // own subfolder nor directly in the library's folder.
    for (const char* file : {"VX_Ixa_Hal/VX500", "VX_Ixa_Hal/sim.h", "VX_Ixa_Hal/hal_vx500.c"})
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(file))) << file;
    // The DLLs and the converted data are placed beside the project file as well, whatever the
    // letter case of the DLL suffix.
    for (const char* file : {"hal.dll", "extra.DLL", "font.bin"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(file))) << file;
    // It is copied with the library's Bin folder but is not a DLL, so it does not go beside the
    // project.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("notes.txt")));

    const QString solution = text(root + QStringLiteral("/Project/Demo_MSVC/Demo_MSVC.sln"));
    // The solution, the project and the filters file must all carry this one GUID, so it is read
    // once and looked for in the other two.
    const QString guid = guidIn(solution);
    ASSERT_FALSE(guid.isEmpty());
    EXPECT_TRUE(solution.contains(
        QStringLiteral("\"Demo_MSVC\", \"Demo_MSVC\\Demo_MSVC.vcxproj\", \"") + guid + QLatin1Char('"')));

    const QString project = text(folder + QStringLiteral("Demo_MSVC.vcxproj"));
    EXPECT_TRUE(project.contains(QStringLiteral("<ProjectGuid>") + guid + QStringLiteral("</ProjectGuid>")));
    // The definition msvc_export=(1) appears as MSVC_PLATFORM, and the "%(" after it belongs to
    // the template's own text.
    EXPECT_TRUE(project.contains(QStringLiteral("<PreprocessorDefinitions>VX_DESKTOP;MSVC_PLATFORM;%(")));
    EXPECT_TRUE(project.contains(QStringLiteral("$(SolutionDir)..\\..\\Demo;")));
    EXPECT_TRUE(project.contains(QStringLiteral("$(SolutionDir)..\\..\\VX_Ixa_Hal\\MSVC;")));
    // Compiled files by suffix (any letter case), headers, others left out.
    const QString compiled = QStringLiteral("  <ItemGroup>\n"
                                            "    <ClCompile Include = \"..\\..\\..\\Demo\\Screen__Generated.c\"/>\n"
                                            "    <ClCompile Include = \"..\\..\\..\\Demo\\main.c\"/>\n"
                                            "    <ClCompile Include = \"..\\..\\..\\Demo\\Upper.C\"/>\n"
                                            "    <ClCompile Include = \"..\\..\\..\\Demo\\a&amp;b.c\"/>\n"
                                            "    <ClCompile Include = \"..\\..\\..\\VX_Ixa_Hal\\MSVC\\hal_msvc.c\"/>\n"
                                            "  </ItemGroup>\n"
                                            "  <ItemGroup>\n"
                                            "    <ClInclude Include = \"..\\..\\..\\Demo\\Screen.h\"/>\n"
                                            "    <ClInclude Include = \"..\\..\\..\\VX_Ixa_Hal\\hal.h\"/>\n"
                                            "  </ItemGroup>\n");
    // Compared as one block to fix the order too. hal_msvc.c was added before a&b.c but comes
    // after it, because remapped sources move to the end of the list.
    EXPECT_TRUE(project.contains(compiled)) << project.toStdString();
    EXPECT_FALSE(project.contains(QStringLiteral("readme.txt")));
    // A remaining "${" would be a placeholder that was not replaced; the macros of the build tool
    // are written "$(" and may stay.
    EXPECT_FALSE(project.contains(QStringLiteral("${")));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(project));

    const QString filters = text(folder + QStringLiteral("Demo_MSVC.vcxproj.filters"));
    EXPECT_TRUE(filters.contains(guid));
    EXPECT_TRUE(doc.setContent(filters));
    const QDomNodeList definitions = doc.elementsByTagName(QStringLiteral("Filter"));
    QStringList filterNames;
    QSet<QString> filterIds;
    for (int i = 0; i < definitions.size(); ++i) {
        const QDomElement filter = definitions.at(i).toElement();
        // Filter elements also occur inside the file entries, where they only name a filter. Those
        // that define one have an Include attribute.
        if (!filter.hasAttribute(QStringLiteral("Include")))
            continue;
        filterNames << filter.attribute(QStringLiteral("Include"));
        filterIds << filter.firstChildElement(QStringLiteral("UniqueIdentifier")).text();
        EXPECT_EQ(
            filter.firstChildElement(QStringLiteral("Extensions")).text(), QStringLiteral("cpp;c;cc;cxx;h;hh;hpp;hxx"));
    }
    // A nested filter needs its parent defined too, so VX_Ixa_Hal is listed before
    // VX_Ixa_Hal\MSVC.
    EXPECT_EQ(filterNames,
        (QStringList{QStringLiteral("Demo"), QStringLiteral("VX_Ixa_Hal"), QStringLiteral("VX_Ixa_Hal\\MSVC")}));
    // The set drops duplicates, so a size of three means that the three filters have different
    // identifiers.
    EXPECT_EQ(filterIds.size(), 3);
    EXPECT_FALSE(filterIds.contains(guid));
    EXPECT_TRUE(
        filters.contains(QStringLiteral("    <ClCompile Include = \"..\\..\\..\\VX_Ixa_Hal\\MSVC\\hal_msvc.c\">\n"
                                        "      <Filter>VX_Ixa_Hal\\MSVC</Filter>\n"
                                        "    </ClCompile>\n")));
    EXPECT_TRUE(filters.contains(QStringLiteral("    <ClInclude Include = \"..\\..\\..\\Demo\\Screen.h\">\n"
                                                "      <Filter>Demo</Filter>\n"
                                                "    </ClInclude>\n")));
    // A successful export opens the target folder once, and the fixture's URL handler catches
    // that.
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls.first().toLocalFile(), root);
}

TEST_F(MsvcExportTest, EveryExportHasItsOwnGuid)
{
    ASSERT_TRUE(exporter.exportTo(path(QStringLiteral("One"))));
    ASSERT_TRUE(exporter.exportTo(path(QStringLiteral("Two"))));
    // The two exports differ in nothing but their target folder, so different GUIDs cannot come
    // from different input.
    const QString one = guidIn(text(path(QStringLiteral("One/Project/Demo_MSVC/Demo_MSVC.sln"))));
    const QString two = guidIn(text(path(QStringLiteral("Two/Project/Demo_MSVC/Demo_MSVC.sln"))));
    EXPECT_FALSE(one.isEmpty());
    EXPECT_NE(one, two);
}

TEST_F(MsvcExportTest, NameClashesAreReportedAndReExportsOverwrite)
{
    // Both files are named main.c and belong to the folder Demo, so they would be copied to the
    // same place, Demo/main.c.
    addSource(QStringLiteral("Proj/other/main.c"), QStringLiteral("Demo"));
    const QString root = path(QStringLiteral("Out"));
    ASSERT_TRUE(exporter.exportTo(root));
    const QString project = text(projectFolder(root) + QStringLiteral("Demo_MSVC.vcxproj"));
    // Only one of the two is listed, since a second entry would name the same file again. The
    // clash is reported but does not fail the export.
    EXPECT_EQ(project.count(QStringLiteral("Demo\\main.c")), 1);
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("has the same name as")));

    write(QStringLiteral("Proj/main.c"), "changed");
    // exportTo() does not refuse a folder that holds an earlier export, unlike the dialog flow,
    // and the copies there are replaced.
    ASSERT_TRUE(exporter.exportTo(root));
    EXPECT_EQ(read(root + QStringLiteral("/Demo/main.c")), QByteArray("changed"));
}

// A folder name from the project never leads the copies out of the export.
TEST_F(MsvcExportTest, SourcesWhoseFolderNameLeadsOutsideAreLeftOut)
{
    // From Deep/Out the two steps up lead to the temporary folder itself, so the copy would land
    // in Outside/evil.c. The backslashes have to count as separators on every platform.
    addSource(QStringLiteral("Proj/evil.c"), QStringLiteral("..\\..\\Outside"));
    const QString root = path(QStringLiteral("Deep/Out"));
    ASSERT_TRUE(exporter.exportTo(root));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Outside/evil.c"))));
    // The source is left out of the project file as well, so no entry names a file that was not
    // copied. The rest of the export still succeeds.
    EXPECT_FALSE(text(projectFolder(root) + QStringLiteral("Demo_MSVC.vcxproj")).contains(QStringLiteral("evil.c")));
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("leads out of the export")));
}

TEST_F(MsvcExportTest, MissingTemplatesStopTheExportWithTheirMessage)
{
    // `solutionWritten` tells how far the export gets: the solution is written first, so without
    // its template nothing follows, while the other two fail after the solution and the sources
    // are there.
    const struct
    {
        const char* missing;
        const char* message;
        bool solutionWritten;
    } cases[] = {
        {"MSVC.sln", "Cannot access or create MSVC solution file (1)", false},
        {"MSVC.vcxproj.filters", "Cannot access or create MSVC Project Filter file (1)", true},
        {"MSVC.vcxproj", "Cannot access or create MSVC Project file (1)", true},
    };
    for (const auto& c : cases) {
        const QString settings = path(QStringLiteral("Settings-") + QLatin1String(c.missing));
        QDir().mkpath(settings);
        // Copies every template but the missing one. QLatin1String makes the comparison one of
        // text, not of pointers.
        for (const char* name : {"MSVC.sln", "MSVC.vcxproj", "MSVC.vcxproj.filters"})
            if (QLatin1String(name) != QLatin1String(c.missing))
                QFile::copy(
                    context.settingsDir + QLatin1String(name), settings + QLatin1Char('/') + QLatin1String(name));
        // Put back at the end of each pass: the next one copies its templates from
        // context.settingsDir, which would otherwise be the incomplete folder of this pass.
        ExportContext saved = context;
        context.settingsDir = settings;
        const QString root = path(QStringLiteral("Out-") + QLatin1String(c.missing));
        desktop.urls.clear();
        EXPECT_FALSE(exporter.exportTo(root)) << c.missing;
        // Messages of earlier passes are still in the list, so the last one is compared.
        EXPECT_EQ(prompts.messages().last(), QLatin1String(c.message));
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/Project/Demo_MSVC/Demo_MSVC.sln")).isFile(), c.solutionWritten);
        // Sources are copied after the solution: they stay when a later template is missing.
        EXPECT_EQ(QFileInfo(root + QStringLiteral("/Demo/main.c")).isFile(), c.solutionWritten) << c.missing;
        // The converted data is copied after all three templates were used, so it is absent in
        // every case.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Data"))) << c.missing;
        // The folder is opened only when the export succeeds.
        EXPECT_TRUE(desktop.urls.isEmpty());
        context = saved;
    }
}

TEST(MsvcExportDefinitions, DefinitionsTextNamesThePlatform)
{
    // Each definition loses its "=(1)" and ends in a semicolon, and MSVC_EXPORT in any letter case
    // becomes MSVC_PLATFORM at its place: A, Msvc_Export, B=(1) gives "A;MSVC_PLATFORM;B;". An
    // empty list still gives the closing semicolon.
    const struct
    {
        QStringList definitions;
        const char* text;
    } cases[] = {
        {{QStringLiteral("MSVC_EXPORT=(1)")}, "MSVC_PLATFORM;"},
        {{QStringLiteral("A"), QStringLiteral("Msvc_Export"), QStringLiteral("B=(1)")}, "A;MSVC_PLATFORM;B;"},
        {{}, ";"},
    };
    for (const auto& c : cases) {
        ExportContext context;
        context.definitions = c.definitions;
        EXPECT_EQ(MsvcExport::definitionsText(context), QLatin1String(c.text));
    }
}
