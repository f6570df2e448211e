#pragma once

#include "ErrorType.h"
#include "MetaObject.h"
#include "coreframe_export.h"

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class BaseObject;

// The one catalogue of meta objects. Registrations are grouped by the source
// they came from (a header path, or the type name of a built-in type); a name
// resolves to its newest registration, and every change of what a name
// resolves to is announced through metaObjectChanged.
class COREFRAME_EXPORT MetaLibrary : public QObject
{
    Q_OBJECT

public:
    explicit MetaLibrary(QObject* parent = nullptr);
    ~MetaLibrary() override;

    void add(QString const& source, QString const& name, QSharedPointer<MetaObject> meta);
    // Objects listed in the order they were made, each with its name.
    using ObjectList = QVector<QPair<QString, QSharedPointer<MetaObject>>>;

    void set(QString const& source, QHash<QString, QSharedPointer<MetaObject>> const& objects);
    // The same as set, for the objects of a source listed in the order they
    // were made, a later one of a name replacing an earlier one, as the
    // header parser lists a header's thousands of objects: the catalogue
    // takes them over in that order, which is about the order they lie in
    // memory, instead of all over it.
    void setInOrder(QString const& source, ObjectList const& objects);
    void remove(QString const& source, QString const& name);
    void remove(QString const& source);

    QSharedPointer<MetaObject const> get(QString const& name) const;
    QStringList getEnum(QString const& name) const;
    QHash<QString, QSharedPointer<MetaObject>> const& list(QString const& source);
    void listNames(
        QStringList& names, std::function<bool(QString const&, QSharedPointer<MetaObject const>)> filter) const;
    QSharedPointer<MetaObject> clone(QString const& name);

    QSharedPointer<BaseObject> createObject(QString const& type) const;
    QSharedPointer<BaseObject> createObjectEx(QString const& type, QString const& superType) const;

    static uint makeClassId(QString const& name);

    // Renewed by every change of what a name resolves to, and unique across
    // the catalogues of the process: what was learnt of the catalogue under
    // one stamp holds while the stamp is the same.
    quint64 stamp() const { return m_Stamp; }

signals:
    void metaObjectChanged(QString const& name, QSharedPointer<MetaObject const> current);
    void log(QString const& source, ErrorType type, QString const& message);
    void clearLog(QString const& source);

private:
    friend class BaseObject;

    // Marks a change of what names resolve to, so that objects look their
    // type up again.
    void touch();

    // Logs a name registered more than once; knownCount, when not negative,
    // is how many registrations the name has.
    void validate(QString const& name, int knownCount = -1);
    void removeEntries(QString const& name, QSharedPointer<MetaObject> const& meta);
    // Registers one more object under a name; returns how many
    // registrations the name has afterwards.
    int insertCounted(QString const& name, QSharedPointer<MetaObject> const& meta);
    // Returns how many registrations the name has afterwards.
    int replaceEntry(
        QString const& name, QSharedPointer<MetaObject> const& previous, QSharedPointer<MetaObject> const& meta);
    // A new object of a source, as replaceSource takes them over.
    struct Arrival
    {
        QString const* name;
        QSharedPointer<MetaObject> const* meta;
    };
    using Arrivals = std::vector<Arrival>;
    // Replaces the group of a source by newObjects, which arrivals list in
    // the order they are taken over.
    void replaceSource(
        QString const& source, QHash<QString, QSharedPointer<MetaObject>> const& newObjects, Arrivals const& arrivals);
    // Emits metaObjectChanged with what the name now resolves to.
    void announce(QString const& name);
    static void addLockedLook(MetaObject& meta);

    QMultiHash<QString, QSharedPointer<MetaObject>> objects;
    QHash<QString, QHash<QString, QSharedPointer<MetaObject>>> sources;
    // Unique across every catalogue of the process and renewed by every
    // change, so a remembered resolution is valid while the stamp is equal.
    quint64 m_Stamp;
};
