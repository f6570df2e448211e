#pragma once

#include "NewProjectAnswers.h"
#include "ShellFixture.h"

#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <platform/DataFolderEnvironment.h>

#include <QAction>
#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QPair>

// The main window on the data folder the build lays out beside the
// designer (its settings files, libraries and tools), with the per-user
// settings store of the test's own. The environment is put back afterwards.
class ShippedDataFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const QString& name : DataFolderEnvironment::names())
            m_Saved.append(qMakePair(name.toLatin1(), qgetenv(name.toLatin1().constData())));
        DataFolderEnvironment::set(dataFolder());
    }

    void TearDown() override
    {
        m_Window.reset();
        for (const auto& variable : m_Saved)
            qputenv(variable.first.constData(), variable.second);
        ShellFixture::TearDown();
    }

    static QString dataFolder() { return QFileInfo(LOOMWRIGHT_DESIGNER).absolutePath(); }

    QAction* fileAction(const QString& text)
    {
        for (QAction* action : menu("File")->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // File > New Project into the folder `name` of the test's folder, with
    // the dialog's first choices; the project is open afterwards.
    QSharedPointer<ProjectFolder> newProject(const QString& name)
    {
        QAction* action = fileAction(QStringLiteral("New Project"));
        if (!action)
            return {};
        NewProjectAnswers answers(path(name));
        action->trigger();
        return window().project() ? window().project()->getObject().dynamicCast<ProjectFolder>()
                                  : QSharedPointer<ProjectFolder>();
    }

    // A file of the open project's folder by its name.
    QSharedPointer<ProjectFile> projectFile(const QString& name)
    {
        auto root = window().project() ? window().project()->getObject().dynamicCast<ProjectFolder>()
                                       : QSharedPointer<ProjectFolder>();
        return root ? root->findChild(name).dynamicCast<ProjectFile>() : QSharedPointer<ProjectFile>();
    }

private:
    QList<QPair<QByteArray, QByteArray>> m_Saved;
};
