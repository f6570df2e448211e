/*
 * Runs copy, cut and paste of LogicCommands through the application's clipboard and compares the
 * document's nodes, the clipboard text and the undo stack afterwards. Copy changes the clipboard
 * alone, while cut and paste also change the document, as undoable steps where it has a stack.
 * What a command or putOnClipboard() leaves on the clipboard is what the next paste reads, so the
 * order of calls within a test matters.
 */
#include "LogicCommands.h"
#include "LogicEditorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class ClipboardTest : public LogicEditorFixture
{
protected:
    void SetUp() override
    {
        LogicEditorFixture::SetUp();
        // The clipboard outlives a single test, so anything left by an earlier one could otherwise
        // be pasted here.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    }
    QSet<QSharedPointer<BaseObject>> nodesOfDocument()
    {
        // Kept in a local so that begin and end belong to the same list. The set lets tests
        // compare which nodes there are, whatever their order.
        const auto children = document->getNodeContainer()->getChildren();
        return QSet<QSharedPointer<BaseObject>>(children.begin(), children.end());
    }
    // An empty format leaves out the bytes and a null plain leaves out the text, so either can be
    // offered alone. A text that is empty but not null is still set.
    static void putOnClipboard(const QString& format, const QByteArray& bytes, const QString& plain = QString())
    {
        auto* data = new QMimeData();
        if (!format.isEmpty())
            data->setData(format, bytes);
        if (!plain.isNull())
            data->setText(plain);
        // The clipboard takes ownership of the data, which is why it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }
};

TEST_F(ClipboardTest, CopyWritesBothFormatsAndLeavesDocumentAndStackAlone)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    const int steps = stack()->count();
    LogicCommands::copyLogic(document, {a, b}, false);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasFormat(LogicDocument::clipboardFormat()));
    EXPECT_FALSE(data->text().isEmpty());
    EXPECT_EQ(QString::fromUtf8(data->data(LogicDocument::clipboardFormat())), data->text());
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_EQ(nodesOfDocument().size(), 2);

    // The same text as plain text alone pastes nothing.
    const QString text = data->text();
    // The text was copied out beforehand because new clipboard content can destroy the object that
    // data points to; data must not be used from here on.
    putOnClipboard(QString(), QByteArray(), text);
    EXPECT_TRUE(LogicCommands::pasteLogic(document).isEmpty());
    EXPECT_EQ(nodesOfDocument().size(), 2);
}

TEST_F(ClipboardTest, CutUndoRedoAndPasteUndoRedoRoundTrips)
{
    auto a = node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    auto b = node(QStringLiteral("TestAllKinds"), QStringLiteral("b"), 400, 0);
    auto w = wire(a, QStringLiteral("result"), b, QStringLiteral("count"));
    open();
    const int steps = stack()->count();
    LogicCommands::cutLogic(document, {a});
    // The node and its wire leave in one step, so a single undo has to bring both back.
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(nodesOfDocument(), QSet<QSharedPointer<BaseObject>>{b});
    EXPECT_FALSE(nodeOf(a));
    // The test's own pointer keeps the wire alive after the cut, so its missing parent can be
    // checked.
    EXPECT_FALSE(w->getParent()) << "the wire goes with its node";
    const QString cut = QGuiApplication::clipboard()->mimeData()->text();
    EXPECT_FALSE(cut.isEmpty());

    stack()->undo();
    EXPECT_EQ(nodesOfDocument().size(), 2);
    EXPECT_TRUE(nodeOf(a));
    EXPECT_EQ(w->getParent(), document->getConnectionContainer());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), cut) << "undo leaves the clipboard";
    stack()->redo();
    EXPECT_EQ(nodesOfDocument().size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), cut);

    // Paste brings a new copy of the cut node; undo and redo take it out and back.
    const QSet<QSharedPointer<BaseObject>> pasted = LogicCommands::pasteLogic(document);
    ASSERT_FALSE(pasted.isEmpty());
    const int afterPaste = stack()->count();
    const int shown = nodesOfDocument().size();
    // The cut left b, and the paste adds one copy to it.
    EXPECT_EQ(shown, 2);
    QSharedPointer<BaseObject> pastedNode;
    for (const auto& o : pasted) {
        // The pasted set may hold more than nodes, so the node is found by its presence in the
        // node container.
        if (nodesOfDocument().contains(o))
            pastedNode = o;
    }
    ASSERT_TRUE(pastedNode);
    EXPECT_TRUE(nodeOf(pastedNode)) << "the editor shows the pasted node";
    const auto container = pastedNode->getParent();
    stack()->undo();
    EXPECT_EQ(nodesOfDocument().size(), 1);
    EXPECT_FALSE(nodeOf(pastedNode));
    stack()->redo();
    EXPECT_EQ(pastedNode->getParent(), container);
    // Undo and redo move along the stack without pushing, so the count stays as it was after the
    // paste.
    EXPECT_EQ(stack()->count(), afterPaste);
}

TEST_F(ClipboardTest, ForeignOrEmptyTextPastesNothing)
{
    node(QStringLiteral("TestAllKinds"), QStringLiteral("a"), 0, 0);
    const int steps = stack()->count();
    // There is a zero byte inside, so the array is built with an explicit length; the 1 taken off
    // is the closing zero of the literal.
    static const char kBinary[] = "\xff\xfe\x00\x01 binary \x80\x81";
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("hello from another program"),
        QByteArray("<html><body><p>not logic</p></body></html>"),
        QByteArray("<?xml version=\"1.0\"?><_LogicDocument><_NodeContainer><unterminated"),
        QByteArray("<_LogicDocument><_ProjectFileLink path=\"/etc/passwd\"/></_LogicDocument>"),
        QByteArray(kBinary, sizeof kBinary - 1),
        QByteArray(100000, '<'),
    };
    for (const QByteArray& bytes : cases) {
        // Each case is offered under the editor's own format, so it has to be refused for its
        // content and not for its format.
        putOnClipboard(LogicDocument::clipboardFormat(), bytes);
        EXPECT_TRUE(LogicCommands::pasteLogic(document).isEmpty()) << bytes.left(40).toStdString();
    }
    // A cleared clipboard offers no format at all, which differs from the first case, an entry of
    // the right format without bytes.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    EXPECT_TRUE(LogicCommands::pasteLogic(document).isEmpty());
    // None of the eight refused pastes, seven cases and the cleared clipboard, may leave an undo
    // step.
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_EQ(nodesOfDocument().size(), 1);
}

TEST_F(ClipboardTest, WithoutAnUndoStackCutAndPasteStillAct)
{
    auto library = catalogue.library();
    auto loose = library->createObject(QStringLiteral("_LogicDocument")).dynamicCast<LogicDocument>();
    ASSERT_TRUE(loose);
    // The test means something only if the document really has no stack.
    ASSERT_FALSE(loose->getUndoStack());
    auto n = PanelDocuments::addNode(loose, QStringLiteral("TestAllKinds"), QStringLiteral("n"), 0, 0);
    ASSERT_TRUE(n);
    LogicCommands::cutLogic(loose, {n});
    EXPECT_TRUE(loose->getNodeContainer()->getChildren().isEmpty());
    // The paste reads what the cut has just written, which shows that the clipboard is filled
    // without a stack too.
    EXPECT_FALSE(LogicCommands::pasteLogic(loose).isEmpty());
    EXPECT_EQ(loose->getNodeContainer()->getChildren().size(), 1);
}

} // namespace
