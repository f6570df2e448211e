/*
 * Drives source editors through the tabs of a project and compares three views of the same text:
 * the editor, the tab's label and the file on disk. Cases that need a project call setProject
 * first, so that the tabs follow it; addSource then provides the file, opening its resource brings
 * up the editor, and saving the resource writes the editor's text back. Failed reads and writes
 * are provoked by putting a folder where the file was. The last case stands apart and paints a
 * pixmap widget into an image.
 */
#include "EditorsFixture.h"

#include "EditorTabs.h"
#include "PixmapWidget.h"
#include "SourceEditor.h"

#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>

namespace {

class SourceEditorTest : public EditorsFixture
{
protected:
    // Opens the resource with the tabs following the project; its editor.
    SourceEditor* open(const QSharedPointer<ProjectFileResource>& resource)
    {
        // The editor can only be looked up after opening, because opening the resource is what
        // brings it up in the tabs. The result may be null, so callers assert it before use.
        resource->open();
        return tabs->sourceEditor(resource->getObject());
    }
};

TEST_F(SourceEditorTest, LoadsTypesAndSavesThroughTheProxy)
{
    tabs->setProject(documents.projectLink());
    // The two escaped bytes are a single character in UTF-8. Read in a one-byte encoding they
    // would become two characters and come back from toUtf8() as four bytes, so the comparison
    // below would fail.
    const QByteArray text = "int main(void)\n{\n\treturn 0; /* \xc3\xa4 */\n}\n";
    auto resource = addSource(QStringLiteral("src/main.c"), text);
    QList<bool> unsaved;
    QObject::connect(tabs.get(), &EditorTabs::unsavedFilesChanged, [&unsaved](bool any) { unsaved << any; });
    QList<bool> reported;
    QObject::connect(tabs.get(), &EditorTabs::sourceModified,
        [&reported, resource](QSharedPointer<ProjectFile> file, bool modified) {
            // The signal names the file it is about; changes reported for another file must not
            // count here.
            if (file == resource)
                reported << modified;
        });
    SourceEditor* editor = open(resource);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text().toUtf8(), text);
    EXPECT_FALSE(editor->isModified());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(tabWidget->tabText(tabWidget->indexOf(editor)), "main.c");
    EXPECT_EQ(tabWidget->currentWidget(), editor);

    editor->setCursorPosition(0, 0);
    editor->insert(QString::fromUtf8("/* \xc3\xb6 */\n"));
    EXPECT_TRUE(editor->isModified());
    EXPECT_EQ(tabWidget->tabText(tabWidget->indexOf(editor)), "main.c*");
    // An assertion, because last() must not be called on an empty list.
    ASSERT_FALSE(unsaved.isEmpty());
    EXPECT_TRUE(unsaved.last());
    // value(0) gives a null pointer for an empty list, so a missing entry fails the comparison
    // instead of crashing the test.
    EXPECT_EQ(tabs->unsavedFiles().value(0), resource);

    ASSERT_TRUE(resource->save());
    EXPECT_EQ(readFile(resource->getFileName()), QByteArray("/* \xc3\xb6 */\n") + text);
    EXPECT_FALSE(editor->isModified());
    EXPECT_EQ(tabWidget->tabText(tabWidget->indexOf(editor)), "main.c");
    EXPECT_FALSE(unsaved.last());
    EXPECT_TRUE(tabs->unsavedFiles().isEmpty());
    // Exactly two reports: true from the insertion, false from the save. Loading the text must not
    // report a change of its own.
    EXPECT_EQ(reported, QList<bool>({true, false}));
}

TEST_F(SourceEditorTest, SavingKeepsTheFilesLineEnds)
{
    tabs->setProject(documents.projectLink());
    const QByteArray text = "int a;\r\nint b;\r\n";
    auto resource = addSource(QStringLiteral("dos.c"), text);
    SourceEditor* editor = open(resource);
    ASSERT_TRUE(editor);
    editor->setCursorPosition(2, 0);
    editor->insert(QStringLiteral("int c;\r\n"));
    ASSERT_TRUE(resource->save());
    // Compared byte by byte: a save that turned the line ends into "\n", or "\r\n" into "\r\r\n",
    // would fail here.
    EXPECT_EQ(readFile(resource->getFileName()), text + "int c;\r\n");
}

TEST_F(SourceEditorTest, EmptyFileOpensEmptyAndUnmodified)
{
    tabs->setProject(documents.projectLink());
    // Empty content has to be told apart from a failed load, which would leave the editor empty as
    // well but read-only.
    SourceEditor* editor = open(addSource(QStringLiteral("empty.h"), QByteArray()));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->text().isEmpty());
    EXPECT_FALSE(editor->isModified());
    EXPECT_FALSE(editor->isReadOnly());
}

