/*
 * Answers each prompt at once from its kind and offered buttons, without opening a dialog.
 */
#include "UnattendedPrompts.h"

#include <QDebug>

PromptAnswer UnattendedPrompts::answer(const PromptRequest& request)
{
    qInfo().noquote() << "Unattended, not shown:" << request.title << "-" << request.text;
    PromptAnswer answer;
    if (request.kind == PromptRequest::Message && (request.buttons & QMessageBox::Ok))
        answer.button = QMessageBox::Ok;
    else if (request.kind == PromptRequest::Message)
        answer.button = QMessageBox::Cancel;
    // Other kinds of request get the default-constructed answer.
    return answer;
}
