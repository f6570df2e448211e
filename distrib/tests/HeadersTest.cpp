// The libraries as the designer reads them: each library project lists every
// header and source of its folder, the parser reads every header without a
// single message, and the catalogue offers the widgets, functions and types
// that new projects, the generator and the converters name.
#include "LibrarySources.h"

#include <ContainerObject.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaParser.h>
#include <MetaType.h>
#include <MetaWidgetObject.h>
#include <ProjectFile.h>
#include <ProjectFileLink.h>
#include <WorkcoreMetaObjects.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

using namespace LibrarySources;

namespace {

// The files a library project lists, relative to its folder.
QStringList projectFiles(QString const& library)
{
    // Paths are made relative to this folder, the same base filesOnDisk uses, so the two lists can
    // be compared string by string.
    QDir const dir(QDir(librariesDir()).filePath(library));
    MetaLibrary projectLibrary;
    // The meta objects are registered first because createObject below asks this catalogue for
    // "_ProjectRootLink" by name.
    registerWorkcoreMetaObjects(&projectLibrary);
    auto link = projectLibrary.createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    link->setFileName(dir.filePath(library + QStringLiteral(".kro")));
    link->open();
    auto root = link->getObject().dynamicCast<ContainerObject>();
    QStringList files;
    // A project that gives no container yields an empty list, which the comparison with the folder
    // then reports as a mismatch.
    if (!root)
        return files;
    root->recurse(
        [&files, &dir](QSharedPointer<BaseObject> object) {
            // Objects of other kinds in the tree, such as containers, are passed over; just the
            // file entries count.
            if (auto file = object.dynamicCast<ProjectFile>())
                files.append(dir.relativeFilePath(file->getFileName()));
            return true;
        },
        false);
    // Sorting removes the project's own order, so that moving an entry within the project does not
    // fail the test.
    files.sort();
    return files;
}

// Counterpart of projectFiles: walks the folder and its subfolders for C sources and headers. A
// project entry with another extension has no match here and makes the comparison fail.
QStringList filesOnDisk(QString const& library)
{
    QDir const dir(QDir(librariesDir()).filePath(library));
    QDirIterator it(dir.path(), {QStringLiteral("*.c"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(dir.relativeFilePath(it.next()));
    files.sort();
    return files;
}

// One message of the parser, kept until the header has been read. The severity is not stored,
// because a warning fails the test just as an error does.
struct Message
{
    QString file;
    QString text;
    int line;
};

TEST(LibraryHeaders, EveryProjectListsItsFilesAndEveryHeaderReadsWithoutMessages)
{
    // One catalogue and one parser serve all the libraries: the declarations add up over the loop,
    // and the lookups after it need them all.
    MetaLibrary library;
    MetaParser parser(&library);
    QList<Message> messages;
    // A connection without a context object calls the lambda directly, so messages is complete
    // when parseFile returns.
    QObject::connect(&parser, &MetaParser::log,
                     [&messages](QString const& file, ErrorType, QString const& message, int line, int) {
                         messages.append({file, message, line});
                     });
    for (QString const& name : libraryNames()) {
        SCOPED_TRACE(name.toStdString());
        QStringList const listed = projectFiles(name);
        // Both are sorted lists, not sets, so a file listed twice fails as well as one missing on
        // either side. A mismatch does not stop the headers from being read.
        EXPECT_EQ(listed, filesOnDisk(name));
        for (QString const& file : listed) {
            if (!file.endsWith(QLatin1String(".h")))
                continue;
            // Emptied per header, or the messages of an earlier header would be reported again for
            // each later one.
            messages.clear();
            QString const path = QDir(QDir(librariesDir()).filePath(name)).filePath(file);
            EXPECT_TRUE(parser.parseFile(path)) << file.toStdString();
            // The file named is the one the message carries, not the header passed to parseFile.
            for (Message const& m : messages)
                ADD_FAILURE() << m.file.toStdString() << ":" << m.line << ": " << m.text.toStdString();
        }
    }

    // The widgets, with the properties and signals the generator writes to
    // (and the names the document upgrades give them).
    struct Widget
    {
        const char* name;
        QStringList variables;
        QStringList signalNames;
    };
    QList<Widget> const widgets = {
        {"Vx_Kro_Label", {"Text", "X", "Y", "Font", "Color"}, {}},
        {"Vx_Kro_Button", {"Text", "Font", "Down"}, {"Pressed", "Released", "Clicked"}},
        {"Vx_Kro_Rectangle", {"Color", "Radius"}, {}},
        {"Vx_Kro_Image", {"BitmapCell", "Color"}, {}},
        {"Vx_Kro_Slider", {"Value", "Max"}, {"ValueChanged"}},
        {"Vx_Kro_Toggle", {"State", "TextOff", "TextOn"}, {"ValueChanged"}},
        {"Vx_Kro_Progress", {"Value", "Range"}, {}},
        {"Vx_Kro_ScrollBar", {"Value", "Size", "Range"}, {"ValueChanged"}},
        {"Vx_Kro_Gauge", {"Value", "Range", "Major", "Minor"}, {}},
        {"Vx_Kro_Dial", {"Value"}, {"ValueChanged"}},
        {"Vx_Kro_Clock", {"Hours", "Minutes", "Seconds", "Running"}, {}},
        {"Vx_Kro_Keys", {"Text", "Key"}, {"KeyPressed"}},
        {"Vx_Kro_Spinner", {"Scale"}, {}},
        {"Vx_Kro_Number", {"Value", "Font"}, {}},
    };
    // The table names what must exist and is not exhaustive: further properties or signals of a
    // widget pass unnoticed.
    for (Widget const& w : widgets) {
        auto meta = library.get(QString::fromLatin1(w.name)).dynamicCast<MetaWidgetObject const>();
        // The cast gives null both for an unknown name and for an entry of another kind; the test
        // stops here because the lines below use meta.
        ASSERT_TRUE(meta) << w.name;
        EXPECT_EQ(meta->include, QString::fromLatin1(w.name) + QStringLiteral(".h"));
        EXPECT_FALSE(meta->layout) << w.name;
        for (QString const& v : w.variables) {
            // This has to stop the test: value() on a missing key would return a default-made
            // property and the next check would judge that.
            ASSERT_TRUE(meta->properties.contains(v)) << w.name << "." << v.toStdString();
            EXPECT_TRUE(meta->properties.value(v).variable) << w.name << "." << v.toStdString();
        }
        for (QString const& s : w.signalNames)
            EXPECT_TRUE(meta->signalCallbacks.contains(s)) << w.name << "." << s.toStdString();
        EXPECT_TRUE(meta->slotCallbacks.contains(QStringLiteral("Render"))) << w.name;
    }
    // The label was proved to be a widget in the loop above, so the cast result can be used
    // directly here.
    EXPECT_EQ(library.get("Vx_Kro_Label").dynamicCast<MetaWidgetObject const>()->properties.value("Font").type,
              "vx_int16_t");

    // The function a new project's application calls, and the types the
    // converters' output and the settings name.
    auto setTheme = library.get("Vx_Kro_Theme_SetCurrent").dynamicCast<MetaFunction const>();
    ASSERT_TRUE(setTheme);
    EXPECT_EQ(setTheme->parameters, QStringList{"theme"});
    EXPECT_TRUE(library.get("Vx_Kro_Spinner_Popup").dynamicCast<MetaFunction const>());
    auto switchCell = library.get("Vx_Kro_SwitchBitmapCell").dynamicCast<MetaFunction const>();
    ASSERT_TRUE(switchCell);
    // The parentheses around the list keep the macro from taking the comma inside the braces as an
    // argument separator; the one-element list above needs none.
    EXPECT_EQ(switchCell->parameters, (QStringList{"BitmapInfo", "Cell"}));
    EXPECT_EQ(switchCell->returnType, "Vx_Kro_BitmapCell");
    // Pointer types are asked for by their spelling with a space before the star, as in "char *".
    for (const char* type : {"Vx_Kro_Theme *", "Vx_Kro_BitmapCell", "vx_rgb32_t", "vx_argb32_t", "vx_int16_t",
                             "vx_bool_t", "char *"})
        EXPECT_TRUE(library.get(QString::fromLatin1(type)).dynamicCast<MetaType const>()) << type;
    // Layouts are widget objects too; the layout flag, false for the widgets in the table, tells
    // them apart.
    for (const char* layout : {"Vx_Kro_Layout_Fixed", "Vx_Kro_Layout_Switch"})
        EXPECT_TRUE(library.get(QString::fromLatin1(layout)).dynamicCast<MetaWidgetObject const>()->layout);
}

} // namespace
