#include "TabPages.h"

#include <ActorDocument.h>
#include <ActorEditor.h>
#include <ApplicationDocument.h>
#include <LogicDocument.h>
#include <LogicEditor.h>
#include <WidgetDocument.h>
#include <WidgetLayoutDesigner.h>

#include <QFrame>
#include <QVBoxLayout>

namespace {

// A plain frame that holds one view and lets it fill the frame.
QWidget* frameAround(QWidget* view, const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    return frame;
}

} // namespace

namespace TabPages {

LogicEditor* makeGraphEditor(const QSharedPointer<LogicDocument>& document, QWidget* parent)
{
    // Screen and application documents have no graph editor of their own
    // yet; the actor editor shows a widget document's actors and update
    // functions, the plain editor an application's nodes.
    if (const auto actor = document.dynamicCast<ActorDocument>())
        return new ActorEditor(actor, parent);
    return new LogicEditor(document, parent);
}

WidgetLayoutDesigner* makeCanvas(const QSharedPointer<WidgetDocument>& document, LogicEditor* editor,
                                 SimPortal* portal, QWidget* parent)
{
    return new WidgetLayoutDesigner(document, editor, portal, parent);
}

QWidget* frameCanvas(WidgetLayoutDesigner* canvas, bool rulers, QWidget* parent)
{
    return frameAround(canvas, rulers ? "CanvasFrame" : "CanvasFrameWithoutRulers", parent);
}

QWidget* frameGraph(InteractiveGraphicsView* view, QWidget* parent)
{
    return frameAround(view, "GraphFrame", parent);
}

} // namespace TabPages
