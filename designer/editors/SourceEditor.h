#pragma once

#include "designereditors_export.h"

#include <Qsci/qsciscintilla.h>

#include <QSharedPointer>
#include <QString>

class BaseObject;
class QsciLexer;
class QMenu;

// The code editor of one C source or header of the project. It reads its
// file when it is made and writes it when the project saves the file; it is
// read-only while the file or a folder above it is locked, and for good when
// the file could not be read, so that saving an editor that never held the
// file's text can never replace that text.
class DESIGNEREDITORS_EXPORT SourceEditor : public QsciScintilla
{
    Q_OBJECT

public:
    // `object` is the source object (held by a file proxy); `lexer` is shared
    // by every code editor and not owned.
    SourceEditor(QSharedPointer<BaseObject> object, QsciLexer* lexer, QWidget* parent = nullptr);
    ~SourceEditor() override;

    QSharedPointer<BaseObject> sourceObject() const { return m_Object; }

    // The absolute file name of the object's file proxy; null without one.
    QString fileName() const;

    // Reads the file into the editor. A file that cannot be read leaves the
    // editor empty and read-only, after a warning.
    void openFile();

    // Writes the text to the file, all or nothing; false (the editor stays
    // modified) when there is no file, the text was never loaded, or the
    // file cannot be written.
    bool saveFile();

    bool isLocked() const { return m_Locked; }
    bool loadFailed() const { return m_LoadFailed; }

    // The context menu as shown: QScintilla's own entries, a separator and
    // what the receivers of creatingContextMenu add. The caller owns it.
    QMenu* buildContextMenu();

signals:
    void creatingContextMenu(QMenu* menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateReadOnly();

    QSharedPointer<BaseObject> m_Object;
    bool m_Locked = false;
    bool m_LoadFailed = false;
};
