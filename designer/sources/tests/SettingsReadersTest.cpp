/*
 * Checks the readers for the main, toolchain, programmer, target and template settings. A test
 * writes a config file as XML text, or leaves it out, loads a fresh settings object and compares
 * its fields and lookups. The cases pin down the edges: a missing file is silent, broken XML gives
 * defaults or empty lists with one warning, and repeated names are resolved in a different way
 * from reader to reader. The test suite names are aliases of SettingsFixture, so they share its
 * folder setup and its warning list.
 */
#include "SettingsFixture.h"

#include <SettingsMain.h>
#include <SettingsProgrammer.h>
#include <SettingsTarget.h>
#include <SettingsTemplate.h>
#include <SettingsToolchain.h>

namespace {

using MainSettingsTest = SettingsFixture;

// The defaults are not all alike: menu bar export, the inspector and bitmap handle usage start as
// true, the portable and simplified switches as false.
TEST_F(MainSettingsTest, MissingFileGivesDefaultsWithoutWarning)
{
    SettingsMain main;
    main.load();
    EXPECT_FALSE(main.PortableSettings);
    EXPECT_TRUE(main.MenuBarExport);
    EXPECT_FALSE(main.SimplifiedExport);
    EXPECT_TRUE(main.HiddenTypes.isEmpty());
    EXPECT_TRUE(main.EnableInspector);
    EXPECT_TRUE(main.ShowBitmapHandleUsage);
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(MainSettingsTest, TruthValues)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Among these texts, the empty one, "0" and "false" in whatever case count as false. Nothing
    // is trimmed or interpreted further, so " false" with its leading blank is true, and so is
    // "no".
    const Case cases[] = {{"FALSE", false}, {"0", false}, {"", false}, {"false", false}, {"fAlSe", false}, {"no", true},
        {" false", true}, {"1", true}, {"true", true}};
    for (const Case& c : cases) {
        write("Main.config", QByteArray("<Main><EnableInspector>") + c.text + "</EnableInspector></Main>");
        SettingsMain main;
        main.load();
        EXPECT_EQ(main.EnableInspector, c.expected) << "text '" << c.text << "'";
    }
}

TEST_F(MainSettingsTest, LastRepeatedSwitchWinsAndHiddenTypesCollectTypeChildren)
{
    // The root tag is not Main, as its name does not matter. PortableSettings comes twice and the
    // second value, false, decides. The two HiddenTypes blocks add up to A, C and D, while B is
    // passed over because its tag is Other.
    write("Main.config",
        "<Whatever><PortableSettings>true</PortableSettings><PortableSettings>false</PortableSettings>"
        "<!-- note --><SimplifiedExport>1</SimplifiedExport><menubarexport>0</menubarexport>"
        "<HiddenTypes><Type>A</Type><Other>B</Other><Type>C</Type></HiddenTypes>"
        "<HiddenTypes><Type>D</Type></HiddenTypes>"
        "<ShowBitmapHandleUsage>0</ShowBitmapHandleUsage></Whatever>");
    SettingsMain main;
    main.load();
    EXPECT_FALSE(main.PortableSettings);
    EXPECT_TRUE(main.SimplifiedExport);
    EXPECT_TRUE(main.MenuBarExport) << "tags are case-sensitive";
    EXPECT_EQ(main.HiddenTypes, (QSet<QString>{"A", "C", "D"}));
    EXPECT_FALSE(main.ShowBitmapHandleUsage);
}

TEST_F(MainSettingsTest, BrokenXmlGivesDefaultsAndAWarningNamingTheFile)
{
    // PortableSettings is complete before the wrong closing tag of EnableInspector is met. Its
    // value must be dropped all the same: a load takes the whole file or nothing.
    write("Main.config", "<Main><PortableSettings>1</PortableSettings><EnableInspector>0</Enable></Main>");
    SettingsMain main;
    main.load();
    EXPECT_FALSE(main.PortableSettings) << "nothing before the error is used";
    EXPECT_TRUE(main.EnableInspector);
    // Has to end the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().contains("Main.config"));
    EXPECT_TRUE(warnings().first().contains("line 1"));
}

using ToolchainSettingsTest = SettingsFixture;

TEST_F(ToolchainSettingsTest, EntriesKeepTheirTextsUnexpandedInFileOrder)
{
    // Placeholders such as %KRO30_TOOLS% and $(InputFile) must reach the record as written. Both
    // toolchains named gcc stay in the list, but the lookup by name gives the first, so Definition
    // is LINUX and not SECOND.
    write("Toolchain.config",
        "<Toolchains><Toolchain Name=\"gcc\"><EnvironmentPath>%KRO30_TOOLS%bin</EnvironmentPath>"
        "<EnvironmentPath>/opt/x</EnvironmentPath><IncludePath>inc</IncludePath><LibraryPath>lib</LibraryPath>"
        "<Definition>LINUX</Definition><CompilerCommand>/usr/bin/gcc -c $(InputFile)</CompilerCommand>"
        "<CompilerCommand>/usr/bin/gcc -E $(InputFile)</CompilerCommand><LinkerCommand>/usr/bin/gcc</LinkerCommand>"
        "</Toolchain><Toolchain Name=\"gcc\"><Definition>SECOND</Definition></Toolchain>"
        "<Toolchain Name=\"clang\"/></Toolchains>");
    SettingsToolchain settings;
    settings.load();
    ASSERT_EQ(settings.toolchains.size(), 3);
    const ToolchainEntry& gcc = settings.toolchains[0];
    EXPECT_EQ(gcc.EnvironmentPath, (QStringList{"%KRO30_TOOLS%bin", "/opt/x"}));
    EXPECT_EQ(gcc.IncludePath, QStringList{"inc"});
    EXPECT_EQ(gcc.LibraryPath, QStringList{"lib"});
    EXPECT_EQ(gcc.CompilerCommand.size(), 2);
    EXPECT_EQ(gcc.LinkerCommand, QStringList{"/usr/bin/gcc"});
    EXPECT_EQ(settings.getToolchain("gcc").Definition, QStringList{"LINUX"}) << "the earlier of equal names";
    EXPECT_EQ(settings.getToolchain("clang").Name, "clang");
    EXPECT_EQ(settings.getToolchain("none").Definition, QStringList{"LINUX"}) << "unknown names give the first";
}

// An unknown name normally falls back to the first toolchain. With an empty list there is no first
// one, and the lookup must give an empty record instead.
TEST_F(ToolchainSettingsTest, NoToolchainsGiveAnEmptyRecord)
{
    SettingsToolchain settings;
    settings.load();
    EXPECT_TRUE(settings.getToolchain("gcc").Name.isEmpty());
    EXPECT_TRUE(settings.listToolchainsForTarget("T").isEmpty());
}

TEST_F(ToolchainSettingsTest, TargetListsExclusionWinsAndNamesSortCaseSensitively)
{
    // A toolchain is listed when an IncludeTarget matches the target, by name or by "*", and no
    // ExcludeTarget does. For T, "all" is included by the star but excluded by name, and "never"
    // is included by name but excluded by the star, which leaves Zeta.
    write("Toolchain.config",
        "<Toolchains><ToolchainTarget>"
        "<Toolchain Name=\"all\"><IncludeTarget Name=\"*\"/><ExcludeTarget Name=\"T\"/></Toolchain>"
        "<Toolchain Name=\"never\"><IncludeTarget Name=\"T\"/><ExcludeTarget Name=\"*\"/></Toolchain>"
        "<Toolchain Name=\"Zeta\"><IncludeTarget Name=\"T\"/><IncludeTarget Name=\"U\"/></Toolchain>"
        "<Toolchain Name=\"alpha\"><IncludeTarget Name=\"U\"/></Toolchain>"
        "</ToolchainTarget></Toolchains>");
    SettingsToolchain settings;
    settings.load();
    EXPECT_EQ(settings.listToolchainsForTarget("T"), QStringList{"Zeta"});
    // Capitals sort before small letters, so Zeta leads although it follows "all" in the file;
    // "all" precedes "alpha" because l comes before p.
    EXPECT_EQ(settings.listToolchainsForTarget("U"), (QStringList{"Zeta", "all", "alpha"}));
    EXPECT_EQ(settings.listToolchainsForTarget("V"), QStringList{"all"});
}

using ProgrammerSettingsTest = SettingsFixture;

TEST_F(ProgrammerSettingsTest, ProgrammersInFileOrder)
{
    // The Other element is passed over, and the second programmer gets a record although it has
    // nothing but a name.
    write("Programmer.config",
        "<Programmers><Programmer Name=\"P1\"><EnvironmentPath>%X%</EnvironmentPath>"
        "<ProgrammerCommand>/bin/a $(InputFile)</ProgrammerCommand><ProgrammerCommand>/bin/b</ProgrammerCommand>"
        "</Programmer><Other/><Programmer Name=\"P2\"/></Programmers>");
    SettingsProgrammer settings;
    settings.load();
    ASSERT_EQ(settings.programmers.size(), 2);
    EXPECT_EQ(settings.programmers[0].EnvironmentPath, QStringList{"%X%"});
    EXPECT_EQ(settings.programmers[0].ProgrammerCommand, (QStringList{"/bin/a $(InputFile)", "/bin/b"}));
    EXPECT_EQ(settings.programmers[1].Name, "P2");
}

using TargetSettingsTest = SettingsFixture;

TEST_F(TargetSettingsTest, IntegersFlagsAndLaterNamesWin)
{
    // Numbers are read as decimal and give 0 when the text is not one: "abc" and "0x10" become 0,
    // "12" stays 12. As a flag, "-1" is true and "0" is false.
    write("Target.config",
        "<Targets><Definition Name=\"D1\" Default=\"-1\" Set=\"abc\"/>"
        "<Definition Name=\"D2\" Default=\"2\" Set=\"0x10\" Require=\"12\"><Target Name=\"a\"/><Target Name=\"b\"/>"
        "</Definition><Definition Name=\"D3\" Default=\"0\" Set=\"5\"/>"
        "<Preset Name=\"P\" Default=\"1\"><Definition Name=\"D1\"/></Preset>"
        "<Preset Name=\"P\"><Definition Name=\"D2\"/></Preset></Targets>");
    SettingsTarget settings;
    settings.load();
    ASSERT_EQ(settings.definitions.size(), 3);
    const TargetDefinitionEntry& d1 = settings.definitions[0];
    EXPECT_TRUE(d1.Default);
    EXPECT_EQ(d1.Set, 0);
    EXPECT_EQ(d1.Require, 0);
    EXPECT_TRUE(d1.Targets.isEmpty());
    EXPECT_EQ(settings.definitions[1].Set, 0) << "hexadecimal is not decimal";
    EXPECT_EQ(settings.definitions[1].Require, 12);
    EXPECT_EQ(settings.definitions[1].Targets, (QStringList{"a", "b"}));
    EXPECT_FALSE(settings.definitions[2].Default);
    EXPECT_EQ(settings.definitionsByName.value("D3").Set, 5);
    ASSERT_EQ(settings.presets.size(), 2);
    // Both presets named P stay in the list, but the map holds the later one, the opposite of the
    // toolchain lookup. That one has no Default attribute, so the flag is false and nothing is
    // taken over from the first P.
    EXPECT_EQ(settings.presetsByName.value("P").Definitions, QStringList{"D2"});
    EXPECT_FALSE(settings.presetsByName.value("P").Default);
}

TEST_F(TargetSettingsTest, BrokenXmlGivesAnEmptyRecordAndAWarning)
{
    // The definition is not closed, so the error comes after its name was read. The list and the
    // map by name must both end up empty, or they would disagree.
    write("Target.config", "<Targets><Definition Name=\"D1\"></Targets>");
    SettingsTarget settings;
    settings.load();
    EXPECT_TRUE(settings.definitions.isEmpty());
    EXPECT_TRUE(settings.definitionsByName.isEmpty());
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(TargetSettingsTest, PresetsWhoseNamesCannotNameATargetsFoldersAreLeftOutWithAWarning)
{
    // Five of the six names are refused: the climbing path, the one with a slash, "..", the empty
    // one and the one with a leading blank. A blank inside, as in "Board 480x272", is allowed.
    // Each refusal logs a warning of its own, hence five.
    write("Target.config",
        "<Targets><Preset Name=\"../../escaped\"/><Preset Name=\"a/b\"/><Preset Name=\"..\"/><Preset Name=\"\"/>"
        "<Preset Name=\" padded\"/><Preset Name=\"Board 480x272\"/></Targets>");
    SettingsTarget settings;
    settings.load();
    ASSERT_EQ(settings.presets.size(), 1);
    EXPECT_EQ(settings.presets[0].Name, "Board 480x272");
    EXPECT_EQ(settings.presetsByName.keys(), QStringList{"Board 480x272"});
    EXPECT_EQ(warnings().size(), 5);
    for (const QString& warning : warnings())
        EXPECT_TRUE(warning.startsWith("Target.config: preset left out.")) << warning.toStdString();
}

using TemplateSettingsTest = SettingsFixture;

TEST_F(TemplateSettingsTest, MixedTemplatesFillEachListInFileOrder)
{
    // The insert template stands between the two source templates. Each kind goes to its own list,
    // so s2.c is still the second source template.
    write("Template.config",
        "<Templates><SourceTemplate Name=\"s1.c\" DisplayName=\"S1\">"
        "<Option Marker=\"$NAME$\" DisplayName=\"Name\" Default=\"main\"/></SourceTemplate>"
        "<InsertTemplate Name=\"i1.c\" DisplayName=\"I1\"/><SourceTemplate Name=\"s2.c\"/></Templates>");
    SettingsTemplate settings;
    settings.load();
    ASSERT_EQ(settings.sourceTemplates.size(), 2);
    ASSERT_EQ(settings.insertTemplates.size(), 1);
    EXPECT_EQ(settings.sourceTemplates[0].DisplayName, "S1");
    ASSERT_EQ(settings.sourceTemplates[0].Options.size(), 1);
    EXPECT_EQ(settings.sourceTemplates[0].Options[0].Marker, "$NAME$");
    EXPECT_EQ(settings.sourceTemplates[0].Options[0].Default, "main");
    EXPECT_EQ(settings.sourceTemplates[1].Name, "s2.c");
    EXPECT_EQ(settings.insertTemplates[0].Name, "i1.c");
}

} // namespace
