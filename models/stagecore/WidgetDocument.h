#pragma once

#include "stagecore_export.h"

#include "ActorDocument.h"

#include <functional>

class ContainerObject;

// A widget, layout or page document (`_WidgetDocument`, `_PageDocument`): an
// actor document whose screen content lives in one more child, the widget
// container.
class STAGECORE_EXPORT WidgetDocument : public ActorDocument
{
public:
    WidgetDocument(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~WidgetDocument() override;

    // The widget container, created and added when missing.
    QSharedPointer<ContainerObject> getWidgetContainer();

    // The logic nodes, then the actors, then every widget at every depth.
    void iterateNodes(std::function<void(QSharedPointer<BaseObject>)> visit) override;

    // Repairs the document's structure and upgrades documents saved by older
    // versions.
    void validate() override;

    static void registerMetaObjects(MetaLibrary* library);
};
