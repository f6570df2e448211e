/*
 * Exercises ObjectCreation through its public calls: adding existing files, making a logic
 * document, and connecting a node's default signal to a method with a code stub. Answers are
 * queued in ScriptedPrompts before a call, and afterwards the tests compare the recorded questions
 * with the project tree, the files in Demo and the stored file names. ConnectMethodTest builds on
 * the plain fixture with an open logic document, a button node and an editor held in memory, which
 * creation reaches through the stubEditor callback. Calls to connectMethod() are followed by
 * settle(), so queued work has run before the results are read.
 */
#include "CreationFixture.h"

#include <MethodStubEditor.h>
#include <NewObject.h>
#include <ObjectCreation.h>

#include <ContainerObject.h>
#include <Connection.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>
#include <SourceFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

namespace {

// A code editor held in a string: the cursor sits where the test puts it.
class TextStubEditor : public MethodStubEditor
{
public:
    void bringToFront() override { ++fronts; }
    QString text() const override { return content; }
    void insertAtCursor(const QString& text) override
    {
        // The cursor moves behind the inserted text, so several inserts in a row come out in the
        // order they were made.
        content.insert(cursor, text);
        cursor += text.size();
    }
    void appendAtEnd(const QString& text) override
    {
        // The cursor ends up at the end wherever it was before, so a following insertAtCursor()
        // continues after the appended text.
        content.append(text);
        cursor = content.size();
    }
    // Keeps the selected text and not the range, which lets a test compare it directly with the
    // method name.
    void select(int position, int length) override { selected = content.mid(position, length); }

    QString content;
    // An index into `content`. Tests set it directly to choose where the next insertion goes.
    int cursor = 0;
    int fronts = 0;
    QString selected;
};

class ObjectCreationTest : public CreationFixture
{
protected:
    ObjectCreationTest()
        : creation(library.get(), &converters, nullptr)
    {
        // The add and new calls need a project; without one they return before asking anything.
        creation.setProject(project);
    }

    // File choosers are recorded in the same list as message boxes, so they are filtered out here,
    // leaving the messages in the order they appeared.
    QStringList messageTitles(const ScriptedPrompts& prompts) const
    {
        QStringList titles;
        for (const PromptRequest& request : prompts.asked()) {
            if (request.kind == PromptRequest::Message)
                titles.append(request.title);
        }
        return titles;
    }

    static void settle()
    {
        // Several passes are made because handling one event may queue another, which a single
        // pass could leave waiting.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    ObjectCreation creation;
};

TEST_F(ObjectCreationTest, AddRefusesTheWholeSelectionAndAsksAgain)
{
    // Registers Meter as a type name, so that adding Meter.page clashes with it.
    library->add("test", "Meter", QSharedPointer<MetaObject>(new MetaObject()));
    writeText(path("out/Meter.page"), "<x/>");
    // These pairs clash although they differ in letter case and extension, or lie in different
    // folders.
    writeText(path("out/a.c"), "int a;\n");
    writeText(path("out/A.h"), "int a;\n");
    writeText(path("out/one/Twin.logic"), "<x/>");
    writeText(path("out/two/twin.page"), "<x/>");
    writeText(path("out/Meter.c"), "int meter;\n");

    struct Round
    {
        QStringList files;
        QStringList titles;
    };
    // Each selection breaks one rule, and the title tells which one refused it. In the last two
    // rounds neither file is wrong alone; only the pair is.
    const Round rounds[] = {
        {{path("out/missing.c")}, {"File does not exist"}},
        {{path("out/Meter.page")}, {"Object name already exists"}},
        {{path("out/a.c"), path("out/A.h")}, {"Same File name found"}},
        {{path("out/one/Twin.logic"), path("out/two/twin.page")}, {"Same Object names found"}},
    };
    ScriptedPrompts prompts;
    // One call consumes the whole script: chooser, message, chooser, message, and so on. The
    // answers must therefore be queued in exactly that alternating order.
    for (const Round& round : rounds) {
        prompts.paths(round.files);
        for (int i = 0; i < round.titles.size(); ++i)
            prompts.button(QMessageBox::Ok);
    }
    // The last selection is taken: a source may share a type's name.
    prompts.paths({path("out/Meter.c")});
    creation.addExistingObjectsAllType();
    // Nothing left pending shows that the chooser came back after each refusal; nothing unanswered
    // shows that no further question was asked.
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.unanswered(), 0);
    QStringList expected;
    for (const Round& round : rounds)
        expected += round.titles;
    EXPECT_EQ(messageTitles(prompts), expected);
    EXPECT_EQ(prompts.asked().first().title, "Add Existing File(s)");
    EXPECT_EQ(prompts.asked().first().directory, path("Demo"));
    EXPECT_EQ(prompts.asked().first().filter, ObjectCreation::AddFilter);

