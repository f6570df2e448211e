#pragma once

#include "flowpane_export.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>

class BaseObject;
class LogicDocument;

// Copy, cut and paste of logic nodes through the system clipboard. The text
// goes on the clipboard twice: as plain text for other programs and in the
// logic format, which is the only one paste reads.
class FLOWPANE_EXPORT LogicCommands
{
public:
    LogicCommands() = delete;

    static void copyLogic(
        QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects, bool flag);
    static void cutLogic(QSharedPointer<LogicDocument> document, const QSet<QSharedPointer<BaseObject>>& objects);
    // The pasted objects, empty when the clipboard held nothing to paste.
    static QSet<QSharedPointer<BaseObject>> pasteLogic(QSharedPointer<LogicDocument> document);

    // Puts a logic text on the clipboard in both formats.
    static void setClipboardText(const QString& text);
};
