// The widget framework's core headers of the data folder: listed with the
// framework's C sources by their library project, read by the parser without a single message, and plain C
// to both compilers the designer works with.
#include "ParserFixture.h"
#include "TestProcess.h"

#include <ContainerObject.h>
#include <MetaType.h>
#include <MetaWidgetObject.h>
#include <ProjectFile.h>
#include <ProjectFileLink.h>
#include <WorkcoreMetaObjects.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// QStringLiteral pastes a prefix onto its argument, so the build has to define the macro as a
// quoted string, not as a bare path.
const QString kFrameworkDir = QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR);

class FrameworkHeadersTest : public ParserFixture
{
protected:
    // The files the library project lists, as absolute paths.
    QStringList projectFiles()
    {
        // The project is opened in a catalogue of its own, so its objects stay out of `library`,
        // which the headers are read into later. Registration comes first because the link on the
        // next line is created by its meta object name.
        MetaLibrary projectLibrary;
        registerWorkcoreMetaObjects(&projectLibrary);
        auto link = projectLibrary.createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(QDir(kFrameworkDir).filePath("VX_Kro_Framework.kro"));
        link->open();
        auto root = link->getObject().dynamicCast<ContainerObject>();
        QStringList files;
        // A project that does not open as a container gives an empty list. The test then fails
        // when it compares that list with the folder, so the problem is not passed over here.
        if (!root)
            return files;
        // Objects of other kinds are passed over without being collected, and the lambda returns
        // true for them just as it does for files.
        root->recurse(
            [&files](QSharedPointer<BaseObject> object) {
                if (auto file = object.dynamicCast<ProjectFile>())
                    files.append(file->getFileName());
                return true;
            },
            false);
        return files;
    }

    static QString run(QString const& program, QStringList const& arguments, int& exitCode)
    {
        return TestProcess::run(program, arguments, exitCode);
    }

    // A program that includes every header and checks the layout the
    // generator relies on.
    QString layoutProgram()
    {
        // `out` is closed, and so flushed, when it goes out of scope on return. The callers need
        // that, because they call this function inside the argument list of the compiler run that
        // reads the file.
        QString const file = dir.filePath("layout.c");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The exit code counts the failed checks: each `+=` adds 0 or 1, so 0 means the whole
        // layout holds. Writing 7 through LocalRect.Width and reading it back as LocalWidth shows
        // that both names share storage. With 8-byte function pointers, End must lie at 7 * 8 = 56
        // in a slot table of 8 * 8 = 64 bytes, which makes it the last of eight entries without
        // padding.
        out.write("#include <stddef.h>\n"
                  "#include \"Vx_Kro_Annotations.h\"\n"
                  "#include \"Vx_Kro_Types.h\"\n"
                  "#include \"Vx_Kro_Widget.h\"\n"
                  "#include \"Vx_Kro_Layout_Fixed.h\"\n"
                  "#include \"Vx_Kro_Layout_Switch.h\"\n"
                  "int main(void)\n"
                  "{\n"
                  "\tVx_Kro_Layout_Fixed fixed;\n"
                  "\tint failures = 0;\n"
                  "\tfixed.Widget.LocalRect.Width = 7;\n"
                  "\tfixed.Widget.GlobalRect.Y = 9;\n"
                  "\tfailures += offsetof(Vx_Kro_Widget, Owner) != 0;\n"
                  "\tfailures += (void *)&fixed.Owner != (void *)&fixed.Widget.Owner;\n"
                  "\tfailures += fixed.Widget.LocalWidth != 7 || fixed.Widget.GlobalY != 9;\n"
                  "\tfailures += offsetof(Vx_Kro_WidgetSlots, Initialize) != 0;\n"
                  "\tfailures += offsetof(Vx_Kro_WidgetSlots, End) != 7 * sizeof(void (*)(void *));\n"
                  "\tfailures += sizeof(Vx_Kro_WidgetSlots) != 8 * sizeof(void (*)(void *));\n"
                  "\tfailures += sizeof(vx_int16_t) != 2 || sizeof(vx_uint16_t) != 2 || sizeof(vx_bool_t) != 1;\n"
                  "\tfailures += sizeof(vx_rgb32_t) != 4 || sizeof(vx_fixed16_t) != 4 || sizeof(kro_classid_t) != 4;\n"
                  "\tfailures += sizeof(Vx_Kro_Rect16) != 8;\n"
                  "\treturn failures;\n"
                  "}\n");
        return file;
    }
};