    // The one child shows that a refused selection leaves nothing behind in the project.
    EXPECT_EQ(childNames(root()), QStringList({"Meter.c"}));
    EXPECT_EQ(readAll(path("Demo/Meter.c")), QByteArray("int meter;\n"));
    EXPECT_EQ(storedFileNames(), QStringList({"Meter.c"}));
    // The chooser first opened in the project's folder; the folder of the accepted file is
    // remembered instead.
    EXPECT_EQ(creation.lastAddFolder(), path("out"));
}

TEST_F(ObjectCreationTest, AddCopiesIntoTheConverterFolderAndAsksBeforeReplacing)
{
    writeText(path("out/logo.png"), "new picture");
    writeText(path("Demo/Bitmaps/logo.png"), "old picture");
    writeText(path("Demo/inside.c"), "int inside;\n");

    {
        // Keeping the project's file adds nothing and loses nothing.
        ScriptedPrompts prompts;
        prompts.paths({path("out/logo.png")}).button(QMessageBox::No);
        creation.addExistingObjectsAllType();
        EXPECT_EQ(messageTitles(prompts), QStringList({"Replace File"}));
        EXPECT_EQ(readAll(path("Demo/Bitmaps/logo.png")), QByteArray("old picture"));
        EXPECT_TRUE(root()->getChildren().isEmpty());
    }
    ScriptedPrompts prompts;
    // One Yes is enough for two files: logo.png would overwrite a file in Bitmaps, while inside.c
    // already lies in the project folder and is taken where it is.
    prompts.paths({path("out/logo.png"), path("Demo/inside.c")}).button(QMessageBox::Yes);
    creation.addExistingObjectsAllType();
    EXPECT_EQ(readAll(path("Demo/Bitmaps/logo.png")), QByteArray("new picture"));
    // No partly copied file may remain beside the picture once it has been replaced.
    EXPECT_FALSE(QFileInfo::exists(path("Demo/Bitmaps/logo.png.part")));
    EXPECT_EQ(readAll(path("out/logo.png")), QByteArray("new picture")) << "the outside file stays";
    EXPECT_EQ(childNames(root()), QStringList({"Bitmaps", "inside.c"}));
    auto bitmaps = root()->findChild("Bitmaps");
    ASSERT_TRUE(bitmaps);
    auto bitmap = bitmaps.dynamicCast<ContainerObject>()->findChild("logo.png").dynamicCast<ProjectFileResource>();
    ASSERT_TRUE(bitmap);
    // The extension decides both the folder and the resource type: the picture goes under Bitmaps,
    // the C source stays at the top.
    EXPECT_EQ(bitmap->getObjectTypeName(), "_BitmapResource");
    auto source = root()->findChild("inside.c").dynamicCast<ProjectFileResource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getObjectTypeName(), "_SourceFile");
    EXPECT_EQ(storedFileNames(), QStringList({"Bitmaps/logo.png", "inside.c"}));

    // The same file again makes no second proxy.
    ScriptedPrompts again;
    // No button is queued, since adding a file that the project already has raises no question.
    again.paths({path("Demo/inside.c")});
    creation.addExistingObjectsAllType();
    EXPECT_EQ(childNames(root()), QStringList({"Bitmaps", "inside.c"}));
}

