#pragma once

#include "ShellFixture.h"

#include <BaseObject.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <ScriptedPrompts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

// Projects on the test's temporary folder, written by the project model
// itself, and a main window that opens them.
class ProjectFixture : public ShellFixture
{
protected:
    MetaLibrary* library() { return window().metaLibrary(); }

    // A project file `name` whose root has `targets` (none: left unset),
    // links to the library projects `libraryFiles` (file names such as
    // "VX_Ixa_Hal.kro3") and one saved document per name in `documents`:
    // application logic for a ".main" name, else a logic document.
    QString writeProject(const QString& name, const QStringList& targets = {}, const QStringList& libraryFiles = {},
        const QStringList& documents = {})
    {
        auto link = library()->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
        link->setFileName(path(name));
        auto root = library()->createObject("_ProjectRoot").dynamicCast<ProjectFolder>();
        link->setObject(root);
        if (!targets.isEmpty()) {
            QVariantList list;
            for (const QString& target : targets)
                list.append(target);
            root->setProperty("_targets", list);
        }
        for (const QString& file : libraryFiles) {
            auto libraryLink = library()->createObject("_ProjectRootLink").dynamicCast<ProjectFileLink>();
            libraryLink->setFileName(root, "%KRO30_LIBRARIES%/" + QFileInfo(file).completeBaseName() + "/" + file);
            root->add(libraryLink);
        }
        for (const QString& document : documents) {
            auto logic = library()->createObject(
                document.endsWith(".main") ? QStringLiteral("_ApplicationDocument") : QStringLiteral("_LogicDocument"));
            auto documentLink = library()->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
            documentLink->setFileName(root, path(document));
            root->add(documentLink);
            documentLink->setObject(logic);
            EXPECT_TRUE(documentLink->save());
            documentLink->close();
        }
        EXPECT_TRUE(link->save());
        return path(name);
    }

    QSharedPointer<ProjectFolder> root() const
    {
        return m_Window && m_Window->project() ? m_Window->project()->getObject().dynamicCast<ProjectFolder>()
                                               : QSharedPointer<ProjectFolder>();
    }

    QSharedPointer<ProjectFileLink> file(const QString& name) const
    {
        auto folder = root();
        return folder ? folder->findChild(name).dynamicCast<ProjectFileLink>() : QSharedPointer<ProjectFileLink>();
    }

    QStringList childNames() const
    {
        QStringList names;
        if (auto folder = root()) {
            for (const auto& child : folder->getChildren())
                names.append(child->getName());
        }
        names.sort();
        return names;
    }

    // Opens a document of the open project and makes one undoable change.
    QSharedPointer<ProjectFileLink> editDocument(const QString& name)
    {
        auto link = file(name);
        if (!link)
            return link;
        link->open();
        QSharedPointer<BaseObject> document = link->getObject();
        QUndoStack* stack = link->getUndoStack();
        if (document && stack) {
            auto command = new QUndoCommand("edit");
            stack->push(command);
        }
        return link;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};
