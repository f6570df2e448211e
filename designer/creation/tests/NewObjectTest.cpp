/*
 * Checks newObject(), which makes a document and its proxy for a project folder, and the helpers
 * findObjectsOfType() and isInsideFolder(). With an empty path and an open project newObject()
 * asks for a file, and ScriptedPrompts gives the answers queued before the call; with a given path
 * it goes straight on. The tests then compare the returned proxy, the project tree, the files on
 * disk and the prompts that were asked.
 */
#include "CreationFixture.h"

#include <NewObject.h>

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFileInfo>

namespace {

using NewObjectTest = CreationFixture;

// A file chooser is listed as "<save>" whatever its title, so a test can count the choosers among
// the messages.
QStringList titles(const ScriptedPrompts& prompts)
{
    QStringList result;
    for (const PromptRequest& request : prompts.asked())
        result.append(request.kind == PromptRequest::SaveFileName ? QStringLiteral("<save>") : request.title);
    return result;
}

// Messages only, so the file choosers between them do not disturb the comparison.
QStringList texts(const ScriptedPrompts& prompts)
{
    QStringList result;
    for (const PromptRequest& request : prompts.asked()) {
        if (request.kind == PromptRequest::Message)
            result.append(request.text);
    }
    return result;
}

TEST_F(NewObjectTest, DialogRefusesEachBadPathAndAsksAgainUntilAGoodOne)
{
    // A known type with the "_0" suffix, and a file the root already holds.
    library->add(QStringLiteral("test"), QStringLiteral("Meter_0"), QSharedPointer<MetaObject>(new MetaObject()));
    // A path is given, so this call needs no answer from the script installed below.
    ASSERT_TRUE(
        newObject(nullptr, root(), "_ProjectFileLink", "_LogicDocument", "", "", path("Demo/First.logic"), false));
    // "Demo2" begins with the text "Demo" yet lies outside the project, so a plain prefix
    // comparison would let it in.
    QDir().mkpath(path("Demo2"));
    QDir().mkpath(path("Demo/Sub"));

    // Each refused path takes a file choice and an OK on the message, and then the next path is
    // asked for. Meter is refused because of "Meter_0", and "Gauge.C" because an upper-case ".C"
    // is not excused as ".c" is; the last path is good and needs no OK.
    ScriptedPrompts prompts;
    prompts.path(path("Outside.logic")).button(QMessageBox::Ok);
    prompts.path(path("Demo2/Sibling.logic")).button(QMessageBox::Ok);
    prompts.path(path("Demo/_LogicDocument.logic")).button(QMessageBox::Ok);
    prompts.path(path("Demo/Meter.logic")).button(QMessageBox::Ok);
    prompts.path(path("Demo/Gauge.C")).button(QMessageBox::Ok);
    prompts.path(path("Demo/First.logic")).button(QMessageBox::Ok);
    prompts.path(path("Demo/Sub/Second.logic"));
    library->add(QStringLiteral("test"), QStringLiteral("Gauge"), QSharedPointer<MetaObject>(new MetaObject()));

    QSharedPointer<ProjectFolder> folder;
    QString chosen;
    QSharedPointer<ProjectFile> proxy = newObject(nullptr, root(), "_ProjectFileLink", "_LogicDocument", "New Logic",
        "Logic (*.logic)", QString(), false, &folder, &chosen);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.unanswered(), 0);
    const QString known = "An object type with the selected name already exists";
    EXPECT_EQ(texts(prompts),
        QStringList(
            {"Selected file must be inside the project folder", "Selected file must be inside the project folder",
                known, known, known, "A file with the selected name already exists in the project folder"}));
    // Six refused paths and the one taken.
    EXPECT_EQ(titles(prompts).filter("<save>").size(), 7);
    EXPECT_TRUE(titles(prompts).contains("Object name already exists"));
    EXPECT_TRUE(titles(prompts).contains("File already exists"));
    EXPECT_EQ(prompts.asked().first().title, "New Logic");
    EXPECT_EQ(prompts.asked().first().directory, path("Demo"));

    EXPECT_EQ(chosen, path("Demo/Sub/Second.logic"));
    ASSERT_TRUE(folder);
    // The file lies in a subfolder, so its proxy goes into a tree folder of that name rather than
    // into the root.
    EXPECT_EQ(folder->getName(), "Sub");
    EXPECT_EQ(childNames(folder), QStringList({"Second.logic"}));
    EXPECT_TRUE(proxy->isOpened());
    EXPECT_TRUE(QFileInfo::exists(path("Demo/Sub/Second.logic")));
    // The names are stored relative to the project file's folder.
    EXPECT_EQ(storedFileNames(), QStringList({"First.logic", "Sub/Second.logic"}));
    // Nothing was written for the refused paths.
    for (const char* refused : {"Outside.logic", "Demo2/Sibling.logic", "Demo/Meter.logic", "Demo/Gauge.C"})
        EXPECT_FALSE(QFileInfo::exists(path(refused))) << refused;
}

