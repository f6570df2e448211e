// The data folder's own settings files read without a warning and give the
// records the shell relies on.
#include "SettingsFixture.h"

#include <MetaLibrary.h>
#include <MetaObject.h>
#include <SettingsConverter.h>
#include <SettingsMain.h>
#include <SettingsProgrammer.h>
#include <SettingsTarget.h>
#include <SettingsTemplate.h>
#include <SettingsToolchain.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Reads the shipped settings instead of a temporary folder, with the warning capture of the base
// class still at work.
class ShippedSettingsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first: it saves the old KRO30_SETTINGS for TearDown() and sets the
        // temporary folder, which would otherwise replace the value set here.
        SettingsFixture::SetUp();
        qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
    }
};

// Loads all six kinds of settings and checks the references between them. The warning list is read
// at the very end so that it covers every load above it.
TEST_F(ShippedSettingsTest, EveryFileReadsCleanly)
{
    SettingsMain main;
    main.load();
    EXPECT_TRUE(main.EnableInspector);
    EXPECT_TRUE(main.HiddenTypes.contains("_GroupHidden"));

    SettingsToolchain toolchain;
    toolchain.load();
    ASSERT_FALSE(toolchain.toolchains.isEmpty());
    for (const ToolchainEntry& entry : toolchain.toolchains) {
        // The text up to the first blank is taken as the program: "/usr/bin/gcc -c x" gives
        // "/usr/bin/gcc". A program path that itself holds a blank would be cut short here.
        for (const QString& command : entry.CompilerCommand + entry.LinkerCommand)
            EXPECT_TRUE(QFileInfo(command.section(' ', 0, 0)).isAbsolute()) << command.toStdString();
        EXPECT_FALSE(toolchain.listToolchainsForTarget("Default").isEmpty());
    }

    SettingsProgrammer programmer;
    programmer.load();
    EXPECT_FALSE(programmer.programmers.isEmpty());

    MetaLibrary library;
    SettingsConverter converter;
    converter.load(&library);
    EXPECT_EQ(converter.converters.size(), 2);
    // A converter without Properties registers no type, so this also demands that each shipped
    // converter declares some.
    for (const ConverterEntry& entry : converter.converters)
        EXPECT_TRUE(library.get(entry.MetaType)) << entry.MetaType.toStdString();

    SettingsTarget target;
    target.load();
    // More presets may be added to the file, but these five names must stay.
    for (const char* name : {"VX100 480x272", "VX110 800x480", "VX111 800x480", "QB215 480x272", "Desktop"})
        EXPECT_TRUE(target.presetsByName.contains(name)) << name;
    // A preset holds its definitions as plain names; the lookup shows that each has a record
    // behind it.
    for (const TargetPresetEntry& preset : target.presets) {
        for (const QString& definition : preset.Definitions)
            EXPECT_TRUE(target.definitionsByName.contains(definition)) << definition.toStdString();
    }

    SettingsTemplate templates;
    templates.load();
    EXPECT_EQ(templates.sourceTemplates.size(), 1);
    EXPECT_EQ(templates.insertTemplates.size(), 1);
    // A template's files are its Name with ".c" (and, for a new source,
    // ".h") added.
    const QString folder = QStringLiteral(LOOMWRIGHT_SHIPPED_SETTINGS "../Templates/");
    for (const TemplateEntry& entry : templates.sourceTemplates + templates.insertTemplates)
        EXPECT_TRUE(QFileInfo::exists(folder + entry.Name + ".c")) << entry.Name.toStdString();
    for (const TemplateEntry& entry : templates.sourceTemplates)
        EXPECT_TRUE(QFileInfo::exists(folder + entry.Name + ".h")) << entry.Name.toStdString();

    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
}

// The sets are compared both ways: a placeholder that vanished from a template fails, and so does
// one that was added there but not to this table.
TEST_F(ShippedSettingsTest, ExportTemplatesCarryExactlyTheirPlaceholders)
{
    struct Case
    {
        const char* file;
        QSet<QString> placeholders;
    };
    const Case cases[] = {
        {"Eclipse.cproject", {"${KRO30_LIBRARIES}", "${PROJECT_INCLUDE_XML}", "${PROJECT_DEFINITIONS}"}},
        {"MSVC.sln", {"${PROJECT_Name}", "${PROJECT_GUID}"}},
        {"MSVC.vcxproj.filters", {"${PROJECT_Name}", "${PROJECT_GUID}", "${PROJECT_Filter}", "${PROJECT_Item_Groups}"}},
        {"MSVC.vcxproj",
            {"${PROJECT_Name}", "${PROJECT_GUID}", "${PROJECT_DEFINITIONS}", "${PROJECT_Include_Dirs}",
                "${PROJECT_Filter}", "${PROJECT_Item_Group}"}},
    };
    for (const Case& c : cases) {
        QFile file(QStringLiteral(LOOMWRIGHT_SHIPPED_SETTINGS) + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        const QString text = QString::fromUtf8(file.readAll());
        // Being a set, it counts a placeholder once however often the file uses it.
        QSet<QString> found;
        // Matches a dollar sign, an opening brace and everything up to the next closing brace.
        // captured(0) is the whole match, so the texts keep sign and braces as in the table.
        QRegularExpressionMatchIterator it = QRegularExpression("\\$\\{[^}]*\\}").globalMatch(text);
        while (it.hasNext())
            found.insert(it.next().captured(0));
        EXPECT_EQ(found, c.placeholders) << c.file;
    }
    QFile eclipse(QStringLiteral(LOOMWRIGHT_SHIPPED_SETTINGS "Eclipse.cproject"));
    ASSERT_TRUE(eclipse.open(QIODevice::ReadOnly));
    // The comparison of sets cannot see what follows a placeholder; here a slash must come
    // directly after it.
    EXPECT_TRUE(eclipse.readAll().contains("${KRO30_LIBRARIES}/"));
}

} // namespace
