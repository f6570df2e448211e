#pragma once

#include "PromptRequest.h"
#include "promptlayer_export.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

class PromptResponder;
class QDialog;
class QWidget;

// The single door to modal questions. Each call shows the dialog and waits
// for the user, or, while a responder is installed, hands the question to
// the responder and returns its answer without showing anything.
class PROMPTLAYER_EXPORT Prompt
{
public:
    // Installs the responder (null: show real dialogs again); returns the
    // one it replaces. The responder is not owned.
    static PromptResponder* setResponder(PromptResponder* responder);
    static PromptResponder* responder();

    static QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Runs a dialog of the program's own modally; the result code of exec.
    static int exec(QDialog* dialog);

    // File dialogs; an empty result stands for Cancel.
    static QString openFileName(
        QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    static QStringList openFileNames(
        QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    static QString saveFileName(
        QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
    static QString existingDirectory(QWidget* parent, const QString& caption, const QString& directory);

    // A line of text; `ok` (when given) tells whether the user accepted.
    static QString text(QWidget* parent, const QString& title, const QString& label, const QString& value, bool* ok);

    // Opens a local file or folder with the desktop's program for it (through
    // QDesktopServices, which tests redirect). Where the desktop has none, the
    // user is told so in a message that names the path, to be opened by hand;
    // false then.
    static bool openLocalPath(QWidget* parent, const QString& path);

private:
    static PromptAnswer ask(const PromptRequest& request);
};
