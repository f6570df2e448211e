#pragma once

#include "LogicDocument.h"

// A logic document that also holds actors (instances of actor types and
// update functions) in an `_ActorContainer`.
class FLOWCORE_EXPORT ActorDocument : public LogicDocument
{
public:
    ActorDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ActorDocument(const ActorDocument& other);
    ActorDocument& operator=(const ActorDocument& other);
    ~ActorDocument() override;

    void validate() override;
    // The logic nodes, then the actors.
    void iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visitor) override;

    static void registerMetaObjects(MetaLibrary* library);
};
