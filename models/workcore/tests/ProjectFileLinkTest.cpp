/*
 * Exercises file links, project links and resources against real files: saving, opening, closing,
 * reloading, cyclic links, build targets and error reports. Every test starts with a new project,
 * proj/Demo.kro, and hangs the proxies it needs below that project's root folder. Results are read
 * from the proxies, from the files on disk, from the signals and from captured log lines.
 */
#include "WorkcoreFixture.h"

#include "MessageCapture.h"

#include "ProjectFileLink.h"
#include "ProjectFileResource.h"
#include "ProjectFileSignals.h"
#include "ProjectFolder.h"

#include "ContainerObject.h"
#include "MetaLibrary.h"

#include <QDir>
#include <QFile>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

class ProjectFileLinks : public WorkcoreFixture
{
protected:
    void SetUp() override
    {
        WorkcoreFixture::SetUp();
        // Saving does not create missing directories, as FailedSaveKeepsStateAndReports relies on,
        // so the project's own has to be made here.
        QDir().mkpath(path("proj"));
        m_Project = newProject(path("proj/Demo.kro"));
        m_Root = rootOf(m_Project);
    }

    // The bare command changes no document. It only makes the stack unclean and raises its count,
    // which is what the tests look at.
    static void pushEdit(QUndoStack* stack) { stack->push(new QUndoCommand(QStringLiteral("edit"))); }

    // The counter is held by address, so several files can add to the same one.
    static int countFileChanged(const QSharedPointer<ProjectFile>& file, int* counter)
    {
        QObject::connect(file->getSignals(), &ProjectFileSignals::fileChanged, [counter] { ++*counter; });
        return *counter;
    }

    QSharedPointer<ProjectFileLink> m_Project;
    QSharedPointer<ProjectFolder> m_Root;
};

TEST_F(ProjectFileLinks, SaveRaisesRevisionAndAnnounces)
{
    QSharedPointer<BaseObject> document = newDocument("first");
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "doc.test", document);
    int changed = 0;
    countFileChanged(link, &changed);
    pushEdit(link->getUndoStack());
    // Makes sure the stack really is unclean, or the check after the save would prove nothing.
    ASSERT_FALSE(link->getUndoStack()->isClean());

    ASSERT_TRUE(link->save());
    EXPECT_EQ(document->getProperty("_revision").toInt(), 1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(link->getUndoStack()->isClean());
    // The revision goes up with each save, even when there has been no edit since the last one: 1
    // after the first, 2 after this one.
    ASSERT_TRUE(link->save());
    EXPECT_EQ(document->getProperty("_revision").toInt(), 2);

    // While the link is open, its hidden object is the attached document itself. After the close
    // below it is read from the file, so comparing it with `document` checks what was written.
    QSharedPointer<BaseObject> copy = link->getHiddenObject();
    EXPECT_EQ(copy, document);
    link->close();
    QSharedPointer<BaseObject> loaded = link->getHiddenObject();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->equalsRecurse(document, true));
    EXPECT_EQ(loaded->getProperty("_revision").toInt(), 2);

    // A document type without a revision is written unchanged.
    QSharedPointer<BaseObject> folder = m_Library->createObject("_ProjectFolder");
    // `_ProjectFolder` declares no `_revision` property, so saving must not add one to the file.
    QSharedPointer<ProjectFileLink> plain = addLink(m_Root, "folder.test", folder);
    ASSERT_TRUE(plain->save());
    EXPECT_FALSE(readFile(path("proj/folder.test")).contains("_revision"));
}

TEST_F(ProjectFileLinks, FailedSaveKeepsStateAndReports)
{
    QSharedPointer<BaseObject> document = newDocument("kept");
    // The directories missing/dir are never created, which makes the write fail.
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "missing/dir/doc.test", document);
    int changed = 0;
    countFileChanged(link, &changed);
    QStringList errors;
    QObject::connect(link->getSignals(), &BaseObjectSignals::log,
        [&errors](QWeakPointer<BaseObject>, ErrorType type, const QString& message) {
            if (type == ErrorTypeError)
                errors << message;
        });
    pushEdit(link->getUndoStack());

    EXPECT_FALSE(link->save());
    // The failed save must leave the revision unset, not stored with some value. The count of
    // announcements and the unclean stack show that the rest of the success path was skipped too.
    EXPECT_TRUE(document->isPropertyDefault("_revision"));
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(link->getUndoStack()->isClean());
    // One failure gives one report, and it names the full path so that the user can find the
    // cause.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(path("proj/missing/dir/doc.test")));

    // A stored revision comes back as it was.
    document->setProperty("_revision", 7);
    EXPECT_FALSE(link->save());
    EXPECT_EQ(document->getProperty("_revision").toInt(), 7);

    // Nothing attached: nothing written, nothing announced.
    QSharedPointer<ProjectFileLink> empty = addLink(m_Root, "empty.test");
    // Shares the counter with the first link, so the zero below covers both.
    countFileChanged(empty, &changed);
    EXPECT_FALSE(empty->save());
    EXPECT_EQ(changed, 0);
}

