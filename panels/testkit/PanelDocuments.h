#pragma once

#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

class ActorDocument;
class ApplicationDocument;
class BaseObject;
class ContainerObject;
class LogicDocument;
class MetaLibrary;
class ProjectFileLink;
class ProjectFolder;
class QUndoStack;
class WidgetDocument;

// Documents as the editors meet them: inside a project on a temporary folder,
// each held by a real file link that owns the document's undo stack. The
// project file and every document are saved, so the project can be opened
// again from disk.
class PanelDocuments
{
public:
    explicit PanelDocuments(MetaLibrary* library);
    ~PanelDocuments();

    bool isValid() const { return m_Dir.isValid(); }
    QString path(const QString& relative) const;
    QString projectFile() const;

    QSharedPointer<ProjectFileLink> projectLink() const { return m_ProjectLink; }
    QSharedPointer<ProjectFolder> projectRoot() const;

    // A new document of the type, saved under `fileName` (relative to the
    // project folder) and held by a link in the project tree.
    QSharedPointer<LogicDocument> logic(const QString& fileName = QStringLiteral("Logic.kro"));
    QSharedPointer<ActorDocument> actor(const QString& fileName = QStringLiteral("Actor.kro"));
    QSharedPointer<WidgetDocument> widget(const QString& fileName = QStringLiteral("Widget.kro"));
    QSharedPointer<WidgetDocument> page(const QString& fileName = QStringLiteral("Page.kro"));
    QSharedPointer<ApplicationDocument> application(const QString& fileName = QStringLiteral("Application.kro"));
    // Any document object, put into a new link under `fileName`.
    QSharedPointer<ProjectFileLink> link(const QSharedPointer<BaseObject>& document, const QString& fileName);

    // Saves the project file and every link; true when all were written.
    bool saveAll();

    // Switches the build target of the whole project.
    void setTarget(const QString& target);

    // Adds a node of `type` to the document's node container (actors and
    // update functions go to its actor container).
    static QSharedPointer<BaseObject> addNode(
        const QSharedPointer<LogicDocument>& document, const QString& type, const QString& name, int x = 0, int y = 0);
    // Adds a widget of `type` under `parent` (a widget container or widget).
    static QSharedPointer<BaseObject> addWidget(const QSharedPointer<ContainerObject>& parent, const QString& type,
        const QString& name, int x, int y, int width, int height);
    static QSharedPointer<ContainerObject> childContainer(
        const QSharedPointer<BaseObject>& document, const QString& type);
    static QUndoStack* undoStackOf(const QSharedPointer<BaseObject>& object);

private:
    template <class T>
    QSharedPointer<T> make(const QString& type, const QString& fileName);

    MetaLibrary* m_Library;
    QTemporaryDir m_Dir;
    QSharedPointer<ProjectFileLink> m_ProjectLink;
};
