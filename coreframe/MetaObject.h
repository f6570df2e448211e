#pragma once

#include "ListMap.h"
#include "MetaProperty.h"
#include "coreframe_export.h"

#include <QIcon>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <functional>

class BaseObject;
class MetaLibrary;

// The description of one object type: how an instance is made, its super
// type, its display name and help, its icon and its ordered properties.
struct COREFRAME_EXPORT MetaObject
{
    using Factory = std::function<QSharedPointer<BaseObject>(MetaLibrary const*, QString const&, QString const&)>;

    // Makes a plain BaseObject of the given names.
    Factory factory;
    QString superTypeName;
    // Also the initial `_name` of new objects.
    QString displayName;
    QString description;
    // The library-browser category (the name of a MetaObjectGroup).
    QString group;
    QIcon icon;
    // Property descriptions in declaration order. Unknown names read as a
    // default MetaProperty.
    ListMap<QString, MetaProperty> properties;
    // Role to the name of the last property carrying it; filled by
    // cacheEditRoles.
    QMap<int, QString> editRoleCache;

    MetaObject();
    MetaObject(MetaObject const& other) = default;
    MetaObject(MetaObject&& other) = default;
    MetaObject& operator=(MetaObject const& other) = default;
    MetaObject& operator=(MetaObject&& other) = default;
    virtual ~MetaObject();

    void builtinPropertyX();
    void builtinPropertyY();
    void builtinPropertyColor();
    void builtinPropertyBackground();

    void cacheEditRoles();
    QString const* findEditRole(MetaProperty::PropertyRole role) const;
    QString const* findEditRole(int role) const { return findEditRole(static_cast<MetaProperty::PropertyRole>(role)); }

    // The factory every MetaObject starts with.
    static QSharedPointer<BaseObject> defaultFactory(
        MetaLibrary const* library, QString const& typeName, QString const& superTypeName);
};

Q_DECLARE_METATYPE(QSharedPointer<MetaObject const>)
