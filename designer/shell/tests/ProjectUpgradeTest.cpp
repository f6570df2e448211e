/*
 * Checks what opening a project does when its documents were saved by another version: older ones
 * are rewritten and tokens in C sources replaced after a question, newer ones bring a single
 * warning. The window tests build a project with writeOldDocumentsProject, change versions on disk
 * with setVersion, then open it again and let it settle before they look at prompts and files. The
 * versions must be changed after the helper returns, since it opens the project itself. The first
 * test calls replaceTokens directly.
 */
#include "ProjectFixture.h"

#include <ProjectFileResource.h>
#include <ProjectUpgrade.h>

namespace {

class ProjectUpgradeTest : public ProjectFixture
{
protected:
    // A file that cannot be opened reads as empty, so a missing file fails the caller's
    // comparison.
    static QByteArray read(const QString& file)
    {
        QFile input(file);
        return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    }

    // A failed ASSERT leaves only this function and the caller carries on. The file is closed on
    // return, so its text is then on disk.
    static void write(const QString& file, const QByteArray& text)
    {
        QFile output(file);
        ASSERT_TRUE(output.open(QIODevice::WriteOnly | QIODevice::Truncate));
        output.write(text);
    }

    // Marks a saved document as written by the given version.
    void setVersion(const QString& file, int version)
    {
        QByteArray text = read(file);
        const int at = text.indexOf("_version=\"");
        ASSERT_GE(at, 0) << text.constData();
        // The search starts after the 10 characters of the attribute's name, equals sign and
        // opening quote. With the attribute at 20 and a five-digit version, the closing quote is
        // at 35 and 16 characters are replaced. Only the first such attribute in the file changes.
        const int end = text.indexOf('"', at + 10);
        text.replace(at, end - at + 1, "_version=\"" + QByteArray::number(version) + "\"");
        write(file, text);
    }

    // A project whose documents and C source are recorded as open.
    QString writeOldDocumentsProject(const QStringList& documents, const QByteArray& source)
    {
        const QString project = writeProject("Demo.kro", {"QB215 Generic"}, {}, documents);
        window().openProject(project);
        write(path("main.c"), source);
        auto resource = library()->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
        resource->setFileName(root(), path("main.c"));
        root()->add(resource);
        resource->open();
        resource->setObject(library()->createObject("_SourceFile"));
        // The ids are collected while the project is loaded, because file() finds the documents in
        // it.
        QByteArray uuids;
        for (const QString& document : documents)
            uuids += "<Uuid>" + file(document)->getUuid().toString().toUtf8() + "</Uuid>";
        EXPECT_TRUE(window().project()->save());
        // Letting go of the project makes the test's own openProject load it again from the
        // changed files.
        window().setProject({});
        // Only the documents' ids are listed here; main.c is recorded through the saved project.
        write(MainWindow::localStateFileName(project),
            "<LocalState><OpenedProjectFiles>" + uuids + "</OpenedProjectFiles></LocalState>");
        return project;
    }
};

TEST_F(ProjectUpgradeTest, OnlyWholeTokensAreReplaced)
{
    struct Case
    {
        const char* text;
        const char* expected;
        int count;
    };
    // A match counts only if no letter, digit or underscore adjoins it; arrows and brackets may,
    // so the second case has two hits.
    const Case cases[] = {
        {"x = context->Parent;", "x = context->Owner;", 1},
        {"context->Parent->a(context->Parent)", "context->Owner->a(context->Owner)", 2},
        {"mycontext->Parent", "mycontext->Parent", 0},
        {"context->ParentId", "context->ParentId", 0},
        {"context->Parent_", "context->Parent_", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a count left unset differs from an expected 0.
        int count = -1;
        EXPECT_EQ(ProjectUpgrade::replaceTokens(c.text, "context->Parent", "context->Owner", &count), c.expected)
            << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST_F(ProjectUpgradeTest, FlaggedDocumentsGiveOneRunThatAsksBeforeTouchingSources)
{
    // The second operand contains the token as part of a longer name and must come through
    // unchanged.
    const QByteArray source = "int f(void) { return context->Parent == mycontext->Parent; }\n";
    const QString project = writeOldDocumentsProject({"a.logic", "b.logic", "c.logic"}, source);
    for (const char* name : {"a.logic", "b.logic", "c.logic"})
        setVersion(path(name), 30000);

    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Yes);
    window().openProject(project);
    settle();
    settle();
    ASSERT_EQ(prompts.asked().size(), 1) << "one run for three documents";
    EXPECT_TRUE(prompts.asked().first().text.contains("- main.c"));
    for (const char* name : {"a.logic", "b.logic", "c.logic"})
        EXPECT_TRUE(read(path(name)).contains("_version=\"40001\"")) << name;
    EXPECT_EQ(read(path("main.c")), "int f(void) { return context->Owner == mycontext->Parent; }\n");
    // The backup holds the text from before the replacement.
    EXPECT_EQ(read(path("main.c.bak")), source);
}

TEST_F(ProjectUpgradeTest, DecliningLeavesTheSourcesAsTheyWere)
{
    const QByteArray source = "void g(void) { context->Parent; }\n";
    const QString project = writeOldDocumentsProject({"a.logic"}, source);
    setVersion(path("a.logic"), 30000);
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::No);
    window().openProject(project);
    settle();
    settle();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(read(path("main.c")), source);
    EXPECT_FALSE(QFileInfo::exists(path("main.c.bak")));
    // Declining concerns the sources alone: the document is still rewritten with the new version.
    EXPECT_TRUE(read(path("a.logic")).contains("_version=\"40001\""));
}

TEST_F(ProjectUpgradeTest, NewerDocumentsWarnOnce)
{
    const QString project = writeOldDocumentsProject({"a.logic", "b.logic"}, "int x;\n");
    // 50000 lies above the 40001 that an upgrade writes, so these documents count as newer.
    setVersion(path("a.logic"), 50000);
    setVersion(path("b.logic"), 50000);
    ScriptedPrompts prompts;
    window().openProject(project);
    settle();
    settle();
    // Two newer documents still give one message.
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, "Software Upgrade Required");
    EXPECT_EQ(prompts.asked().first().text,
        "One or more files were saved using a newer version of this software. It is "
        "recommended to upgrade to the latest version");
}

} // namespace
