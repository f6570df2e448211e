#include "MetaLibrary.h"

#include "BaseObject.h"
#include "MetaEnum.h"
#include "MetaObject.h"

#include <QGuiApplication>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

quint64 nextStamp()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

MetaLibrary::MetaLibrary(QObject* parent)
    : QObject(parent)
    , m_Stamp(nextStamp())
{
    qRegisterMetaType<ErrorType>("ErrorType");
    qRegisterMetaType<QSharedPointer<MetaObject const>>("QSharedPointer<MetaObject const>");
}

MetaLibrary::~MetaLibrary() = default;

void MetaLibrary::addLockedLook(MetaObject& meta)
{
    // Pixmaps need a GUI application; a catalogue used without one keeps its
    // icons as they are.
    if (meta.icon.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QPixmap pixmap = meta.icon.pixmap(16, 16, QIcon::Disabled, QIcon::Off);
    if (pixmap.isNull())
        return;
    {
        QPainter painter(&pixmap);
        painter.drawImage(QPoint(4, 4), QImage(QStringLiteral(":/icons/lock-small.png")));
    }
    meta.icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
}

void MetaLibrary::touch()
{
    m_Stamp = nextStamp();
}

void MetaLibrary::removeEntries(QString const& name, QSharedPointer<MetaObject> const& meta)
{
    touch();
    auto it = objects.find(name);
    while (it != objects.end() && it.key() == name) {
        if (it.value() == meta)
            it = objects.erase(it);
        else
            ++it;
    }
}

void MetaLibrary::add(QString const& source, QString const& name, QSharedPointer<MetaObject> meta)
{
    if (!meta)
        return;
    addLockedLook(*meta);
    meta->cacheEditRoles();
    objects.insert(name, meta);
    touch();
    sources[source].insert(name, meta);
    validate(name);
    emit metaObjectChanged(name, get(name));
}

int MetaLibrary::insertCounted(QString const& name, QSharedPointer<MetaObject> const& meta)
{
    // Counted while the name's bucket is at hand: walking on from the new
    // node instead would reach into the next bucket's.
    objects.insert(name, meta);
    return objects.count(name);
}

int MetaLibrary::replaceEntry(
    QString const& name, QSharedPointer<MetaObject> const& previous, QSharedPointer<MetaObject> const& meta)
{
    // The newest registration of a name comes first. When the previous one
    // of this source is first, the new one takes its node; otherwise it is
    // removed and the new one put in front, as an insertion does.
    auto it = objects.find(name);
    if (it == objects.end() || it.value() != previous) {
        removeEntries(name, previous);
        return insertCounted(name, meta);
    }
    it.value() = meta;
    int count = 1;
    for (++it; it != objects.end() && it.key() == name;) {
        if (it.value() == previous) {
            it = objects.erase(it);
        } else {
            ++it;
            ++count;
        }
    }
    return count;
}

void MetaLibrary::set(QString const& source, QHash<QString, QSharedPointer<MetaObject>> const& newObjects)
{
    Arrivals arrivals;
    arrivals.reserve(static_cast<size_t>(newObjects.size()));
    for (auto it = newObjects.cbegin(); it != newObjects.cend(); ++it)
        arrivals.push_back({&it.key(), &it.value()});
    replaceSource(source, newObjects, arrivals);
}

void MetaLibrary::setInOrder(QString const& source, ObjectList const& list)
{
    QHash<QString, QSharedPointer<MetaObject>> newObjects;
    newObjects.reserve(list.size());
    for (auto const& entry : list)
        newObjects.insert(entry.first, entry.second);
    Arrivals arrivals;
    arrivals.reserve(static_cast<size_t>(newObjects.size()));
    if (newObjects.size() == list.size()) {
        for (auto const& entry : list)
            arrivals.push_back({&entry.first, &entry.second});
    } else {
        // Only the last object listed under a name is registered.
        QSet<QString> later;
        for (auto entry = list.crbegin(); entry != list.crend(); ++entry) {
            if (!later.contains(entry->first)) {
                later.insert(entry->first);
                arrivals.push_back({&entry->first, &entry->second});
            }
        }
        std::reverse(arrivals.begin(), arrivals.end());
    }
    replaceSource(source, newObjects, arrivals);
}

void MetaLibrary::replaceSource(
    QString const& source, QHash<QString, QSharedPointer<MetaObject>> const& newObjects, Arrivals const& arrivals)
{
    emit clearLog(source);
    touch();
    // The previous group stays listed under its source until the new one
    // replaces it; it is only read here, so it is never copied.
    QHash<QString, QSharedPointer<MetaObject>> const old = sources.value(source);
    int const needed = objects.size() + newObjects.size();
    if (objects.capacity() < needed)
        objects.reserve(needed);

    // How many registrations each new name has, by its place in arrivals.
    std::vector<int> counts(arrivals.size(), -1);
    int kept = 0;
    for (size_t index = 0; index < arrivals.size(); ++index) {
        QString const& name = *arrivals[index].name;
        QSharedPointer<MetaObject> const& meta = *arrivals[index].meta;
        auto const previous = old.isEmpty() ? old.cend() : old.constFind(name);
        if (meta)
            meta->cacheEditRoles();
        if (previous != old.cend()) {
            ++kept;
            if (meta)
                counts[index] = replaceEntry(name, previous.value(), meta);
            else
                removeEntries(name, previous.value());
        } else if (meta) {
            counts[index] = insertCounted(name, meta);
        }
    }
    touch();
    // The counts hold while nothing but this replacement changes the
    // catalogue; a listener that changes it meanwhile makes the names be
    // counted again.
    quint64 stamp = m_Stamp;
    bool countsHold = true;
    // Names the new group no longer has (none, when every previous name is
    // read again).
    if (kept != old.size()) {
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (newObjects.contains(it.key()))
                continue;
            countsHold = countsHold && m_Stamp == stamp;
            removeEntries(it.key(), it.value());
            stamp = m_Stamp;
            validate(it.key());
            announce(it.key());
        }
    }
    for (size_t index = 0; index < arrivals.size(); ++index) {
        countsHold = countsHold && m_Stamp == stamp;
        QString const& name = *arrivals[index].name;
        validate(name, countsHold ? counts[index] : -1);
        announce(name);
    }
    sources[source] = newObjects;
}

