#pragma once

#include <DlgNewProject.h>
#include <Prompt.h>
#include <PromptResponder.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

// Fills the New Project dialog and clicks OK when the window runs it.
class NewProjectAnswers : public PromptResponder
{
public:
    explicit NewProjectAnswers(QString location)
        : m_Location(std::move(location))
        , m_Previous(Prompt::setResponder(this))
    { }
    ~NewProjectAnswers() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        asked.append(request.dialog ? request.dialog->objectName() : request.title);
        if (auto* dialog = qobject_cast<DlgNewProject*>(request.dialog)) {
            dialog->locationField()->setText(m_Location);
            dialog->okButton()->click();
        }
        PromptAnswer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    }

    QStringList asked;

private:
    QString m_Location;
    PromptResponder* m_Previous;
};