TEST_F(ProjectFileLinks, OpenAndCloseClearTheOwnStackOnly)
{
    QSharedPointer<BaseObject> document = newDocument("text");
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "doc.test", document);
    ASSERT_TRUE(link->save());
    link->close();
    EXPECT_FALSE(link->isOpened());
    EXPECT_FALSE(link->getObject());
    // The type name stays known after the document is gone, so a closed link can still be shown
    // and sorted by its kind.
    EXPECT_EQ(link->getObjectTypeName(), "TestDocument");

    // An edit is pushed while the link is closed so that opening has something to clear.
    pushEdit(link->getUndoStack());
    link->open();
    EXPECT_TRUE(link->isOpened());
    EXPECT_EQ(link->getUndoStack()->count(), 0);
    ASSERT_TRUE(link->getObject());
    EXPECT_TRUE(link->getObject()->equalsRecurse(document, true));
    // The document that was loaded must report its edits to the link's stack, otherwise the link
    // could not tell that it has unsaved changes.
    EXPECT_EQ(link->getObject()->getUndoStack(), link->getUndoStack());

    pushEdit(link->getUndoStack());
    link->close();
    EXPECT_EQ(link->getUndoStack()->count(), 0);

    // A resource has no stack of its own: it uses the project's, and leaves it
    // alone when it opens and closes.
    QSharedPointer<ProjectFileResource> resource = addResource(m_Root, "main.c", newDocument("source"));
    EXPECT_FALSE(resource->ownsUndoStack());
    EXPECT_EQ(resource->getUndoStack(), m_Project->getUndoStack());
    // The single edit belongs to the project. It has to survive the close and open of the
    // resource, so the count stays at 1.
    pushEdit(m_Project->getUndoStack());
    resource->close();
    resource->open();
    EXPECT_EQ(m_Project->getUndoStack()->count(), 1);

    QSharedPointer<ProjectFileResource> loose
        = m_Library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
    // Outside a project there is no stack to borrow, so callers must be ready for null.
    EXPECT_EQ(loose->getUndoStack(), nullptr);
}

TEST_F(ProjectFileLinks, OpeningAnOpenLinkKeepsItsEdits)
{
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "doc.test", newDocument("saved"));
    ASSERT_TRUE(link->save());
    QSharedPointer<BaseObject> document = link->getObject();
    document->setProperty("text", "unsaved");
    pushEdit(link->getUndoStack());

    // A second open must not read the file. If it did, the pointer, the unsaved text and the edit
    // count checked next would all change.
    link->open();
    EXPECT_EQ(link->getObject(), document);
    EXPECT_EQ(document->getProperty("text").toString(), "unsaved");
    EXPECT_EQ(link->getUndoStack()->count(), 1);

    // Reloading gives a new object with the text from the file, and the stack is emptied because
    // its edits belonged to the old document.
    ASSERT_TRUE(link->reload());
    EXPECT_NE(link->getObject(), document);
    EXPECT_EQ(link->getObject()->getProperty("text").toString(), "saved");
    EXPECT_EQ(link->getUndoStack()->count(), 0);

    // A reload that cannot read the file keeps the document.
    document = link->getObject();
    // With the file gone the reload has nothing to read, and the pointer taken just before shows
    // that the document was not swapped.
    ASSERT_TRUE(QFile::remove(path("proj/doc.test")));
    EXPECT_FALSE(link->reload());
    EXPECT_EQ(link->getObject(), document);
}

TEST_F(ProjectFileLinks, HiddenObjectOfAClosedLinkIsAFreshCopy)
{
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "doc.test", newDocument("saved"));
    ASSERT_TRUE(link->save());
    link->close();
    const QByteArray before = readFile(path("proj/doc.test"));

    QSharedPointer<BaseObject> first = link->getHiddenObject();
    // Each call on a closed link reads the file again, so the two results are separate objects. A
    // change to one reaches neither the other nor the file, and the link stays without a document.
    QSharedPointer<BaseObject> second = link->getHiddenObject();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    first->setProperty("text", "changed");
    EXPECT_EQ(second->getProperty("text").toString(), "saved");
    EXPECT_FALSE(link->getObject());
    EXPECT_EQ(readFile(path("proj/doc.test")), before);
}