TEST_F(SourceEditorTest, ReadOnlyWhileTheFileOrAFolderAboveIsLocked)
{
    tabs->setProject(documents.projectLink());
    auto resource = addSource(QStringLiteral("lib/deep/util.c"), "int x;\n");
    QSharedPointer<ProjectFolder> folder = resource->getParent().dynamicCast<ProjectFolder>();
    ASSERT_TRUE(folder);
    // Three levels are locked in turn: the file, the folder it sits in and the folder above that.
    // A lock on one of them alone must be enough.
    QSharedPointer<BaseObject> lockable[] = {resource, folder, folder->getParent()};
    for (const QSharedPointer<BaseObject>& object : lockable) {
        SCOPED_TRACE(object->getTypeName().toStdString());
        // Locked before the editor exists: it opens read-only, text loaded.
        object->setLocked(true);
        SourceEditor* editor = open(resource);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isReadOnly());
        EXPECT_EQ(editor->text(), "int x;\n");
        // From here on the editor is already open, so it has to follow the changes of the lock
        // without being opened again.
        object->setLocked(false);
        EXPECT_FALSE(editor->isReadOnly());
        object->setLocked(true);
        EXPECT_TRUE(editor->isReadOnly());
        object->setLocked(false);
        // Closing must take the editor away; otherwise the next round would get the old one back
        // and not test opening under a lock.
        resource->close();
        EXPECT_FALSE(tabs->sourceEditor(resource->getHiddenObject()));
    }
}

TEST_F(SourceEditorTest, AFailedLoadWarnsAndNeverWritesTheFile)
{
    tabs->setProject(documents.projectLink());
    auto resource = addSource(QStringLiteral("gone.c"), "keep me\n");
    // A directory where the file should be: it cannot be read, and must not
    // be replaced by whatever the empty editor holds.
    const QString path = resource->getFileName();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));

    ScriptedPrompts prompts;
    // The answer has to be in place before the resource is opened, because the warning comes up
    // during open().
    prompts.button(QMessageBox::Ok);
    SourceEditor* editor = open(resource);
    ASSERT_TRUE(editor);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, "MainWindow::openCFile ");
    // Only the start is compared; the text after the line break is left open.
    EXPECT_TRUE(prompts.asked().first().text.startsWith(QStringLiteral("Cannot read file ") + path + ":\n"));
    EXPECT_TRUE(editor->text().isEmpty());
    EXPECT_TRUE(editor->loadFailed());
    EXPECT_TRUE(editor->isReadOnly());

    // Unlocking does not make it editable; saving refuses.
    resource->setLocked(true);
    resource->setLocked(false);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_FALSE(resource->save());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());

    // Once the file is back, reading it again makes the editor usable.
    ASSERT_TRUE(QDir(path).removeRecursively());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("back\n");
    file.close();
    // The same editor reads the file again; a successful read clears the failed state and, with
    // it, the read-only state.
    editor->openFile();
    EXPECT_FALSE(editor->loadFailed());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->text(), "back\n");
}

TEST_F(SourceEditorTest, AFailedWriteLeavesTheEditorModifiedAndWritesNothing)
{
    tabs->setProject(documents.projectLink());
    auto resource = addSource(QStringLiteral("blocked/main.c"), "old\n");
    SourceEditor* editor = open(resource);
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("new\n"));
    ASSERT_TRUE(editor->isModified());
    // Something that is not a file stands where the file was: the write
    // fails as a whole and leaves it as it is.
    const QString path = resource->getFileName();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    // Both ways to save are tried, the editor's own and the one through the resource; each must
    // report the failure.
    EXPECT_FALSE(editor->saveFile());
    EXPECT_FALSE(resource->save());
    EXPECT_TRUE(editor->isModified());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // The folder at the path is not listed as a file, so an empty list shows that the failed
    // writes left no temporary file beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList());

    ASSERT_TRUE(QDir(path).removeRecursively());
    // The text typed before the failures is still in the editor, so a plain retry is enough once
    // the way is free.
    EXPECT_TRUE(resource->save());
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_FALSE(editor->isModified());
}

TEST_F(SourceEditorTest, ASourceWithoutProxyIsEmptyAndCannotBeSaved)
{
    // Made directly, without tabs or project, and with a null proxy: there is no file to name, to
    // read or to write.
    SourceEditor editor(library()->createObject(QStringLiteral("_SourceFile")), nullptr);
    EXPECT_TRUE(editor.fileName().isNull());
    EXPECT_TRUE(editor.text().isEmpty());
    EXPECT_FALSE(editor.saveFile());
}

TEST_F(SourceEditorTest, ContextMenuEndsWithSeparatorAndTheReceiversEntries)
{
    tabs->setProject(documents.projectLink());
    SourceEditor* editor = open(addSource(QStringLiteral("menu.c"), "x\n"));
    ASSERT_TRUE(editor);
    QObject::connect(
        tabs.get(), &EditorTabs::codeEditorContextMenu, [](QMenu* menu) { menu->addAction(QStringLiteral("Insert")); });
    // The caller owns the built menu, hence the smart pointer. The entry is added by the connected
    // receiver while the menu is being built.
    std::unique_ptr<QMenu> menu(editor->buildContextMenu());
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    // Guards the index below, and leaves room for at least one entry of the editor's own before
    // the separator and "Insert".
    ASSERT_GE(actions.size(), 3);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.last()->text(), "Insert");
}

TEST(PixmapWidgetTest, PaintsThePixmapUnscaledAtTheTopLeft)
{
    PixmapWidget widget;
    widget.resize(20, 20);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    widget.setPixmap(pixmap);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Without the DrawWindowBackground flag the widget's background is not painted, so pixels the
    // pixmap does not cover keep the blue of the image.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::red));
    // The pixmap covers 0 to 3 in both directions, so (4, 4) is the first pixel outside on the
    // diagonal. Scaled up to the widget's 20 pixels it would be red.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::blue));
}

} // namespace
