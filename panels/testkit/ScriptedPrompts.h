#pragma once

#include "PromptRequest.h"
#include "PromptResponder.h"

#include <QList>

// Answers the program's prompts from a script while it is alive, and keeps
// what was asked. A prompt without a scripted answer is refused (Cancel, an
// empty path, a rejected dialog) and counted, so a test never hangs on a
// dialog nobody sees.
class ScriptedPrompts : public PromptResponder
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    ScriptedPrompts& button(QMessageBox::StandardButton button);
    ScriptedPrompts& result(int result);
    ScriptedPrompts& path(const QString& path);
    ScriptedPrompts& paths(const QStringList& paths);
    ScriptedPrompts& text(const QString& text, bool accepted = true);

    PromptAnswer answer(const PromptRequest& request) override;

    const QList<PromptRequest>& asked() const { return m_Asked; }
    int unanswered() const { return m_Unanswered; }
    int pending() const { return m_Script.size(); }

private:
    PromptResponder* m_Previous;
    QList<PromptAnswer> m_Script;
    QList<PromptRequest> m_Asked;
    int m_Unanswered = 0;
};