TEST_F(ProjectFileLinks, MissingFileOpensWithoutDocument)
{
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "absent.test");
    // The type is set by hand because there is no file to learn it from; the name query at the end
    // falls back on it.
    link->setProperty("type", "TestDocument");
    link->open();
    // An open link may hold no document, so being opened is no promise that `getObject` returns
    // one.
    EXPECT_TRUE(link->isOpened());
    EXPECT_FALSE(link->getObject());
    EXPECT_EQ(link->getObjectTypeName(), "TestDocument");
}

TEST_F(ProjectFileLinks, ProjectLinksOpenOnLoadAndStayOpen)
{
    QDir().mkpath(path("lib"));
    QSharedPointer<ProjectFileLink> library = newProject(path("lib/Lib.kro"));
    // The library and its widget go to disk first, since the link created below reads them from
    // there.
    addLink(rootOf(library), "widget.test", newDocument("lib"))->save();
    ASSERT_TRUE(library->save());

    QSharedPointer<ProjectFileLink> libraryLink
        = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    libraryLink->setFileName(m_Root, path("lib/Lib.kro"));
    m_Root->add(libraryLink);
    libraryLink->open();
    ASSERT_EQ(libraryLink->getObjectTypeName(), "_ProjectRoot");
    QSharedPointer<ProjectFileLink> document = addLink(m_Root, "doc.test", newDocument("doc"));
    ASSERT_TRUE(document->save());
    ASSERT_TRUE(m_Project->save());

    // Closing has no effect on a project link: its tree stays attached. An ordinary document link,
    // in contrast, lets go of its document.
    libraryLink->close();
    EXPECT_TRUE(libraryLink->isOpened());
    EXPECT_TRUE(libraryLink->getObject());

    // Reads the saved project into new objects. The library link opens itself during the load, and
    // the document link waits until it is asked.
    QSharedPointer<ProjectFileLink> project = openProject(path("proj/Demo.kro"));
    QSharedPointer<ProjectFolder> root = rootOf(project);
    ASSERT_TRUE(root);
    QSharedPointer<ProjectFileLink> loadedLibrary = root->findChild("Lib.kro").dynamicCast<ProjectFileLink>();
    QSharedPointer<ProjectFileLink> loadedDocument = root->findChild("doc.test").dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(loadedLibrary && loadedDocument);
    EXPECT_TRUE(loadedLibrary->isOpened());
    ASSERT_TRUE(rootOf(loadedLibrary));
    // Finding the widget shows that the library's own content was loaded, not just an empty root.
    EXPECT_TRUE(rootOf(loadedLibrary)->findChild("widget.test"));
    EXPECT_EQ(loadedLibrary->getFileName(), path("lib/Lib.kro"));
    EXPECT_FALSE(loadedDocument->isOpened());
    EXPECT_FALSE(loadedDocument->getObject());
}

TEST_F(ProjectFileLinks, LinksBackToALoadingProjectStayClosed)
{
    QDir().mkpath(path("other"));
    QSharedPointer<ProjectFileLink> other = newProject(path("other/Other.kro"));
    // These links are saved without ever having been opened, so the type is written by hand
    // instead of being taken from a loaded document.
    auto linkTo = [this](const QSharedPointer<ProjectFolder>& folder, const QString& file) {
        QSharedPointer<ProjectFileLink> link
            = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(folder, file);
        link->setProperty("type", "_ProjectRoot");
        folder->add(link);
    };
    // Builds two cycles: Demo links to itself, and Demo links to Other, which links back to Demo.
    linkTo(m_Root, path("other/Other.kro"));
    linkTo(m_Root, path("proj/Demo.kro"));
    linkTo(rootOf(other), path("proj/Demo.kro"));
    ASSERT_TRUE(other->save());
    ASSERT_TRUE(m_Project->save());

    MessageCapture capture;
    QSharedPointer<ProjectFileLink> project = openProject(path("proj/Demo.kro"));
    QSharedPointer<ProjectFolder> root = rootOf(project);
    ASSERT_TRUE(root);

    QSharedPointer<ProjectFileLink> self = root->findChild("Demo.kro").dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->isOpened());
    EXPECT_FALSE(self->getObject());

    QSharedPointer<ProjectFileLink> toOther = root->findChild("Other.kro").dynamicCast<ProjectFileLink>();
    // Other is not under load when Demo reaches it, so it opens normally; only the link inside it
    // that leads back is refused.
    ASSERT_TRUE(toOther && toOther->getObject());
    QSharedPointer<ProjectFileLink> back = rootOf(toOther)->findChild("Demo.kro").dynamicCast<ProjectFileLink>();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isOpened());
    EXPECT_FALSE(back->getObject());
    // One line for the link from Demo to itself and one for the link from Other to Demo.
    EXPECT_EQ(capture.linesContaining("already being loaded").size(), 2);

    // Once the load is over the link may be opened.
    self->open();
    EXPECT_TRUE(self->getObject());
}

