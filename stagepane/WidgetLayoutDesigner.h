#pragma once

#include "stagepane_export.h"

#include <InteractiveGraphicsView.h>

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>

class BaseObject;
class ContainerObject;
class LogicEditor;
class MetaLibrary;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QMenu;
class QMimeData;
class QUndoStack;
class SimPortal;
class WidgetDocument;
class WidgetSelection;
class WidgetView;

// The canvas of the screen editor. It shows the frame the running simulation
// delivers and, in edit mode, one outline per object of the document's
// widget tree with the selection frame over them. In simulation mode it shows
// the frame alone and turns the left mouse button into the chip's touch
// input. The viewport repaints only with the emulator's frames: whoever
// changes what the canvas shows calls wantUpdate.
class STAGEPANE_EXPORT WidgetLayoutDesigner : public InteractiveGraphicsView
{
    Q_OBJECT

public:
    WidgetLayoutDesigner(QSharedPointer<WidgetDocument> document, LogicEditor* logicEditor, SimPortal* portal,
        QWidget* parent = nullptr);
    ~WidgetLayoutDesigner() override;

    void wantUpdate() { updateWanted = true; }
    bool isUpdateWanted() const { return updateWanted; }
    QPixmap currentPixmap() const;
    const MetaLibrary* getMetaLibrary() const { return metaLibrary; }
    const QSet<QSharedPointer<BaseObject>>& getCurrentSelectedItems() const { return currentSelection; }
    void syncSelectedItems(const QList<QSharedPointer<BaseObject>>& items);

    int getSyncIdA() const { return syncIdA; }
    int getSyncIdB() const { return syncIdB; }
    int getSyncState() const { return syncState; }
    bool isFramePending() const { return framePending; }
    QGraphicsScene* getEditScene() const { return editScene; }
    QGraphicsScene* getSimulationScene() const { return simulationScene; }
    WidgetSelection* getSelection() const { return selection; }
    WidgetView* getView(const QSharedPointer<BaseObject>& object) const { return widgetViews.value(object); }
    int viewCount() const { return widgetViews.size(); }

    // Drop targets.
    QSharedPointer<ContainerObject> findDropContainer(
        const QPoint& viewPos, const QSet<QSharedPointer<BaseObject>>& excluded) const;
    QSharedPointer<ContainerObject> findDropContainer(
        QGraphicsItem* item, const QSet<QSharedPointer<BaseObject>>& excluded) const;
    void setHighlightedContainer(QSharedPointer<ContainerObject> container);
    QSharedPointer<ContainerObject> getHighlightedContainer() const { return highlightedContainer.toStrongRef(); }

    // Moves pasted widgets of this screen that sit exactly on a widget of
    // their parent (their original, when pasted where they were copied)
    // beside it, keeping their arrangement. The positions are set directly:
    // they belong to the paste's step.
    void placeBesideOriginals(const QList<QSharedPointer<BaseObject>>& objects);

    // Z order of the selected widgets, each one undo step with `text`.
    void commandBringFront(const QString& text);
    void commandBringForward(const QString& text);
    void commandBringBackward(const QString& text);
    void commandBringBack(const QString& text);

    // The context menu for a point of the viewport; built apart from
    // showing it so it can be inspected.
    QMenu* buildContextMenu(const QPoint& viewPos);

    static QString newObjectFormat();

signals:
    void selectionReset(const QList<QSharedPointer<BaseObject>>& selectedItems);
    void selectionChanged(const QList<QSharedPointer<BaseObject>>& selectedItems, bool isSelected);
    void totalSelectionChanged(const QSet<QSharedPointer<BaseObject>>& selectedItems);
    void redrawn();
    void screenSizeChanged(int width, int height);
    void widgetDoubleClicked(QSharedPointer<BaseObject> widget);

protected:
    QList<QSharedPointer<BaseObject>> getSelectedItems() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void graphics(const QPixmap& pixmap, bool changed, bool swapped);
    void setSelectedItems();

private:
    void requestSync(int id);
    void onSync(int id);
    void modeSwitch(bool simulation);
    void storeMousePos(const QPoint& viewPos);
    void addedWidget(QSharedPointer<BaseObject> widget);
    void removedWidget(QSharedPointer<BaseObject> widget);
    void rebuildItems(const QString& name);
    void getDifSet(const QSet<QSharedPointer<BaseObject>>& a, const QSet<QSharedPointer<BaseObject>>& b,
        QSet<QSharedPointer<BaseObject>>& out) const;
    void addSelectionNodes(QSet<QSharedPointer<BaseObject>>& items);
    void removeSelectionNodes(QSet<QSharedPointer<BaseObject>>& items);
    bool acceptableDrag(const QMimeData* mime) const;
    // For a drop into a page's widget container: the page's top layout, else
    // the container itself.
    QSharedPointer<ContainerObject> pageLayout(const QSharedPointer<ContainerObject>& widgets) const;
    void dragOver(QDragMoveEvent* event, bool move);
    void pushZ(const QString& text, const QList<QPair<QSharedPointer<BaseObject>, double>>& order,
        std::function<double(const QSharedPointer<BaseObject>&, double)> newZ);

    QSharedPointer<WidgetDocument> document;
    LogicEditor* logicEditor;
    WidgetSelection* selection;
    QGraphicsScene* editScene;
    QGraphicsScene* simulationScene;
    QGraphicsPixmapItem* editFrame;
    QGraphicsPixmapItem* simulationFrame;
    SimPortal* portal;
    const MetaLibrary* metaLibrary;
    QUndoStack* undoStack;
    QMap<QSharedPointer<BaseObject>, WidgetView*> widgetViews;
    QSet<QSharedPointer<BaseObject>> currentSelection;
    bool leftButtonDown;
    bool touching;
    bool touchPending;
    int mouseX;
    int mouseY;
    // Where a held or pending touch presses the screen; frozen at the release
    // so that moving the mouse afterwards never drags a pending touch along.
    int touchX;
    int touchY;
    int syncIdA;
    int syncIdB;
    int syncState;
    // Reply A came while hidden: B is still owed once a visible frame comes.
    bool requestBOwed;
    bool framePending;
    bool updateWanted;
    QWeakPointer<ContainerObject> highlightedContainer;
};
