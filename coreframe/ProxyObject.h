#pragma once

#include "BaseObject.h"
#include "coreframe_export.h"

// A base object that stands in a tree for one other object, which it holds as
// its only child, and runs that object under a build target of its own (the
// sub-target). What it stands for, and how it opens and closes, is left to
// subclasses.
class COREFRAME_EXPORT ProxyObject : public BaseObject
{
    friend class BaseObject;

public:
    ProxyObject(MetaLibrary const* library, QString const& typeName, QString const& superTypeName);
    // A copy takes the base part and the sub-target; the held object stays
    // with the original, since an object has one parent.
    ProxyObject(ProxyObject const& other);
    ProxyObject& operator=(ProxyObject const& other);
    ~ProxyObject() override;

    void internalise(XmlElement& element) override;
    void internalise(QString const& name, XmlElement& element) override;
    void externalise(QXmlStreamWriter& writer) override;
    void externalise(QString const& name, QXmlStreamWriter& writer) override;
    void replaceAndInvalidate(QSharedPointer<BaseObject> other) override;
    bool save() override;
    bool recurse(std::function<bool(QSharedPointer<BaseObject>)> fn, bool includeSelf) override;

    virtual void setObject(QSharedPointer<BaseObject> object);
    virtual QString getObjectTypeName() = 0;
    virtual void open() = 0;
    virtual void close() = 0;

    QSharedPointer<BaseObject> getObject();

protected:
    void targetChanged(QString const& target) override;
    QList<QSharedPointer<BaseObject>> getSortedChildren() override;
    void postInternaliseProperties() override;
    void connectSignals() override;
    void lockChanged() override;

    QString const& getSubTarget() const;
    void subTargetChanged(QString const& target);

    QSharedPointer<BaseObject> m_Object;
    QString m_SubTarget;
};