TEST_F(ProjectFileLinks, RootLinksKeepTheirOwnTarget)
{
    m_Root->setProperty("_targets", QVariantList({"Default", "Debug"}));
    QSharedPointer<BaseObject> document = newDocument("shared");
    // The text differs only under "Debug", so reading the property shows which target the document
    // runs under.
    document->setPropertyTarget("text", "debug text", "Debug");
    addLink(m_Root, "doc.test", document);

    QDir().mkpath(path("lib"));
    QSharedPointer<ProjectFileLink> library = newProject(path("lib/Lib.kro"));
    // The library has a separate value for each target, which tells a target passed down from the
    // outer project apart from one set on the link.
    rootOf(library)->setPropertyTarget("_toolchain", "lib-default", "Default");
    rootOf(library)->setPropertyTarget("_toolchain", "lib-debug", "Debug");
    ASSERT_TRUE(library->save());
    QSharedPointer<ProjectFileLink> libraryLink
        = m_Library->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
    libraryLink->setFileName(m_Root, path("lib/Lib.kro"));
    m_Root->add(libraryLink);
    libraryLink->open();
    ASSERT_TRUE(rootOf(libraryLink));

    MessageCapture capture;
    // The switch reaches documents of this project but stops at the link to another one, which
    // carries a target of its own.
    m_Project->setProperty("_target", "Debug");
    EXPECT_EQ(document->getProperty("text").toString(), "debug text");
    EXPECT_EQ(capture.linesContaining("sub target changed to Debug").size(), 1);
    // The linked project still runs under its link's own target.
    EXPECT_EQ(rootOf(libraryLink)->getProperty("_toolchain").toString(), "lib-default");

    // Only setting the target on the library's own link moves the library to "Debug".
    libraryLink->setProperty("_target", "Debug");
    EXPECT_EQ(rootOf(libraryLink)->getProperty("_toolchain").toString(), "lib-debug");
}

TEST_F(ProjectFileLinks, RenamingAnnouncesTheFile)
{
    QSharedPointer<ProjectFileLink> link = addLink(m_Root, "doc.test");
    int changed = 0;
    countFileChanged(link, &changed);
    link->setFileName("renamed.test");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(link->getName(), "renamed.test");
    // Setting the name it already has is not a change, so the count stays at 1.
    link->setFileName("renamed.test");
    EXPECT_EQ(changed, 1);
}

} // namespace

namespace {

// A project file read on its own, with no file link above its root folder:
// the project links in it cannot work out their files. The load fails with
// a report instead of letting the error out of the loader.
TEST_F(ProjectFileLinks, AProjectReadWithoutItsLinkFailsWithAReport)
{
    // The inner link has a relative file name. Resolving it needs the directory of the project
    // file, which the root folder asks from a file proxy above it; here there is none, and
    // `getWorkingDirectory` throws.
    writeFile(path("proj/Alone.kro"),
        "<_ProjectRoot _name=\"Project\">"
        "<_ProjectRootLink fileName=\"Lib.kro\" type=\"_ProjectRoot\"/>"
        "</_ProjectRoot>");
    // The holder stands in as parent and receives the report. It is a plain document, so it cannot
    // supply the missing project file.
    QSharedPointer<BaseObject> holder = m_Library->createObject("TestDocument");
    QStringList reports;
    // Declared after `reports`, so it is destroyed first and ends the connection before the list
    // goes away.
    QObject context;
    QObject::connect(holder->getSignals(), &BaseObjectSignals::log, &context,
        [&reports](QWeakPointer<BaseObject>, ErrorType type, const QString& message) {
            EXPECT_EQ(type, ErrorTypeError);
            reports << message;
        });

    QSharedPointer<BaseObject> loaded;
    EXPECT_NO_THROW(loaded = BaseObject::internaliseFile(m_Library.get(), path("proj/Alone.kro"), holder));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(reports.size(), 1);
    // The reason is the text of the exception, and the type is that of the outer object, whose
    // whole load is given up.
    EXPECT_EQ(reports.first(),
        "<h1>Unable to load object</h1><p><b>Reason: </b>Project folder outside project, no "
        "ProjectFile in root<br><b>Type: </b>_ProjectRoot<br></p>");

    // Without a parent the report goes to the message handler.
    MessageCapture capture;
    // The last argument is a null parent, so no object log exists to take the report.
    EXPECT_NO_THROW(loaded = BaseObject::internaliseFile(m_Library.get(), path("proj/Alone.kro"), {}));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(capture.linesContaining("Project folder outside project").size(), 1);
}

} // namespace