TEST_F(NewObjectTest, SuffixRulesOfTheNameCheck)
{
    library->add(QStringLiteral("test"), QStringLiteral("Gauge"), QSharedPointer<MetaObject>(new MetaObject()));
    struct Case
    {
        const char* file;
        const char* documentType;
        bool refused;
    };
    const Case cases[] = {
        {"Gauge.c", "_SourceFile", false}, // C sources may share a type's name
        {"Gauge.h", "_SourceFile", false},
        {"Gauge", "_LogicDocument", true}, // no suffix is added, and the check applies
        {"Notes", "_LogicDocument", false},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        prompts.path(path(QStringLiteral("Demo/") + c.file));
        // No second path is scripted after the refusal, so the file chooser that comes up again
        // gives none and newObject() returns null.
        if (c.refused)
            prompts.button(QMessageBox::Ok);
        // Sources are held by a resource proxy, the other documents by a link.
        const QString proxyType
            = QString(c.documentType) == "_SourceFile" ? "_ProjectFileResource" : "_ProjectFileLink";
        QSharedPointer<ProjectFile> proxy
            = newObject(nullptr, root(), proxyType, c.documentType, "New", "", QString(), false);
        EXPECT_EQ(!proxy, c.refused) << c.file;
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("Demo/") + c.file)), !c.refused) << c.file;
        if (proxy) {
            EXPECT_EQ(proxy->getFileName(), path(QStringLiteral("Demo/") + c.file));
        }
    }
}

TEST_F(NewObjectTest, SourcesAreEmptiedOnlyWhenChosenInTheDialog)
{
    writeText(path("Demo/chosen.c"), "int chosen;\n");
    writeText(path("Demo/given.c"), "int given;\n");
    ScriptedPrompts prompts;
    // Only the first call has an empty path, so it alone uses this answer. The files named in the
    // other two calls are taken as they are: given.c keeps its text, and fresh.c is made.
    prompts.path(path("Demo/chosen.c"));
    ASSERT_TRUE(newObject(nullptr, root(), "_ProjectFileResource", "_SourceFile", "", "", QString(), false));
    ASSERT_TRUE(newObject(nullptr, root(), "_ProjectFileResource", "_SourceFile", "", "", path("Demo/given.c"), false));
    ASSERT_TRUE(newObject(nullptr, root(), "_ProjectFileResource", "_SourceFile", "", "", path("Demo/fresh.c"), false));
    EXPECT_EQ(readAll(path("Demo/chosen.c")), QByteArray());
    EXPECT_EQ(readAll(path("Demo/given.c")), QByteArray("int given;\n"));
    EXPECT_TRUE(QFileInfo::exists(path("Demo/fresh.c")));
    // All three join the tree, whether or not the file existed before.
    EXPECT_EQ(childNames(root()), QStringList({"chosen.c", "fresh.c", "given.c"}));
}

TEST_F(NewObjectTest, OnlyPagesGetContent)
{
    auto page = newObject(nullptr, root(), "_ProjectFileLink", "_PageDocument", "", "", path("Demo/Home.page"), false);
    auto widget
        = newObject(nullptr, root(), "_ProjectFileLink", "_WidgetDocument", "", "", path("Demo/Part.widget"), false);
    ASSERT_TRUE(page && widget);
    // Pages and widgets share one class, so "purpose" is what tells them apart here.
    auto pageDocument = page->getObject().dynamicCast<WidgetDocument>();
    ASSERT_TRUE(pageDocument);
    EXPECT_EQ(pageDocument->getProperty("purpose").toString(), "Page");
    QSharedPointer<ContainerObject> widgets = pageDocument->getWidgetContainer();
    // The size is asserted first, because the first child is dereferenced below.
    ASSERT_EQ(widgets->getChildren().size(), 1);
    QSharedPointer<BaseObject> layout = *widgets->getChildren().begin();
    EXPECT_EQ(layout->getTypeName(), "Vx_Kro_Layout_Fixed");
    EXPECT_EQ(layout->getName(), "Fixed Position");

    auto widgetDocument = widget->getObject().dynamicCast<WidgetDocument>();
    ASSERT_TRUE(widgetDocument);
    EXPECT_NE(widgetDocument->getProperty("purpose").toString(), "Page");
    EXPECT_TRUE(widgetDocument->getWidgetContainer()->getChildren().isEmpty());

    // The page file on disk holds the layout too.
    EXPECT_TRUE(readAll(path("Demo/Home.page")).contains("Vx_Kro_Layout_Fixed"));
}

