/*
 * Puts every question to the user through one function, ask, which hands it to an installed
 * responder or else shows the matching Qt dialog. The other calls fill a PromptRequest, pass it to
 * ask and return the part of the PromptAnswer their caller needs. The responder is one pointer
 * shared by the whole program, so installing it changes the outcome of all later prompts.
 */
#include "Prompt.h"

#include "PromptResponder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>

namespace {

// Null means that the Qt dialogs are used. The pointer is only stored here and never deleted, so
// whoever installs a responder has to keep it alive until it is replaced.
PromptResponder* g_Responder = nullptr;

} // namespace

// Returns the responder that was set before, so a caller can put it back when done; passing null
// brings back the Qt dialogs.
PromptResponder* Prompt::setResponder(PromptResponder* responder)
{
    PromptResponder* previous = g_Responder;
    g_Responder = responder;
    return previous;
}

PromptResponder* Prompt::responder()
{
    return g_Responder;
}

PromptAnswer Prompt::ask(const PromptRequest& request)
{
    // The responder's answer is returned as it is: no dialog is created and accepted is not worked
    // out again below, so the responder has to fill in every field its caller reads.
    if (g_Responder)
        return g_Responder->answer(request);

    PromptAnswer answer;
    switch (request.kind) {
    case PromptRequest::Message: {
        QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
        if (request.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(request.defaultButton);
        // For standard buttons exec returns the button's own value, which makes the cast valid.
        answer.button = static_cast<QMessageBox::StandardButton>(box.exec());
        // True for Cancel or No as well; a caller that needs the choice has to look at button.
        answer.accepted = answer.button != QMessageBox::NoButton;
        break;
    }
    case PromptRequest::Dialog:
        // A missing dialog counts as rejected. The dialog is not deleted here and stays with the
        // caller.
        answer.result = request.dialog ? request.dialog->exec() : QDialog::Rejected;
        answer.accepted = answer.result == QDialog::Accepted;
        break;
    case PromptRequest::OpenFileName: {
        const QString path
            = QFileDialog::getOpenFileName(request.parent, request.title, request.directory, request.filter);
        // A cancelled dialog returns an empty string, which must not end up in the list, because
        // accepted is derived from whether the list is empty.
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case PromptRequest::OpenFileNames:
        answer.paths = QFileDialog::getOpenFileNames(request.parent, request.title, request.directory, request.filter);
        break;
    case PromptRequest::SaveFileName: {
        const QString path
            = QFileDialog::getSaveFileName(request.parent, request.title, request.directory, request.filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case PromptRequest::ExistingDirectory: {
        const QString path = QFileDialog::getExistingDirectory(request.parent, request.title, request.directory);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case PromptRequest::Text:
        // Qt writes accepted through the pointer, so confirming an empty text can be told from
        // cancelling.
        answer.text = QInputDialog::getText(
            request.parent, request.title, request.text, QLineEdit::Normal, request.value, &answer.accepted);
        break;
    }
    // The file and folder kinds count as accepted when a path was chosen. The other three have set
    // accepted themselves and leave paths empty, so without this test they would be turned into
    // refusals.
    if (request.kind != PromptRequest::Message && request.kind != PromptRequest::Dialog
        && request.kind != PromptRequest::Text)
        answer.accepted = !answer.paths.isEmpty();
    return answer;
}

QMessageBox::StandardButton Prompt::message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    PromptRequest request;
    request.kind = PromptRequest::Message;
    request.parent = parent;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return ask(request).button;
}

QMessageBox::StandardButton Prompt::information(
    QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons)
{
    return message(parent, QMessageBox::Information, title, text, buttons);
}

QMessageBox::StandardButton Prompt::warning(
    QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons)
{
    return message(parent, QMessageBox::Warning, title, text, buttons);
}

QMessageBox::StandardButton Prompt::critical(
    QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons)
{
    return message(parent, QMessageBox::Critical, title, text, buttons);
}

QMessageBox::StandardButton Prompt::question(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return message(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

int Prompt::exec(QDialog* dialog)
{
    PromptRequest request;
    request.kind = PromptRequest::Dialog;
    request.dialog = dialog;
    if (dialog) {
        // The Qt branch of ask uses only the dialog; parent and title are copied so that a
        // responder can tell which dialog it is answering for.
        request.parent = dialog->parentWidget();
        request.title = dialog->windowTitle();
    }
    return ask(request).result;
}

namespace {

// The request of every file and folder dialog: kind, parent, caption, start folder and filter.
PromptRequest fileRequest(PromptRequest::Kind kind, QWidget* parent, const QString& caption, const QString& directory,
    const QString& filter = QString())
{
    PromptRequest request;
    request.kind = kind;
    request.parent = parent;
    request.title = caption;
    request.directory = directory;
    request.filter = filter;
    return request;
}

QString firstPath(const QStringList& paths)
{
    // Cancelling gives an empty list, on which first() must not be called; the caller gets a null
    // string.
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

QString Prompt::openFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return firstPath(ask(fileRequest(PromptRequest::OpenFileName, parent, caption, directory, filter)).paths);
}

QStringList Prompt::openFileNames(
    QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return ask(fileRequest(PromptRequest::OpenFileNames, parent, caption, directory, filter)).paths;
}

QString Prompt::saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return firstPath(ask(fileRequest(PromptRequest::SaveFileName, parent, caption, directory, filter)).paths);
}

QString Prompt::existingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    return firstPath(ask(fileRequest(PromptRequest::ExistingDirectory, parent, caption, directory)).paths);
}

// ok may be null. Unless the answer was accepted the result is a null string, even if the answer
// carries text, so only ok tells a cancel from an empty entry.
QString Prompt::text(QWidget* parent, const QString& title, const QString& label, const QString& value, bool* ok)
{
    PromptRequest request;
    request.kind = PromptRequest::Text;
    request.parent = parent;
    request.title = title;
    request.text = label;
    request.value = value;
    const PromptAnswer answer = ask(request);
    if (ok)
        *ok = answer.accepted;
    return answer.accepted ? answer.text : QString();
}

bool Prompt::openLocalPath(QWidget* parent, const QString& path)
{
    // fromLocalFile treats the whole text as a path, so a character such as # in a file name is
    // not read as the start of a URL fragment.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    const QString shown = QDir::toNativeSeparators(path);
    // Without noquote the path would be logged in quotes and with its backslashes doubled.
    qWarning().noquote() << "No program of the desktop opens" << shown;
    // Goes through ask like any other message, so an installed responder receives it too. The path
    // is inserted after translation, because the lookup needs the text with its %1.
    information(parent, QStringLiteral("KRO"),
        QCoreApplication::translate("Prompt",
            "No program on this desktop is set up to open\n%1\n\nOpen it from a "
            "file manager or a terminal.")
            .arg(shown));
    return false;
}
