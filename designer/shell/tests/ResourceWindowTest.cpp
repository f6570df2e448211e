// Resources as a user adds and edits them in the main window on the
// shipped data folder: File > Add through a real file dialog, and a bitmap
// resource's converter settings in the property browser.
#include "DialogFilePicker.h"
#include "ShippedDataFixture.h"

#include <ProblemLog.h>
#include <ProjectFileResource.h>

#include <QFile>
#include <QImage>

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
    auto logo = findFile(window().project()->getObject(), "logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->getFileName(), folder + "/logo.png");
    EXPECT_EQ(logo->getObjectTypeName(), "_BitmapResource");
}

} // namespace
