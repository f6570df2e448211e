#pragma once

#include "stagecore_export.h"

#include "LogicDocument.h"

#include <functional>

// The application document of a project: the logic of the whole program and,
// in its page container, the instances of its top-level pages.
class STAGECORE_EXPORT ApplicationDocument : public LogicDocument
{
public:
    ApplicationDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ApplicationDocument() override;

    // The logic nodes, then every page instance.
    void iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visit) override;

    // Creates a missing page container and converts applications saved before
    // version 30101 that are opened as part of a project.
    void validate() override;

    static void registerMetaObjects(MetaLibrary* library);
};
