#pragma once

#include "designercreation_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>

struct SettingsConverter;
class BaseObject;
class LogicDocument;
class MetaLibrary;
class MethodStubEditor;
class ProjectFile;
class ProjectFileLink;
class ProjectFolder;
class QWidget;

// The ways of putting new things into the open project: New > <document>,
// New > Logic with its default nodes, File > Add with the copy of outside
// files into the project folder, and "Connect method", which turns a double
// click on a node or widget into a method node, its connection and a C stub.
class DESIGNERCREATION_EXPORT ObjectCreation : public QObject
{
    Q_OBJECT

public:
    ObjectCreation(MetaLibrary* library, const SettingsConverter* converters, QWidget* window);

    // The open project (null: none). Only watched: a project closed
    // without a call here is not kept alive.
    void setProject(QSharedPointer<ProjectFileLink> project);
    QSharedPointer<ProjectFileLink> project() const { return m_Project.toStrongRef(); }

    // The code editor of a source object, for the method stubs; null when
    // the source has no editor.
    std::function<MethodStubEditor*(QSharedPointer<BaseObject> source)> stubEditor;

    // The File > Add dialog's filter.
    static const QString AddFilter;
    // Names of files File > Add takes: a letter or underscore, then up to 29
    // letters, digits, underscores or spaces.
    static bool isAddName(const QString& baseName);

    // New > <document>: the save dialog, then the new file in the project.
    QSharedPointer<ProjectFile> newDocument(
        const QString& proxyType, const QString& documentType, const QString& title, const QString& filter);
    // New > Logic: a logic document with its default nodes.
    void newLogicDocument(const QString& filter);

    // File > Add Existing File(s).
    void addExistingObjectsAllType();
    // The path under which `file` is used in the project: unchanged inside
    // the project folder, otherwise its copy in `folderName` of the project
    // folder (empty: the project folder). Unchanged when the copy failed or
    // the user kept an existing file.
    QString copyFileToProjectFolder(const QString& file, const QString& folderName);
    // Adds a file lying in the project folder to the tree.
    void addExistingFile(const QString& path, const QString& proxyType, const QString& documentType);

    // A double click on a logic node or a widget.
    void connectMethod(QSharedPointer<BaseObject> object);
    QSharedPointer<ProjectFile> findOrCreateSourceFile(
        QSharedPointer<ProjectFile> projectLink, const QString& fileName);
    static bool isMethodConnected(QSharedPointer<LogicDocument> document, QSharedPointer<BaseObject> object,
        const QString& signal, const QList<QSharedPointer<BaseObject>>& candidates, const QString& slot);
    // Writes the stub of `method` into the editor of the source named after
    // the document of `documentProxy`.
    static void writeMethodStub(MethodStubEditor* editor, const QString& baseName, const QString& method);

    QString lastAddFolder() const { return m_LastAddFolder; }

private:
    QSharedPointer<ProjectFolder> root() const;
    QString projectFolder() const;

    MetaLibrary* m_Library;
    const SettingsConverter* m_Converters;
    QPointer<QWidget> m_Window;
    QWeakPointer<ProjectFileLink> m_Project;
    QString m_LastAddFolder;
};
