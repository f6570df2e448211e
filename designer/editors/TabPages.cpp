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

// The screen editor's own graph editors and frames, where the screen editor
// library has them; plain frames and the logic editors otherwise.
#if __has_include(<WidgetEditor.h>) && __has_include(<ApplicationEditor.h>)
#include <ApplicationEditor.h>
#include <WidgetEditor.h>
#define LOOMWRIGHT_SCREEN_GRAPH_EDITORS 1
#endif
#if __has_include(<RulerLayout.h>) && __has_include(<RulerlessLayout.h>)
#include <RulerLayout.h>
#include <RulerlessLayout.h>
#define LOOMWRIGHT_RULER_LAYOUTS 1
#endif

namespace {

#ifndef LOOMWRIGHT_RULER_LAYOUTS
// A plain frame that holds one view and lets it fill the frame.
QWidget* frameAround(QWidget* view, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    return frame;
}
#endif

} // namespace

namespace TabPages {

LogicEditor* makeGraphEditor(const QSharedPointer<LogicDocument>& document, QWidget* parent)
{
#ifdef LOOMWRIGHT_SCREEN_GRAPH_EDITORS
    if (const auto application = document.dynamicCast<ApplicationDocument>())
        return new ApplicationEditor(application, parent);
    if (const auto widget = document.dynamicCast<WidgetDocument>())
        return new WidgetEditor(widget, parent);
#endif
    // Without editors of their own, a widget document shows its actors and
    // update functions in the actor editor, an application its nodes in the
    // plain one.
    if (const auto actor = document.dynamicCast<ActorDocument>())
        return new ActorEditor(actor, parent);
    return new LogicEditor(document, parent);
}

WidgetLayoutDesigner* makeCanvas(
    const QSharedPointer<WidgetDocument>& document, LogicEditor* editor, SimPortal* portal, QWidget* parent)
{
    return new WidgetLayoutDesigner(document, editor, portal, parent);
}

QWidget* frameCanvas(WidgetLayoutDesigner* canvas, bool rulers, QWidget* parent)
{
#ifdef LOOMWRIGHT_RULER_LAYOUTS
    QWidget* frame = rulers ? static_cast<QWidget*>(new RulerLayout(canvas, parent))
                            : static_cast<QWidget*>(new RulerlessLayout(canvas, parent));
#else
    QWidget* frame = frameAround(canvas, parent);
#endif
    frame->setObjectName(rulers ? QStringLiteral("CanvasFrame") : QStringLiteral("CanvasFrameWithoutRulers"));
    return frame;
}

QWidget* frameGraph(InteractiveGraphicsView* view, QWidget* parent)
{
#ifdef LOOMWRIGHT_RULER_LAYOUTS
    QWidget* frame = new RulerlessLayout(view, parent);
#else
    QWidget* frame = frameAround(view, parent);
#endif
    frame->setObjectName(QStringLiteral("GraphFrame"));
    return frame;
}

} // namespace TabPages
