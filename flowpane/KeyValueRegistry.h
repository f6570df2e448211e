#pragma once

#include <QHash>
#include <QVariant>

#include <functional>
#include <utility>

namespace utilities {
namespace eventHandle {

// Maps a key to a handler that turns a value into a result; graphics items
// keep their item-change reactions in one, keyed by the change.
template <class Key>
class KeyValueRegistry
{
public:
    using Handler = std::function<QVariant(const Key& key, const QVariant& value)>;

    KeyValueRegistry() = default;
    KeyValueRegistry(const KeyValueRegistry&) = delete;
    KeyValueRegistry& operator=(const KeyValueRegistry&) = delete;

    // Runs the key's handler and returns its result; an invalid QVariant when
    // the key has no handler.
    virtual QVariant handleID(const Key& key, const QVariant& value)
    {
        auto found = m_Handlers.constFind(key);
        if (found == m_Handlers.constEnd() || !found.value())
            return QVariant();
        const Handler handler = found.value();
        return handler(key, value);
    }

    virtual ~KeyValueRegistry() = default;

    // Registers the key's handler, replacing an earlier one; true when the
    // key had none before.
    bool registerID(const Key& key, Handler&& handler)
    {
        const bool fresh = !m_Handlers.contains(key);
        m_Handlers.insert(key, std::move(handler));
        return fresh;
    }

    bool isRegistered(const Key& key) const { return m_Handlers.contains(key); }

private:
    QHash<Key, Handler> m_Handlers;
};

} // namespace eventHandle
} // namespace utilities
