#pragma once

#include "designereditors_export.h"

#include <QSharedPointer>

class InteractiveGraphicsView;
class LogicDocument;
class LogicEditor;
class QWidget;
class SimPortal;
class WidgetDocument;
class WidgetLayoutDesigner;

// The pieces a document tab is built of, one function per kind, so that the
// editors and frames of each kind can be exchanged in one place.
namespace TabPages {

// The node-graph editor of the document's kind (application, widget or
// page, actor, plain logic); not yet initialised.
DESIGNEREDITORS_EXPORT LogicEditor* makeGraphEditor(const QSharedPointer<LogicDocument>& document, QWidget* parent);

// The screen canvas of a widget or page document, or of the application
// (null document).
DESIGNEREDITORS_EXPORT WidgetLayoutDesigner* makeCanvas(
    const QSharedPointer<WidgetDocument>& document, LogicEditor* editor, SimPortal* portal, QWidget* parent);

// The frame around a canvas: with rulers for widgets and pages, without for
// the application.
DESIGNEREDITORS_EXPORT QWidget* frameCanvas(WidgetLayoutDesigner* canvas, bool rulers, QWidget* parent);

// The frame around a node-graph editor.
DESIGNEREDITORS_EXPORT QWidget* frameGraph(InteractiveGraphicsView* view, QWidget* parent);

} // namespace TabPages