TEST_F(FrameworkHeadersTest, ProjectListsEveryHeaderAndSourceAndTheHeadersReadWithoutMessages)
{
    QStringList const files = projectFiles();
    // Both lists are compared in name order, so the order inside the project does not matter. A
    // file missing on either side, or listed twice in the project, breaks the equality.
    QStringList const onDisk = QDir(kFrameworkDir).entryList({"*.h", "*.c"}, QDir::Files, QDir::Name);
    QStringList listed;
    QStringList headers;
    for (QString const& file : files) {
        listed.append(QFileInfo(file).fileName());
        if (file.endsWith(".h"))
            headers.append(file);
    }
    listed.sort();
    EXPECT_EQ(listed, onDisk);
    // Guards the comparison above, which would also hold for two empty lists if the folder were
    // wrong.
    EXPECT_TRUE(onDisk.contains("Vx_Kro_Widget.c"));

    // All headers go into the same catalogue, so the type checks below see them together. Clearing
    // the messages each time ties a failure to its header, and the demand for an empty list
    // excludes warnings, which parseFile() does not turn into false.
    for (QString const& header : headers) {
        messages.clear();
        EXPECT_TRUE(parser->parseFile(header)) << header.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << header.toStdString() << "\n" << messageText().toStdString();
    }

    struct Type
    {
        const char* name;
        int native;
        int edit;
        int bits;
    };
    // Storage and editor are checked separately because neither follows from the other. vx_rgb32_t
    // and kro_classid_t are both NativeUInt32 and differ only in the editor, while vx_fixed16_t is
    // stored like int but edited as a fixed-point number with 16 bits.
    const Type types[] = {
        {"int", MetaVariable::NativeInt32, MetaVariable::EditInteger, 0},
        {"char *", MetaVariable::NativeUtf8, MetaVariable::EditString, 0},
        {"_Bool", MetaVariable::NativeUInt8, MetaVariable::EditBoolean, 0},
        {"float", MetaVariable::NativeFloat, MetaVariable::EditReal, 0},
        {"double", MetaVariable::NativeDouble, MetaVariable::EditReal, 0},
        {"vx_int16_t", MetaVariable::NativeInt16, MetaVariable::EditInteger, 0},
        {"vx_uint16_t", MetaVariable::NativeUInt16, MetaVariable::EditInteger, 0},
        {"vx_bool_t", MetaVariable::NativeUInt8, MetaVariable::EditBoolean, 0},
        {"vx_rgb32_t", MetaVariable::NativeUInt32, MetaVariable::EditColorRgb, 0},
        {"vx_fixed16_t", MetaVariable::NativeInt32, MetaVariable::EditFixed, 16},
        {"kro_classid_t", MetaVariable::NativeUInt32, MetaVariable::EditUnknown, 0},
        {"Vx_Kro_Rect16", MetaVariable::NativeStruct, MetaVariable::EditUnknown, 0},
        {"Vx_Kro_Widget *", MetaVariable::NativePointer, MetaVariable::EditUnknown, 0},
        {"void", MetaVariable::NativeVoid, MetaVariable::EditUnknown, 0},
    };
    for (Type const& t : types) {
        auto type = meta<MetaType>(QString::fromLatin1(t.name));
        // Has to be an ASSERT, since the lines below dereference the pointer.
        ASSERT_TRUE(type) << t.name;
        EXPECT_EQ(type->nativeType, t.native) << t.name;
        EXPECT_EQ(type->editType, t.edit) << t.name;
        EXPECT_EQ(type->fixedBits, t.bits) << t.name;
    }
    // The lookup needs no check of its own, because the table above has already asserted this
    // name. The include is the bare file name, without the folder the header was read from.
    EXPECT_EQ(meta<MetaType>("Vx_Kro_Widget *")->include, "Vx_Kro_Widget.h");

    // The include is expected to be the widget's name plus ".h", so renaming a layout widget means
    // renaming its header too.
    for (const char* name : {"Vx_Kro_Layout_Fixed", "Vx_Kro_Layout_Switch"}) {
        auto layout = meta<MetaWidgetObject>(QString::fromLatin1(name));
        ASSERT_TRUE(layout) << name;
        EXPECT_TRUE(layout->layout) << name;
        EXPECT_EQ(layout->include, QString::fromLatin1(name) + ".h");
        EXPECT_EQ(layout->group, "_GroupUserLayouts");
    }
}

TEST_F(FrameworkHeadersTest, HeadersArePlainCForGcc)
{
    QString const gcc = QStandardPaths::findExecutable("gcc");
    ASSERT_FALSE(gcc.isEmpty());
    QString const binary = dir.filePath("layout");
    int code = 0;
    // -Werror turns each warning of the other switches into a failed compilation, so code 0 here
    // means no warnings at all. The binary is run only after that has been asserted.
    QString output = run(gcc,
        {"-std=c11", "-pedantic", "-Wall", "-Wextra", "-Werror", "-I", kFrameworkDir, "-o", binary, layoutProgram()},
        code);
    ASSERT_EQ(code, 0) << output.toStdString();
    // From here `code` is the program's own result, the number of failed layout checks.
    output = run(binary, {}, code);
    EXPECT_EQ(code, 0) << output.toStdString();
}

TEST_F(FrameworkHeadersTest, HeadersArePlainCForTinyC)
{
    // The simulation runner compiles with libtcc.
    QString const tcc = QStandardPaths::findExecutable("tcc");
    // Unlike gcc, which the test above insists on, a missing tcc skips the test.
    if (tcc.isEmpty())
        GTEST_SKIP() << "tcc is not installed";
    int code = 0;
    // -run compiles and executes in one step, so a non-zero code can come from a compiler message
    // or from a failed layout check. The output helps to tell them apart.
    QString const output = run(tcc, {"-Werror", "-I", kFrameworkDir, "-run", layoutProgram()}, code);
    EXPECT_EQ(code, 0) << output.toStdString();
}

} // namespace