void MetaLibrary::remove(QString const& source, QString const& name)
{
    QHash<QString, QSharedPointer<MetaObject>>& table = sources[source];
    QSharedPointer<MetaObject> meta = table.value(name);
    if (meta)
        removeEntries(name, meta);
    table.remove(name);
    validate(name);
    emit metaObjectChanged(name, get(name));
}

void MetaLibrary::remove(QString const& source)
{
    emit clearLog(source);
    QHash<QString, QSharedPointer<MetaObject>> const table = sources.value(source);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        removeEntries(it.key(), it.value());
        validate(it.key());
        emit metaObjectChanged(it.key(), get(it.key()));
    }
    sources.remove(source);
}

QSharedPointer<MetaObject const> MetaLibrary::get(QString const& name) const
{
    return objects.value(name);
}

QStringList MetaLibrary::getEnum(QString const& name) const
{
    auto meta = get(name).dynamicCast<MetaEnum const>();
    return meta ? meta->values : QStringList();
}

QHash<QString, QSharedPointer<MetaObject>> const& MetaLibrary::list(QString const& source)
{
    return sources[source];
}

void MetaLibrary::listNames(
    QStringList& names, std::function<bool(QString const&, QSharedPointer<MetaObject const>)> filter) const
{
    for (auto const& table : sources) {
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // An empty filter accepts every name.
            if (!filter || filter(it.key(), it.value()))
                names.append(it.key());
        }
    }
}

QSharedPointer<MetaObject> MetaLibrary::clone(QString const& name)
{
    QSharedPointer<MetaObject const> meta = get(name);
    if (!meta)
        return QSharedPointer<MetaObject>::create();
    // Only the MetaObject part is copied, whatever kind the original is.
    return QSharedPointer<MetaObject>::create(static_cast<MetaObject const&>(*meta));
}

QSharedPointer<BaseObject> MetaLibrary::createObject(QString const& type) const
{
    QSharedPointer<MetaObject const> meta = get(type);
    if (!meta || !meta->factory)
        return {};
    QSharedPointer<BaseObject> object = meta->factory(this, type, meta->superTypeName);
    if (object)
        object->disconnectSignals();
    return object;
}

QSharedPointer<BaseObject> MetaLibrary::createObjectEx(QString const& type, QString const& superType) const
{
    QSharedPointer<BaseObject> object;
    if (QSharedPointer<MetaObject const> meta = get(type); meta && meta->factory)
        object = meta->factory(this, type, meta->superTypeName);
    else if (QSharedPointer<MetaObject const> super = get(superType); super && super->factory)
        object = super->factory(this, type, superType);
    if (!object)
        object = MetaObject::defaultFactory(this, type, superType);
    object->disconnectSignals();
    return object;
}

uint MetaLibrary::makeClassId(QString const& name)
{
    uint h = 0;
    for (QChar c : name)
        h = 31u * h + c.unicode();
    return h;
}

void MetaLibrary::announce(QString const& name)
{
    // What the name resolves to is looked up only for someone listening.
    static QMetaMethod const changed = QMetaMethod::fromSignal(&MetaLibrary::metaObjectChanged);
    if (isSignalConnected(changed))
        emit metaObjectChanged(name, get(name));
}

void MetaLibrary::validate(QString const& name, int knownCount)
{
    int const count = knownCount >= 0 ? knownCount : objects.count(name);
    // The log's key is made only when there is something to say or someone
    // to hear that the name's messages are cleared.
    static QMetaMethod const cleared = QMetaMethod::fromSignal(&MetaLibrary::clearLog);
    if (count < 2 && !isSignalConnected(cleared))
        return;
    QString const key = QStringLiteral("MetaObject::") + name;
    emit clearLog(key);
    if (count >= 2) {
        emit log(key, ErrorTypeError,
            QStringLiteral("Duplicate meta object '") + name + QStringLiteral("' (defined ") + QString::number(count)
                + QStringLiteral(" times)"));
    }
}
