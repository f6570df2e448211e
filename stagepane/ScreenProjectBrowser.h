#pragma once

#include "stagepane_export.h"

#include "ProjectBrowser.h"

// The project browser that also lets the user re-parent widgets: widgets
// selected below an opened widget or page document can be dragged onto
// another widget, or onto the document's widget container, and move there as
// one undoable step. Every other drag and every drop it does not take is the
// project browser's, so file moves and file drags keep working.
class STAGEPANE_EXPORT ScreenProjectBrowser : public ProjectBrowser
{
    Q_OBJECT

public:
    ScreenProjectBrowser(const MetaLibrary* library, QWidget* parent);
    ~ScreenProjectBrowser() override;

    static const char* const widgetSelectionMime;

    // What a widget drag of this selection carries; null when the selection
    // cannot be dragged as widgets. The caller owns it.
    static QMimeData* widgetDragData(const QList<QSharedPointer<BaseObject>>& selection);

    // The three checks on a selection and a drop target.
    static bool widgetsDraggable(const QList<QSharedPointer<BaseObject>>& selection);
    static bool targetOutsideSelection(
        const QSharedPointer<BaseObject>& target, const QList<QSharedPointer<BaseObject>>& selection);
    static bool targetAccepts(const QMimeData* data, const QSharedPointer<BaseObject>& target);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};
