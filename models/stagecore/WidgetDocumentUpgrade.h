#pragma once

#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QUuid>

class BaseObject;
class Connection;
class ContainerObject;
class WidgetDocument;

// One validation run of a widget document: puts every object into the
// container its kind belongs to, then brings a document saved by an older
// version up to date, one step per version bound, oldest first.
class WidgetDocumentUpgrade
{
public:
    explicit WidgetDocumentUpgrade(WidgetDocument* document);

    void run();

private:
    void repairContainers();
    void wrapInFixedLayout(); // before 30101
    void renameSliderRange(); // before 30103
    void setPurpose(); // before 30104
    void replaceBitmapWidgets(); // before 30107
    void reverseDepth(); // before 30109
    void renameSwitchCell(); // before 30110
    void moveRenderFunctions();

    // Every widget below the widget container, depth first.
    QList<QSharedPointer<BaseObject>> allWidgets(bool sorted) const;
    QList<QSharedPointer<Connection>> allConnections() const;

    WidgetDocument* m_Document;
    QSharedPointer<ContainerObject> m_Widgets;
    QSharedPointer<ContainerObject> m_Nodes;
    QSharedPointer<ContainerObject> m_Connections;
    QSharedPointer<ContainerObject> m_Actors;
};
