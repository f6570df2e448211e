/*
 * Queues scripted answers and hands them out first in, first out, one per prompt, without matching
 * an answer to the kind of prompt. The constructor installs the object as responder and the
 * destructor puts the previous one back, so nested instances must end in reverse order of
 * creation.
 */
#include "ScriptedPrompts.h"

#include "Prompt.h"

#include <QDialog>

ScriptedPrompts::ScriptedPrompts()
    : m_Previous(Prompt::setResponder(this))
{ }

ScriptedPrompts::~ScriptedPrompts()
{
    Prompt::setResponder(m_Previous);
}

ScriptedPrompts& ScriptedPrompts::button(QMessageBox::StandardButton button)
{
    PromptAnswer answer;
    answer.button = button;
    answer.accepted = true;
    m_Script << answer;
    return *this;
}

ScriptedPrompts& ScriptedPrompts::result(int result)
{
    PromptAnswer answer;
    answer.result = result;
    answer.accepted = result == QDialog::Accepted;
    m_Script << answer;
    return *this;
}

ScriptedPrompts& ScriptedPrompts::path(const QString& path)
{
    return paths(QStringList{path});
}

ScriptedPrompts& ScriptedPrompts::paths(const QStringList& paths)
{
    PromptAnswer answer;
    answer.paths = paths;
    // An empty list stands for a file dialog that was cancelled.
    answer.accepted = !paths.isEmpty();
    m_Script << answer;
    return *this;
}

ScriptedPrompts& ScriptedPrompts::text(const QString& text, bool accepted)
{
    PromptAnswer answer;
    answer.text = text;
    answer.accepted = accepted;
    m_Script << answer;
    return *this;
}

PromptAnswer ScriptedPrompts::answer(const PromptRequest& request)
{
    m_Asked << request;
    if (!m_Script.isEmpty())
        return m_Script.takeFirst();
    ++m_Unanswered;
    PromptAnswer refused;
    // Cancel wins over No when both are offered. A prompt with only Yes and No gets No, and one
    // with neither gets NoButton.
    refused.button = request.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
        : request.buttons.testFlag(QMessageBox::No)                ? QMessageBox::No
                                                                   : QMessageBox::NoButton;
    refused.result = QDialog::Rejected;
    return refused;
}
