#pragma once

#include "ContainerObject.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "ProxyObject.h"

#include <QUndoStack>

#include <memory>
#include <ostream>

// Readable test failures for Qt values.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(QVariant const& value, std::ostream* out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}

// A proxy that stands for a node; opening and closing do nothing.
class TestProxy : public ProxyObject
{
public:
    using ProxyObject::ProxyObject;
    QString getObjectTypeName() override { return QStringLiteral("_Node"); }
    void open() override { }
    void close() override { }
    using ProxyObject::getSubTarget;
    using ProxyObject::subTargetChanged;
};

// A container that owns an undo stack, as the file proxies of documents do.
class UndoContainer : public ContainerObject
{
public:
    using ContainerObject::ContainerObject;
    bool ownsUndoStack() override { return true; }
    QUndoStack* getUndoStack() override { return &stack; }
    QUndoStack stack;
};

// A container whose build target a test can set, as a project root does.
class TargetRoot : public ContainerObject
{
public:
    using ContainerObject::ContainerObject;
    void pushTarget(QString const& target) { targetChanged(target); }
    using ContainerObject::getTarget;
};

// A catalogue with the basic C types declared in code and a few object types
// that use every kind of value:
//   _Node       plain object with every value type, node built-ins, arrays
//   _Container  container of nodes
//   _Proxy      a TestProxy
//   _Undo       container owning an undo stack
//   _Root       a TargetRoot
class TestCatalogue
{
public:
    TestCatalogue();

    MetaLibrary* library() { return m_Library.get(); }
    QSharedPointer<BaseObject> create(QString const& type) { return m_Library->createObject(type); }
    QSharedPointer<ContainerObject> container(QString const& name = QString());
    QSharedPointer<BaseObject> node(QString const& name = QString());
    QSharedPointer<TestProxy> proxy();
    QSharedPointer<TargetRoot> root();

    static QSharedPointer<MetaObject> cType(int native, int edit, int fixedBits = 0);

private:
    std::unique_ptr<MetaLibrary> m_Library;
};
