/*
 * Checks how Converter.config turns into converter records and registered types, and how
 * SourceFile registers its own type. Each settings test writes the file into the fixture's
 * temporary folder, calls load() with a fresh MetaLibrary and then reads both results: the lists
 * in SettingsConverter and the types in the library. The file has to be written before load() is
 * called. Where a test loads twice, it keeps the same library and settings object, so the second
 * load has something to take away.
 */
#include "SettingsFixture.h"

#include <BaseObject.h>
#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <SettingsConverter.h>
#include <SourceFile.h>

namespace {

using SettingsConverterTest = SettingsFixture;

TEST_F(SettingsConverterTest, EntriesAndRegisteredTypes)
{
    // Format comes twice and the type of Compressed holds two blanks, so one file covers repeated
    // properties and untidy type texts. The later Format wins with Vx_Format and "2", yet its key
    // keeps the place ahead of Compressed.
    write("Converter.config",
        "<Converters>"
        "<Converter Name=\"Bitmap\" Tool=\"BitmapConverter\" MetaType=\"_Bmp\" Preview=\"Bitmap\" Folder=\"Bitmaps\">"
        "<EnvironmentPath>%KRO30_TOOLS%</EnvironmentPath>"
        "<Properties><Format Type=\"int\" Default=\"1\"/><Compressed Type=\"unsigned  char*\" Array=\"yes\"/>"
        "<Format Type=\"Vx_Format\" Default=\"2\" Array=\"\"/></Properties></Converter>"
        "<Converter Name=\"Small\" MetaType=\"_Other\" Preview=\"bitmap\"/>"
        "<Converter Name=\"Spaced\" MetaType=\"_Other\" Preview=\"Bitmap \"/>"
        "</Converters>");
    MetaLibrary library;
    SettingsConverter settings;
    settings.load(&library);
    ASSERT_EQ(settings.converters.size(), 3);
    const ConverterEntry& bitmap = settings.converters[0];
    EXPECT_EQ(bitmap.Preview, ConverterEntry::PreviewBitmap);
    EXPECT_EQ(bitmap.Folder, "Bitmaps");
    EXPECT_EQ(bitmap.EnvironmentPath, QStringList{"%KRO30_TOOLS%"});
    // The preview text must match exactly: "bitmap" differs in case and "Bitmap " has a trailing
    // blank, so both give PreviewNone.
    EXPECT_EQ(settings.converters[1].Preview, ConverterEntry::PreviewNone);
    EXPECT_EQ(settings.converters[2].Preview, ConverterEntry::PreviewNone);
    // Small and Spaced share the meta type; the map holds one entry for it, the later one.
    EXPECT_EQ(settings.convertersByMetaType.value("_Other").Name, "Spaced");

    auto meta = library.get("_Bmp");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->displayName, "Bitmap");
    const QStringList names = meta->properties.keys();
    EXPECT_EQ(names, (QStringList{"_uuid", "_name", "_locked", "_lockedRecursive", "Format", "Compressed"}));
    const MetaProperty& format = meta->properties.value("Format");
    EXPECT_EQ(format.type, "Vx_Format");
    EXPECT_EQ(format.defaultValue.toString(), "2");
    // An empty Array text means no array, unlike the "yes" of Compressed.
    EXPECT_FALSE(format.array);
    EXPECT_TRUE(format.waitFinished);
    const MetaProperty& compressed = meta->properties.value("Compressed");
    EXPECT_EQ(compressed.type, "unsigned char *");
    EXPECT_TRUE(compressed.array);
    EXPECT_EQ(compressed.defaultValue, QVariant(QString()));
    EXPECT_FALSE(library.get("_Other")) << "no Properties, no type";
}

TEST_F(SettingsConverterTest, BrokenFileRegistersNothingAndReloadRemovesOldTypes)
{
    write("Converter.config",
        "<C><Converter Name=\"B\" MetaType=\"_Bmp\"><Properties><Format Type=\"int\"/></Properties></Converter></C>");
    MetaLibrary library;
    SettingsConverter settings;
    settings.load(&library);
    ASSERT_TRUE(library.get("_Bmp"));
    // The text ends before its closing tags. The second load must drop the earlier records and
    // types instead of keeping the last good state.
    write("Converter.config", "<C><Converter Name=\"B\" MetaType=\"_Bmp\">");
    settings.load(&library);
    EXPECT_TRUE(settings.converters.isEmpty());
    EXPECT_FALSE(library.get("_Bmp"));
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(SettingsConverterTest, ChoicesDeclareAnEnumerationNamedByTheTypeThatGoesWithTheConverter)
{
    // Choices are split at "|", trimmed, and empty parts dropped: " L8 | RGB565||PNG " gives L8,
    // RGB565 and PNG.
    write("Converter.config",
        "<C><Converter Name=\"B\" MetaType=\"_Bmp\"><Properties>"
        "<Format Type=\"_Fmt\" Default=\"L8\" Choices=\" L8 | RGB565||PNG \"/><Plain Type=\"int\" Choices=\"\"/>"
        "</Properties></Converter></C>");
    MetaLibrary library;
    SettingsConverter settings;
    settings.load(&library);
    auto format = library.get("_Fmt").dynamicCast<const MetaEnum>();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->values, (QStringList{"L8", "RGB565", "PNG"}));
    EXPECT_EQ(format->type, "_Fmt") << "a choice of texts needs no other type";
    EXPECT_EQ(library.get("_Bmp")->properties.value("Format").type, "_Fmt");
    EXPECT_FALSE(library.get("int")) << "no choices, no enumeration";

    write("Converter.config", "<C/>");
    settings.load(&library);
    // A valid file without converters also takes the enumeration away, and this is no reason for a
    // warning.
    EXPECT_FALSE(library.get("_Fmt"));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
}

TEST(SourceFileTest, RegisteredOnceAndCreatedByType)
{
    MetaLibrary library;
    SourceFile::registerMetaObjects(&library);
    auto first = library.get("_SourceFile");
    ASSERT_TRUE(first);
    // The second call must leave the registered object in place, so a pointer taken from the
    // library earlier is still the current one.
    SourceFile::registerMetaObjects(&library);
    EXPECT_EQ(library.get("_SourceFile"), first);
    QSharedPointer<BaseObject> object = library.createObject("_SourceFile");
    ASSERT_TRUE(object);
    EXPECT_TRUE(dynamic_cast<SourceFile*>(object.data()));
    EXPECT_EQ(object->getTypeName(), "_SourceFile");
    EXPECT_EQ(object->getName(), "Source File");
}

} // namespace
