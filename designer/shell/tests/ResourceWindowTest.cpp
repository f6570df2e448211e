// Resources as a user adds and edits them in the main window on the
// shipped data folder: File > Add through a real file dialog, and a bitmap
// resource's converter settings in the property browser.
#include "DialogFilePicker.h"
#include "ShippedDataFixture.h"

#include <ErrorType.h>
#include <ProblemLog.h>
#include <ProjectFileResource.h>
#include <PropertyBrowser.h>
#include <ScreenProjectBrowser.h>
#include <ScriptedPrompts.h>
#include <QtVariantProperty.h>
#include <QtVariantPropertyManager.h>

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTreeWidgetItem>

namespace {

using ResourceWindowTest = ShippedDataFixture;

void touch(const QString& file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
}

// The first ("All") filter of File > Add lists every kind of file the
// project takes, and only those; the file picked there is added.
TEST_F(ResourceWindowTest, FileAddListsEveryFileItTakesUnderItsFirstFilter)
{
    ASSERT_TRUE(newProject("Shop"));
    // The dialog opens in the project's folder.
    const QString folder = path("Shop");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + "/logo.png"));
    const QStringList taken = {"Board.c", "Board.h", "Motor.actor", "Photo.jpg", "Shot.jpeg", "Steps.logic",
        "Menu.page", "Dark.theme", "Knob.widget", "logo.png"};
    for (const QString& name : taken) {
        if (!QFileInfo::exists(folder + "/" + name))
            touch(folder + "/" + name);
    }
    touch(folder + "/notes.txt");

    DialogFilePicker picker({"logo.png"});
    QAction* add = fileAction("Add");
    ASSERT_TRUE(add);
    add->trigger();
    const std::string filters = picker.filters.join(" | ").toStdString();
    for (const QString& name : taken)
        EXPECT_TRUE(picker.listed.contains(name)) << name.toStdString() << " in " << filters;
    for (const char* name : {"notes.txt", "Shop.kro"})
        EXPECT_FALSE(picker.listed.contains(name)) << name;
    auto logo = projectFile("logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->getFileName(), folder + "/logo.png");
    EXPECT_EQ(logo->getObjectTypeName(), "_BitmapResource");
}

// A bitmap resource's converter settings resolve in the property browser
// without a report: its switches are check boxes and its format a choice of
// the formats the converter knows, so no other can be typed; a choice made
// there is the resource's new format.
TEST_F(ResourceWindowTest, ABitmapResourcesSettingsAreCheckBoxesAndAChoiceOfFormats)
{
    ASSERT_TRUE(newProject("Shop"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path("Shop/logo.png")));
    {
        ScriptedPrompts prompts;
        prompts.paths({path("Shop/logo.png")});
        fileAction("Add")->trigger();
    }
    auto logo = projectFile("logo.png");
    ASSERT_TRUE(logo && logo->getObject());

    auto* browser = window().findChild<ScreenProjectBrowser*>();
    auto* properties = window().findChild<PropertyBrowser*>();
    ASSERT_TRUE(browser && properties);
    auto errors = [this] {
        QStringList found;
        auto* list = window().problemLog()->findChild<QListWidget*>();
        for (int row = 0; list && row < list->count(); ++row) {
            if (list->item(row)->data(ProblemLog::TypeRole).toInt() == ErrorTypeError)
                found.append(list->item(row)->data(ProblemLog::PlainTextRole).toString());
        }
        return found;
    };
    const QStringList before = errors();
    browser->clearSelection();
    QTreeWidgetItem* item = browser->itemOf(logo.data());
    ASSERT_TRUE(item);
    item->setSelected(true);
    ASSERT_EQ(properties->getCurrentObject(), logo);
    EXPECT_EQ(errors(), before);

    for (const char* name : {"Compressed", "Persistent"}) {
        QtVariantProperty* row = properties->propertyRow(name, true);
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->propertyType(), int(QVariant::Bool)) << name;
    }
    QtVariantProperty* format = properties->propertyRow("Format", true);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->propertyType(), QtVariantPropertyManager::enumTypeId());
    const QStringList formats = format->attributeValue("enumNames").toStringList();
    EXPECT_EQ(formats,
        QStringList({"ARGB1555", "ARGB2", "ARGB4", "RGB332", "RGB565", "L1", "L2", "L4", "L8", "PALETTED",
            "PALETTED565", "PALETTED4444", "PALETTED8", "DXT1", "PNG", "JPEG"}));
    EXPECT_EQ(formats.value(format->value().toInt()), "ARGB4");
    format->setValue(formats.indexOf("RGB565"));
    EXPECT_EQ(logo->getObject()->getProperty("Format").toString(), "RGB565");
    EXPECT_EQ(errors(), before);
}

} // namespace
