#pragma once

#include <Prompt.h>
#include <PromptResponder.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStringList>

// Answers the program's open-file questions with Qt's own file dialog (not
// the desktop's), opened as the program asks for it: its folder and its
// name filter with the first entry chosen. It picks the given file names
// among the files that dialog lists, as a user clicking them would; a name
// it does not list cannot be picked. A name given with its folder is looked
// for there, as a user goes to that folder in the dialog first. Other
// questions are refused.
class DialogFilePicker : public PromptResponder
{
public:
    explicit DialogFilePicker(QStringList names)
        : m_Names(std::move(names))
        , m_Previous(Prompt::setResponder(this))
    { }
    ~DialogFilePicker() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        PromptAnswer answer;
        if (request.kind != PromptRequest::OpenFileNames && request.kind != PromptRequest::OpenFileName)
            return answer;
        QFileDialog dialog(request.parent, request.title, request.directory, request.filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(
            request.kind == PromptRequest::OpenFileNames ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        auto* model = dialog.findChild<QFileSystemModel*>();
        bool loaded = false;
        QString folder;
        if (model) {
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                [&loaded, &folder](const QString& path) { loaded = loaded || QDir(path) == QDir(folder); });
        }
        filters = dialog.nameFilters();
        for (const QString& name : m_Names) {
            const QFileInfo file(name);
            const QString wanted = file.isAbsolute() ? file.absolutePath() : dialog.directory().absolutePath();
            if (wanted != folder) {
                folder = wanted;
                loaded = false;
                dialog.setDirectory(folder);
                listed = listing(model, folder, loaded);
            }
            if (listed.contains(file.fileName()))
                answer.paths.append(QDir(folder).absoluteFilePath(file.fileName()));
        }
        answer.accepted = !answer.paths.isEmpty();
        return answer;
    }

    // What the dialog listed at the last question (files only), and its
    // name filters.
    QStringList listed;
    QStringList filters;

private:
    // The files the dialog's own model holds for a folder once it is read:
    // those its chosen name filter lets through.
    static QStringList listing(QFileSystemModel* model, const QString& folder, const bool& loaded)
    {
        if (!model)
            return {};
        const QModelIndex root = model->index(folder);
        model->fetchMore(root);
        QElapsedTimer timer;
        timer.start();
        while (!loaded && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (!model->isDir(index))
                names.append(model->fileName(index));
        }
        names.sort();
        return names;
    }

    QStringList m_Names;
    PromptResponder* m_Previous;
};
