/*
 * Sets up a code editor for one source object and moves its text between the widget and the file
 * named by the object's root proxy. The constructor starts watching the lock and then loads.
 * Loading and lock changes both end in updateReadOnly, which combines the lock with the
 * load-failed flag; saveFile tests that flag as well.
 */
#include "SourceEditor.h"

#include <BaseObject.h>
#include <Prompt.h>
#include <ProjectFile.h>

#include <Qsci/qscilexer.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSaveFile>
#include <QTextStream>

SourceEditor::SourceEditor(QSharedPointer<BaseObject> object, QsciLexer* lexer, QWidget* parent)
    : QsciScintilla(parent)
    , m_Object(std::move(object))
{
    setObjectName(QStringLiteral("SourceEditor"));
    const QFont font = lexer ? lexer->defaultFont() : QFont(QStringLiteral("Courier"), 10);
    const QFontMetrics metrics(font);

    const QPalette pal = palette();
    setCaretLineVisible(true);
    // The two steps scale brightness by 1.5 and then by half: a grey of 80 becomes 120, then 60.
    setCaretLineBackgroundColor(pal.color(QPalette::Base).lighter(150).darker(200));

    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginsFont(font);
    // Room for five digits in the margin's own font, so numbers up to 99999 fit.
    setMarginWidth(0, metrics.horizontalAdvance(QStringLiteral("00000")));
    setMarginsBackgroundColor(pal.color(QPalette::Window));
    setMarginsForegroundColor(pal.color(QPalette::Text).darker(200));

    setAutoIndent(true);
    setIndentationsUseTabs(true);
    setIndentationWidth(4);
    setTabWidth(4);

    if (lexer)
        setLexer(lexer);

    if (m_Object) {
        m_Object->watchProperty(
            QStringLiteral("_lockedRecursive"), this, [this](BaseObject*, const QString&, const QVariant& value) {
                // Kept in a member, not applied directly, so that unlocking cannot make an editor
                // writable whose load failed.
                m_Locked = value.toBool();
                updateReadOnly();
            });
    }
    openFile();
}

SourceEditor::~SourceEditor() = default;

QString SourceEditor::fileName() const
{
    if (!m_Object)
        return QString();
    const QSharedPointer<ProjectFile> proxy = m_Object->getRootProxy().dynamicCast<ProjectFile>();
    return proxy ? proxy->getFileName() : QString();
}

void SourceEditor::openFile()
{
    const QString name = fileName();
    if (name.isEmpty()) {
        // The text can be replaced only while writable, and updateReadOnly then puts the lock
        // back. The modified flag is cleared last because setText sets it.
        setReadOnly(false);
        setText(QString());
        updateReadOnly();
        setModified(false);
        return;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // The text never arrived: the editor must not be saved over the file.
        setReadOnly(false);
        setText(QString());
        setModified(false);
        // Has to be set before updateReadOnly, which reads it.
        m_LoadFailed = true;
        updateReadOnly();
        Prompt::warning(
            this, tr("MainWindow::openCFile "), tr("Cannot read file %1:\n%2.").arg(name, file.errorString()));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Line ends are kept as the file has them, so saving never rewrites
    // lines the user did not touch.
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // setText is refused while read-only; the lock only guards the user.
    setReadOnly(false);
    setText(stream.readAll());
    m_LoadFailed = false;
    updateReadOnly();
    QGuiApplication::restoreOverrideCursor();
    setModified(false);
}

bool SourceEditor::saveFile()
{
    const QString name = fileName();
    if (name.isEmpty() || m_LoadFailed)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
    // return below leaves the old file intact.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text();
    // Pushes the stream's buffer into the file; otherwise the status test and the commit could
    // miss the last characters.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.commit())
        return false;
    // Reached only after a successful commit, so a failed save keeps the editor marked as
    // modified.
    setModified(false);
    return true;
}

QMenu* SourceEditor::buildContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return nullptr;
    menu->addSeparator();
    // Directly connected receivers add their entries during this call, before the menu is
    // returned.
    emit creatingContextMenu(menu);
    return menu;
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu();
    if (!menu)
        return;
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SourceEditor::updateReadOnly()
{
    setReadOnly(m_Locked || m_LoadFailed);
}
