#pragma once

#include "stagepane_export.h"

#include <ActorEditor.h>

class WidgetDocument;

// The logic editor of a widget or page document. Besides the document's
// nodes and actors it shows every widget of the screen, at every depth, as a
// node, so that the widgets' slots, signals and properties can be wired to
// the screen's logic; render functions get nodes of their own kind. New
// widgets go into the widget container.
class STAGEPANE_EXPORT WidgetEditor : public ActorEditor
{
    Q_OBJECT

public:
    WidgetEditor(QSharedPointer<WidgetDocument> document, QWidget* parent = nullptr);
    ~WidgetEditor() override;

    void init() override;

protected:
    QSharedPointer<ContainerObject> containerForNode(QSharedPointer<BaseObject> object) override;
    void nodeAdded(QSharedPointer<BaseObject> object) override;

    void widgetAdded(QSharedPointer<BaseObject> widget);
    // Takes the nodes of the widget and of every widget nested in it, so no
    // node is left behind that could still be wired.
    void widgetRemoved(QSharedPointer<BaseObject> widget);
};
