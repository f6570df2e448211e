#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// One question the program is about to put to the user, as a responder sees
// it: what kind it is and everything the user would read.
struct PromptRequest
{
    enum Kind {
        Message, // a message box; answered with a button
        Dialog, // a modal dialog of the program's own; answered with a result code
        OpenFileName, // answered with a path, or an empty text for Cancel
        OpenFileNames, // answered with paths
        SaveFileName, // answered with a path
        ExistingDirectory, // answered with a path
        Text, // a line of text; answered with text and accepted or not
    };

    Kind kind = Message;
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // File dialogs: the starting folder or file and the filter.
    QString directory;
    QString filter;
    // Text: the proposed text.
    QString value;
    // Dialog: the dialog itself, set up and ready to run.
    QDialog* dialog = nullptr;
};

// The user's answer.
struct PromptAnswer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    int result = 0;
    QStringList paths;
    QString text;
    bool accepted = false;
};
