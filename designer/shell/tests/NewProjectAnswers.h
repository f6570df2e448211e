/*
 * Stands in for the user while a test drives a dialog. Construction registers the object as prompt
 * responder, prompts then land in answer(), and destruction puts the former responder back, so
 * nested instances must end in reverse order of creation.
 */
#pragma once

#include <DlgNewProject.h>
#include <Prompt.h>
#include <PromptResponder.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

// Fills the New Project dialog and clicks OK when the window runs it; with
// targets given, exactly those build targets are ticked.
class NewProjectAnswers : public PromptResponder
{
public:
    explicit NewProjectAnswers(QString location, QStringList targets = {})
        : m_Location(std::move(location))
        , m_Targets(std::move(targets))
        , m_Previous(Prompt::setResponder(this))
    { }
    ~NewProjectAnswers() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        // The object name wins over the title, which lets a test check exactly which dialog asked.
        asked.append(request.dialog ? request.dialog->objectName() : request.title);
        if (auto* dialog = qobject_cast<DlgNewProject*>(request.dialog)) {
            dialog->locationField()->setText(m_Location);
            QListWidget* list = dialog->targetList();
            // With no targets given the loop ends before its first row, leaving the ticks the
            // dialog started with.
            for (int row = 0; row < list->count() && !m_Targets.isEmpty(); ++row) {
                QListWidgetItem* item = list->item(row);
                item->setCheckState(m_Targets.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
            }
            dialog->okButton()->click();
        }
        PromptAnswer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    }

    QStringList asked;

private:
    QString m_Location;
    QStringList m_Targets;
    PromptResponder* m_Previous;
};
