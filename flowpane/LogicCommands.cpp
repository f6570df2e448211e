/*
 * Moves nodes between a document and the clipboard. Copying turns the objects into text that
 * setClipboardText stores, cutting hands the work to an undoable command, and pasting turns the
 * logic-format text back into objects and then records them as a step. A null document makes all
 * three do nothing.
 */
#include "LogicCommands.h"

#include "CommandCutLogic.h"
#include "CommandPasteLogic.h"

#include <BaseObject.h>
#include <LogicDocument.h>
#include <UndoPush.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void LogicCommands::setClipboardText(const QString& text)
{
    auto* data = new QMimeData();
    data->setText(text);
    data->setData(LogicDocument::clipboardFormat(), text.toUtf8());
    // The clipboard takes ownership of data here, so it must not be deleted or changed afterwards.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void LogicCommands::copyLogic(
    QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, bool flag)
{
    if (!document)
        return;
    setClipboardText(document->copyToString(objects, flag, nullptr));
}

void LogicCommands::cutLogic(QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects)
{
    if (!document || objects.isEmpty())
        return;
    // Without an undo stack the cut runs at once and cannot be undone.
    UndoPush::push(QSharedPointer<BaseObject>(document), new CommandCutLogic(document, objects, nullptr));
}

QSet<QSharedPointer<BaseObject>> LogicCommands::pasteLogic(QSharedPointer<LogicDocument> document)
{
    if (!document)
        return {};
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(LogicDocument::clipboardFormat()))
        return {};
    const QString text = QString::fromUtf8(data->data(LogicDocument::clipboardFormat()));
    if (text.isEmpty())
        return {};
    // The model refuses texts that hold anything but nodes and wires.
    const QSet<QSharedPointer<BaseObject>> pasted = document->pasteFromString(text, true, true);
    if (pasted.isEmpty())
        return {};
    // pasteFromString has already run, so the command is given finished objects; without an undo
    // stack they are returned with no step recorded.
    if (document->getUndoStack())
        UndoPush::push(QSharedPointer<BaseObject>(document), new CommandPasteLogic(document, pasted, nullptr));
    return pasted;
}
