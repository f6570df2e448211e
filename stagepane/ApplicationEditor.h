#pragma once

#include "stagepane_export.h"

#include <LogicEditor.h>

class ApplicationDocument;

// The logic editor of the application document: besides the logic nodes it
// shows every page instance as a widget node. New pages go into the page
// container.
class STAGEPANE_EXPORT ApplicationEditor : public LogicEditor
{
    Q_OBJECT

public:
    ApplicationEditor(QSharedPointer<ApplicationDocument> document, QWidget* parent = nullptr);
    ~ApplicationEditor() override;

    void init() override;
    bool allowOutputVariable() override;

protected:
    QSharedPointer<ContainerObject> containerForNode(QSharedPointer<BaseObject> object) override;
    void pageAdded(QSharedPointer<BaseObject> page);
};