TEST_F(ObjectCreationTest, AddNameRuleAgreesWithItsMessage)
{
    // One letter plus 29 more makes 30 characters, the longest name accepted; adding "c" makes 31
    // and crosses the limit.
    const QString thirty = "a" + QString(29, 'b');
    struct Case
    {
        QString name;
        bool taken;
    };
    // Besides the length limit, a leading underscore and a blank inside are accepted, while a
    // leading digit and a dash are not.
    const Case cases[] = {{thirty, true}, {thirty + "c", false}, {"_under score", true}, {"9lives", false},
        {"dash-ed", false}, {"x", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ObjectCreation::isAddName(c.name), c.taken) << c.name.toStdString();

    writeText(path("out/" + thirty + "c.c"), "");
    writeText(path("out/" + thirty + ".c"), "");
    ScriptedPrompts prompts;
    // The bad name comes first to show that this refusal skips only its own file. Unlike the
    // clashes above, the rest of the selection is still added and the chooser does not return.
    prompts.paths({path("out/" + thirty + "c.c"), path("out/" + thirty + ".c")}).button(QMessageBox::Ok);
    creation.addExistingObjectsAllType();
    EXPECT_EQ(messageTitles(prompts), QStringList({"Add File fails"}));
    EXPECT_TRUE(prompts.asked().last().text.contains("a max 30 characters"));
    EXPECT_EQ(childNames(root()), QStringList({thirty + ".c"}));
}

TEST_F(ObjectCreationTest, NewLogicHasTheDefaultNodes)
{
    ScriptedPrompts prompts;
    prompts.path(path("Demo/Flow.logic"));
    creation.newLogicDocument("Logic (*.logic)");
    EXPECT_EQ(prompts.asked().first().title, "New Logic");
    auto link = root()->findChild("Flow.logic").dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(link);
    auto document
        = BaseObject::internaliseFile(library.get(), path("Demo/Flow.logic"), nullptr).dynamicCast<LogicDocument>();
    ASSERT_TRUE(document);
    // Keyed by type name, so comparing the whole map finds a missing, misplaced or extra type of
    // node in one step.
    QMap<QString, QPoint> places;
    for (const QSharedPointer<BaseObject>& node : document->getNodeContainer()->getChildren())
        places.insert(node->getTypeName(), QPoint(node->getX(), node->getY()));
    const QMap<QString, QPoint> expected = {{"_LogicBlockSignal", {-887, -1025}}, {"_LogicBlockInput", {-1178, -985}},
        {"_LogicBlockOutput", {-887, -947}}, {"_LogicBlockSlot", {-1175, -884}}, {"_LogicBlockWriter", {-887, -867}}};
    EXPECT_EQ(places, expected);

    // Without a project nothing is asked.
    creation.setProject(nullptr);
    ScriptedPrompts none;
    creation.newLogicDocument("Logic (*.logic)");
    creation.addExistingObjectsAllType();
    EXPECT_TRUE(none.asked().isEmpty());
}

TEST_F(ObjectCreationTest, AClosedProjectIsNotKeptAlive)
{
    // The test holds this link by itself, so resetting it destroys the object unless creation
    // keeps a strong reference. project() must then give null and not a stale pointer.
    auto other = library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    creation.setProject(other);
    EXPECT_EQ(creation.project(), other);
    other.reset();
    EXPECT_FALSE(creation.project());
}

class ConnectMethodTest : public ObjectCreationTest
{
protected:
    ConnectMethodTest()
    {
        // Only the button type gets a default signal. Vx_Test_Plain leaves it unset and serves as
        // the counterexample.
        QSharedPointer<MetaLogicObject> button(new MetaLogicObject());
        button->defaultSignal = "pressed";
        library->add("test", "Vx_Test_Button", button);
        library->add("test", "Vx_Test_Plain", QSharedPointer<MetaObject>(new MetaLogicObject()));

        link = newObject(nullptr, root(), "_ProjectFileLink", "_LogicDocument", "", "", path("Demo/Panel.logic"), false)
                   .dynamicCast<ProjectFileLink>();
        // The link has to be opened before getObject() can supply the document.
        link->open();
        document = link->getObject().dynamicCast<LogicDocument>();
        node = library->createObjectEx("Vx_Test_Button", "");
        node->setName("Ok Button");
        node->setX(10);
        node->setY(20);
        document->getNodeContainer()->add(node);
        // Notes each source the editor is wanted for and hands out the fixture's own editor, which
        // creation must not delete.
        creation.stubEditor = [this](QSharedPointer<BaseObject> source) -> MethodStubEditor* {
            editorAsked.append(source);
            return &editor;
        };
    }

    // The method name joins the document's base name, the node's name with blanks as underscores,
    // and the signal with a capital: "Panel", "Ok Button" and "pressed" give
    // Panel_Ok_Button_Pressed.
    QList<QSharedPointer<BaseObject>> methodNodes() const
    {
        return findObjectsOfType(document, "Panel_Ok_Button_Pressed");
    }

    QSharedPointer<ProjectFileLink> link;
    QSharedPointer<LogicDocument> document;
    QSharedPointer<BaseObject> node;
    TextStubEditor editor;
    QList<QSharedPointer<BaseObject>> editorAsked;
};

TEST_F(ConnectMethodTest, TwiceGivesOneNodeOneConnectionAndOneStub)
{
    creation.connectMethod(node);
    settle();
    // The repeated call has to find what the first one made, otherwise the counts below would be
    // two.
    creation.connectMethod(node);
    settle();

    const QList<QSharedPointer<BaseObject>> methods = methodNodes();
    ASSERT_EQ(methods.size(), 1);
    EXPECT_EQ(methods.first()->getName(), "Ok Button Pressed");
    // The method node is placed 250 to the right of its source and 50 below it: 10 + 250 = 260 and
    // 20 + 50 = 70.
    EXPECT_EQ(methods.first()->getX(), 260);
    EXPECT_EQ(methods.first()->getY(), 70);
    ASSERT_EQ(document->getConnectionContainer()->getChildren().size(), 1);
    auto connection = (*document->getConnectionContainer()->getChildren().begin()).dynamicCast<Connection>();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->getConnectionType(), Connection::SignalSlot);
    EXPECT_FALSE(node->getUuid().isNull());
    EXPECT_NE(node->getUuid(), methods.first()->getUuid());
    EXPECT_EQ(connection->getSourceObject(), node->getUuid());
    EXPECT_EQ(connection->getSourceConnector(), "pressed");
    EXPECT_EQ(connection->getTargetObject(), methods.first()->getUuid());
    EXPECT_EQ(connection->getTargetConnector(), "_call");
    // The node and the connection share one undo step, and the second call adds none because it
    // changes nothing in the document.
    EXPECT_EQ(link->getUndoStack()->count(), 1);
    EXPECT_EQ(link->getUndoStack()->undoText(), "Connect method");

    // The two includes appear because the source was empty; the method follows them after a blank
    // line.
    EXPECT_EQ(editor.content,
        "#include \"Vx_Kro.h\"\n#include \"Panel.h\"\n"
        "\nKRO_METHOD(Panel_Ok_Button_Pressed, Context = Panel)\n"
        "void Panel_Ok_Button_Pressed(Panel *context)\n{\n\t// ...\n}\n");
    EXPECT_EQ(editor.selected, "Panel_Ok_Button_Pressed");
    // The editor comes to the front on each call, even when the stub is already there.
    EXPECT_EQ(editor.fronts, 2);

    // The source named after the document was made once, empty, in the project.
    ASSERT_EQ(editorAsked.size(), 2);
    // Both calls lead to the same source object, so the file is looked up the second time and not
    // made again.
    EXPECT_EQ(editorAsked[0], editorAsked[1]);
    EXPECT_TRUE(editorAsked[0].dynamicCast<SourceFile>());
    EXPECT_EQ(findObjectsOfType(project, "_ProjectFileResource").size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path("Demo/Panel.c")));

    // Undo takes the node and the connection away together.
    link->getUndoStack()->undo();
    EXPECT_TRUE(methodNodes().isEmpty());
    EXPECT_TRUE(document->getConnectionContainer()->getChildren().isEmpty());
}

