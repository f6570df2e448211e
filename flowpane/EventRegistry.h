#pragma once

#include <QEvent>
#include <QHash>

#include <functional>
#include <utility>

namespace utilities {
namespace eventHandle {

// Maps an event signature to one handler. What makes the signature of an
// event is the subclass's choice (signatureOf); a handler runs only for an
// event of exactly that signature.
template <class Event>
class EventRegistry
{
public:
    using Handler = std::function<void(const Event&)>;
    using Signature = quint64;

    EventRegistry() = default;
    virtual ~EventRegistry() = default;
    EventRegistry(const EventRegistry&) = delete;
    EventRegistry& operator=(const EventRegistry&) = delete;

    // Registers `handler` for events like `event`. A second registration of
    // the same signature replaces the first when `replace` is true and is
    // refused (false) otherwise.
    bool registerEvent(const Event& event, Handler&& handler, bool replace)
    {
        const Signature signature = signatureOf(event);
        if (!replace && m_Handlers.contains(signature))
            return false;
        m_Handlers.insert(signature, std::move(handler));
        return true;
    }

    // Runs the handler of the event's signature. The event is accepted when
    // a handler ran and left unaccepted otherwise, so the caller can pass it
    // on.
    bool handleEvent(Event& event)
    {
        if (!wants(event)) {
            event.ignore();
            return false;
        }
        auto found = m_Handlers.constFind(signatureOf(event));
        if (found == m_Handlers.constEnd() || !found.value()) {
            event.ignore();
            return false;
        }
        // A copy: the handler may register or replace handlers.
        const Handler handler = found.value();
        event.accept();
        handler(event);
        return true;
    }

    bool isRegistered(const Event& event) const { return m_Handlers.contains(signatureOf(event)); }
    int count() const { return m_Handlers.size(); }

protected:
    virtual Signature signatureOf(const Event& event) const = 0;
    // Events the registry does not consider at all.
    virtual bool wants(const Event&) const { return true; }

private:
    QHash<Signature, Handler> m_Handlers;
};

} // namespace eventHandle
} // namespace utilities
