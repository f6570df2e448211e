#pragma once

#include "flowcore_export.h"

#include <ContainerObject.h>

#include <QMap>
#include <QSet>
#include <QUuid>

#include <functional>

class Connection;
class MetaLibrary;
class QXmlStreamWriter;
class UuidLookup;

// One behaviour graph: nodes in a `_NodeContainer`, wires in a
// `_ConnectionContainer`, plus the settings that describe the document as a
// library type and its format version. Also the base of actor, widget, page
// and application documents.
class FLOWCORE_EXPORT LogicDocument : public ContainerObject
{
public:
    // The format version this designer writes.
    static constexpr int CurrentVersion = 40001;

    LogicDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    // A copy takes the container part; it has no uuid lookup of its own
    // until init or connectSignals runs on it.
    LogicDocument(const LogicDocument& other);
    LogicDocument& operator=(const LogicDocument& other);
    ~LogicDocument() override;

    // Prepares a new document: uuid lookup, current version, validation.
    void init();

    void internalise(XmlElement& element) override;
    using ContainerObject::internalise;
    // Writes the document as a file. A document that a newer designer
    // wrote is refused (false, and an error is logged) unless the caller
    // allowed it through setOverwriteNewerVersion.
    bool externaliseFile(const QString& path) override;

    // Brings a new or loaded document into the current shape.
    virtual void validate();

    QSharedPointer<ContainerObject> getNodeContainer();
    QSharedPointer<ContainerObject> getConnectionContainer();

    UuidLookup* getUuidLookup() const override;

    static QSet<QUuid> getUuids(const QSet<QSharedPointer<BaseObject>>& objects);

    // Every node, depth-first from top to bottom.
    virtual void iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visitor);
    // Hands every object below the container (null: none) to the visitor,
    // depth-first in sorted order, as its recurse does.
    static void visitBelow(const QSharedPointer<ContainerObject>& container,
        const std::function<void(QSharedPointer<BaseObject>)>& visitor);
    // Every wire that starts or ends at `node`, each once.
    void iterateConnections(QSharedPointer<BaseObject> node, std::function<void(QSharedPointer<Connection>)> visitor);

    // True when the document was written by a newer designer.
    bool isNewerVersion() const;
    // Lets the next file writes replace a file of a newer designer, which
    // drops whatever that version stored beyond this one's format.
    void setOverwriteNewerVersion(bool allow);

    // Logic clipboard: the text of a selection, its removal, and pasting.
    static QString clipboardFormat();
    QString copyToString(const QSet<QSharedPointer<BaseObject>>& selection, bool deepCopy,
        QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>>* removed);
    QString cutToString(const QSet<QSharedPointer<BaseObject>>& selection,
        QMap<QSharedPointer<BaseObject>, QSharedPointer<BaseObject>>& removed);
    void externaliseNode(QSet<QSharedPointer<BaseObject>>& pending, QSharedPointer<BaseObject> node,
        QXmlStreamWriter& writer, bool deepCopy);
    QSet<QSharedPointer<BaseObject>> pasteFromString(
        const QString& text, bool keepInnerConnections, bool keepOuterConnections);

    static void registerMetaObjects(MetaLibrary* library);

protected:
    void connectSignals() override;

    // The first container of the given type in the document, or null.
    QSharedPointer<ContainerObject> findContainer(const QString& typeName);
    // The first container of the given type, created and added when missing.
    QSharedPointer<ContainerObject> findOrCreateContainer(const QString& typeName);

private:
    void renewUuidLookup();
    QSharedPointer<ContainerObject> findPasteTarget(const QSharedPointer<BaseObject>& node);

    UuidLookup* uuidLookup = nullptr;
    bool overwriteNewerVersion = false;
};
