/*
 * Connects the document's page container to the logic editor. init() watches the container, so
 * that an added page becomes a WidgetNode and a removed one loses its node, and then runs the base
 * class's init().
 */
#include "ApplicationEditor.h"

#include "WidgetNode.h"

#include <ApplicationDocument.h>
#include <BaseObject.h>
#include <ContainerObject.h>
#include <MetaWidgetObject.h>

#include <QtDebug>

namespace {

const QString kPageContainer = QStringLiteral("_PageContainer");

} // namespace

ApplicationEditor::ApplicationEditor(QSharedPointer<ApplicationDocument> document, QWidget* parent)
    : LogicEditor(document, parent)
{ }

ApplicationEditor::~ApplicationEditor() = default;

void ApplicationEditor::init()
{
    const auto document = getLogicDocument();
    // A missing document, a missing child or a child of another class all end as a null pointer
    // here, and the editor then starts without pages.
    auto pages = document ? document->findChildByType(kPageContainer).dynamicCast<ContainerObject>()
                          : QSharedPointer<ContainerObject>();
    if (pages) {
        pages->watchChildren(
            this, [this](QSharedPointer<BaseObject> page) { pageAdded(page); },
            [this](QSharedPointer<BaseObject> page) { nodeRemoved(page); }, false);
    } else {
        qWarning() << "ApplicationEditor: the document has no page container; no page is shown.";
    }
    LogicEditor::init();
}

bool ApplicationEditor::allowOutputVariable()
{
    return true;
}

QSharedPointer<ContainerObject> ApplicationEditor::containerForNode(QSharedPointer<BaseObject> object)
{
    // The object's type decides, not the object itself: widget types go to the page container, or
    // to null if there is none, and everything else to the base class.
    if (object && object->getSafeType().dynamicCast<const MetaWidgetObject>()) {
        const auto document = getLogicDocument();
        return document ? document->findChildByType(kPageContainer).dynamicCast<ContainerObject>()
                        : QSharedPointer<ContainerObject>();
    }
    return LogicEditor::containerForNode(object);
}

void ApplicationEditor::pageAdded(QSharedPointer<BaseObject> page)
{
    if (page)
        nodeAddedWidget(page, new WidgetNode(page, this, nullptr));
}