TEST_F(ConnectMethodTest, AStubAboveTheCursorIsFoundToo)
{
    ObjectCreation::writeMethodStub(&editor, "Panel", "Panel_Ok_Button_Pressed");
    const QString once = editor.content;
    // With the cursor behind the stub, a search running only forward from the cursor would miss it
    // and write a second one.
    editor.cursor = editor.content.size();
    ObjectCreation::writeMethodStub(&editor, "Panel", "Panel_Ok_Button_Pressed");
    EXPECT_EQ(editor.content, once);
    EXPECT_EQ(editor.content.count("void Panel_Ok_Button_Pressed("), 1);
    EXPECT_EQ(editor.selected, "Panel_Ok_Button_Pressed");
}

TEST_F(ConnectMethodTest, NodesWithoutDefaultSignalAndLooseDocumentsDoNothing)
{
    QSharedPointer<BaseObject> plain = library->createObjectEx("Vx_Test_Plain", "");
    document->getNodeContainer()->add(plain);
    creation.connectMethod(plain);

    // This document was never saved or linked into the project, so its button has a default signal
    // but no project file to go with.
    auto loose = library->createObject("_LogicDocument").dynamicCast<LogicDocument>();
    QSharedPointer<BaseObject> looseButton = library->createObjectEx("Vx_Test_Button", "");
    loose->getNodeContainer()->add(looseButton);
    creation.connectMethod(looseButton);
    // Queued work gets its chance to run first; otherwise the checks for "nothing happened" could
    // pass too early.
    settle();

    EXPECT_TRUE(document->getConnectionContainer()->getChildren().isEmpty());
    EXPECT_TRUE(loose->getConnectionContainer()->getChildren().isEmpty());
    EXPECT_TRUE(editorAsked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("Demo/Panel.c")));
}

} // namespace
