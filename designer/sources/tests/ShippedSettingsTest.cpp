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

namespace {

class ShippedSettingsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
    }
};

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
    for (const ConverterEntry& entry : converter.converters)
        EXPECT_TRUE(library.get(entry.MetaType)) << entry.MetaType.toStdString();

    SettingsTarget target;
    target.load();
    EXPECT_TRUE(target.presetsByName.contains("QB215 480x272"));
    EXPECT_TRUE(target.presetsByName.contains("VX111 800x480"));
    EXPECT_TRUE(target.presetsByName.contains("Desktop"));
    for (const TargetPresetEntry& preset : target.presets) {
        for (const QString& definition : preset.Definitions)
            EXPECT_TRUE(target.definitionsByName.contains(definition)) << definition.toStdString();
    }

    SettingsTemplate templates;
    templates.load();
    EXPECT_EQ(templates.sourceTemplates.size(), 1);
    EXPECT_EQ(templates.insertTemplates.size(), 1);
    for (const TemplateEntry& entry : templates.sourceTemplates + templates.insertTemplates)
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(LOOMWRIGHT_SHIPPED_SETTINGS "../Templates/") + entry.Name));

    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
}

} // namespace