TEST_F(NewObjectTest, KeptOutOfTheTreeNothingIsWrittenOrAdded)
{
    QSharedPointer<ProjectFolder> folder;
    QString chosen;
    // The `true` keeps the new proxy out of the tree; the folder and the path are reported all the
    // same, even though nothing is added or written.
    auto proxy = newObject(
        nullptr, root(), "_ProjectFileResource", "_SourceFile", "", "", path("Demo/lone.c"), true, &folder, &chosen);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(folder, root());
    EXPECT_EQ(chosen, path("Demo/lone.c"));
    EXPECT_FALSE(QFileInfo::exists(path("Demo/lone.c")));
    EXPECT_TRUE(root()->getChildren().isEmpty());
    EXPECT_FALSE(proxy->getParent());
}

TEST_F(NewObjectTest, UnknownTypesAndMissingProjectAreReported)
{
    // One OK for each of the three failing calls: an unknown document type, an unknown proxy type
    // and a root without a project.
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Ok).button(QMessageBox::Ok).button(QMessageBox::Ok);
    EXPECT_FALSE(
        newObject(nullptr, root(), "_ProjectFileResource", "_NoSuchDocument", "", "", path("Demo/x.c"), false));
    EXPECT_FALSE(newObject(nullptr, root(), "_NoSuchProxy", "_LogicDocument", "", "", path("Demo/y.logic"), false));
    EXPECT_FALSE(QFileInfo::exists(path("Demo/x.c")));
    EXPECT_FALSE(QFileInfo::exists(path("Demo/y.logic")));

    // No project link holds this root, so there is no project folder to choose a file in; the
    // empty path does not even bring up the file chooser.
    auto loose = library->createObject("_ProjectRoot").dynamicCast<ProjectFolder>();
    EXPECT_FALSE(newObject(nullptr, loose, "_ProjectFileLink", "_LogicDocument", "", "", QString(), false));
    ASSERT_EQ(prompts.asked().size(), 3);
    EXPECT_TRUE(prompts.asked()[0].text.contains("_NoSuchDocument"));
    EXPECT_TRUE(prompts.asked()[1].text.contains("_NoSuchProxy"));
    EXPECT_EQ(prompts.asked()[2].title, "KRO");
    EXPECT_EQ(prompts.asked()[2].text, "Project not opened");
    EXPECT_TRUE(root()->getChildren().isEmpty());
}

TEST_F(NewObjectTest, FindObjectsOfTypeWalksTheWholeTree)
{
    auto first = newObject(nullptr, root(), "_ProjectFileLink", "_LogicDocument", "", "", path("Demo/A.logic"), false);
    // The file lies in Sub, so newObject() also adds the folder that the search for
    // "_ProjectFolder" finds.
    newObject(nullptr, root(), "_ProjectFileLink", "_LogicDocument", "", "", path("Demo/Sub/B.logic"), false);
    EXPECT_EQ(findObjectsOfType(root(), "_LogicDocument").size(), 2);
    // The root is not counted, though it is a ProjectFolder object too: the type name decides.
    EXPECT_EQ(findObjectsOfType(root(), "_ProjectFolder").size(), 1);
    // The starting object is part of the search.
    EXPECT_EQ(findObjectsOfType(root(), "_ProjectRoot"), QList<QSharedPointer<BaseObject>>({root()}));
    EXPECT_TRUE(findObjectsOfType(nullptr, "_ProjectRoot").isEmpty());
    Q_UNUSED(first);
}

TEST(InsideFolder, PathBoundaries)
{
    EXPECT_TRUE(isInsideFolder("/p/Demo/a.logic", "/p/Demo"));
    EXPECT_TRUE(isInsideFolder("/p/Demo/x/a.logic", "/p/Demo/"));
    // Demo2 shares the text but not the folder, and on the next line a folder does not lie inside
    // itself.
    EXPECT_FALSE(isInsideFolder("/p/Demo2/a.logic", "/p/Demo"));
    EXPECT_FALSE(isInsideFolder("/p/Demo", "/p/Demo"));
    // Resolves to "/p/a.logic", outside the folder.
    EXPECT_FALSE(isInsideFolder("/p/Demo/../a.logic", "/p/Demo"));
    // An empty folder name contains nothing.
    EXPECT_FALSE(isInsideFolder("/p/a.logic", ""));
}

} // namespace
