#pragma once

#include "fieldpane_export.h"

#include "ListMap.h"
#include "MetaProperty.h"
#include "QtTreePropertyBrowser.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVariant>

#include <functional>

class BaseObject;
class MetaLibrary;
class QContextMenuEvent;
class QSplitter;
class QtProperty;
class QtVariantEditorFactory;
class QtVariantProperty;
class QtVariantPropertyManager;
struct MetaEnum;
struct MetaObject;
struct MetaType;

// The panel that shows the properties of the current object as typed rows and
// turns every edit into an undoable change of the object's document.
//
// It never changes a row and the model in one step: an edit pushes a
// command, the object reports the change, and only then are the rows
// updated. Rows belong either to the current object or, for a file proxy, to
// the object behind it; they are kept apart by that, so a property name the
// two share never mixes them up.
class FIELDPANE_EXPORT PropertyBrowser : public QtTreePropertyBrowser
{
    Q_OBJECT
public:
    using LibraryFilter = std::function<bool(const QString&, QSharedPointer<const MetaObject>)>;

    PropertyBrowser(const MetaLibrary* library, QWidget* parent = nullptr);
    ~PropertyBrowser() override;

    void setCurrentObject(QSharedPointer<BaseObject> object,
        const ListMap<QString, QVariant>& extras = ListMap<QString, QVariant>(), QWidget* extraWidget = nullptr);
    void setCurrentObjects(QList<QSharedPointer<BaseObject>> objects);
    void setCurrentMessage(const QString& text);
    void suppressSet(bool on);

    QSharedPointer<BaseObject> getCurrentObject() const { return currentObject; }
    // The top-level row of a property of the current object (or of the
    // object behind the current proxy); null when it has none.
    QtVariantProperty* propertyRow(const QString& name, bool proxied = false) const;
    QtVariantPropertyManager* propertyManager() const { return manager; }

protected:
    virtual void setupCurrentObject();
    virtual void addObjectProperty(bool proxied, const QString& name, const MetaProperty& meta);
    virtual LibraryFilter getLibraryFilter(QSharedPointer<BaseObject> object, QString name, const MetaProperty& meta);

    void contextMenuEvent(QContextMenuEvent* event) override;
    void contextMenuObject(QContextMenuEvent* event, QtVariantProperty* row, QSharedPointer<BaseObject> object,
        QSharedPointer<const MetaObject> type, const QString& name);

protected slots:
    void propertyChanged(BaseObject* sender, const QString& name, const QVariant& value);
    void valueChanged(QtProperty* prop, const QVariant& value);
    bool validatePropertyValue(QString& name, QVariant& propertyValue, QSharedPointer<BaseObject>& baseObject);

private:
    // A row's owner (false: the current object; true: the object behind the
    // current proxy) and the property name.
    using RowKey = QPair<bool, QString>;

    QtVariantProperty* createVariantProperty(bool proxied, QSharedPointer<BaseObject> object, const QString& name,
        const QVariant& value, const QString& label, const MetaProperty& meta, QSharedPointer<const MetaEnum> metaEnum,
        QSharedPointer<const MetaType> metaType);
    QtVariantProperty* createEnumProperty(QSharedPointer<BaseObject> object, const QString& name, const QString& label,
        QStringList names, const QVariant& value, bool flag);
    int enumIndexFromString(QtVariantProperty* row, QString& text);
    QString enumStringFromIndex(QtVariantProperty* row, int value);
    void detachCurrentObject();
    void resetCurrentObject();
    void reloadCurrentObject();
    // Reloads once control is back in the event loop: a reload deletes rows
    // and editors, and the change that asks for it may come from inside one
    // of those editors' signals.
    void scheduleReload();
    QSharedPointer<BaseObject> proxiedObject() const;
    QSharedPointer<BaseObject> rowObject(bool proxied) const;
    void resolveType(
        const QString& type, QSharedPointer<const MetaEnum>& metaEnum, QSharedPointer<const MetaType>& metaType) const;
    void showValue(QtVariantProperty* row, const QVariant& value);
    void metaObjectChanged(const QString& name);
    void warnLater(const QString& title, const QString& text);

    QSplitter* splitter;
    QtVariantPropertyManager* manager;
    QtVariantEditorFactory* factory;
    bool suppressed = false;
    QSharedPointer<BaseObject> currentObject;
    ListMap<QString, QVariant> extraRows;
    QPointer<QWidget> extraWidget;
    QHash<RowKey, QtVariantProperty*> rowsByName;
    QMap<QtProperty*, QString> namesByRow;
    QMap<QtProperty*, int> elementIndex;
    QHash<RowKey, int> pairSlot;
    QSet<QtProperty*> proxiedRows;
    QSet<QtProperty*> countRows;
    // Colour rows of RGB types: a number read for them is opaque.
    QSet<QtProperty*> opaqueColourRows;
    const MetaLibrary* library;
    // The object behind the current proxy whose signals are connected.
    QSharedPointer<BaseObject> connectedProxied;
    // True while the browser writes a row itself: the grid's valueChanged
    // is then an echo of the model, not an edit.
    bool writingRow = false;
    bool reloadPending = false;
};
