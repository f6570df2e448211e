/*
 * Decides which library entries suit the document in the current tab. libraryFilterFor reduces the
 * document to a kind once and returns a self-contained predicate; each call of it checks the
 * hidden names and then runs that kind's ordered chain of type tests.
 */
#include "LibraryFilters.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <LogicDocument.h>
#include <MetaActorObject.h>
#include <MetaApplicationObject.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>
#include <MetaMethod.h>
#include <MetaRenderFunction.h>
#include <MetaUpdateFunction.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>

namespace {

enum class Kind {
    Application,
    Widget,
    Actor,
    Logic,
    Other
};

// The general LogicDocument is tested after the specific documents. A null pointer fails each cast
// and ends as Other, which lists nothing.
Kind kindOf(const QSharedPointer<BaseObject>& shown)
{
    if (shown.dynamicCast<ApplicationDocument>())
        return Kind::Application;
    if (shown.dynamicCast<WidgetDocument>())
        return Kind::Widget;
    if (shown.dynamicCast<ActorDocument>())
        return Kind::Actor;
    if (shown.dynamicCast<LogicDocument>())
        return Kind::Logic;
    return Kind::Other;
}

template <class T>
bool is(const MetaObject* meta)
{
    return dynamic_cast<const T*>(meta) != nullptr;
}

// The first test that matches decides; the order matters, since a kind
// matches its subclasses too (a widget type is an actor type is a logic type).
bool accepts(Kind kind, const MetaObject* meta, const QString& baseName)
{
    if (!meta)
        return false;
    // The static_cast is valid only after is<MetaMethod> has succeeded, so call this nowhere else.
    // With base name "Door", a method whose context is "Door" passes and one of "Lamp" does not.
    auto ownMethod = [&] { return static_cast<const MetaMethod*>(meta)->context == baseName; };
    switch (kind) {
    case Kind::Application:
        if (is<MetaApplicationObject>(meta))
            return false;
        if (is<MetaWidgetObject>(meta))
            return true;
        // Actor types have no test of their own here and are accepted as logic types.
        if (is<MetaLogicObject>(meta))
            return true;
        if (is<MetaMethod>(meta))
            return ownMethod();
        if (is<MetaRenderFunction>(meta))
            return false;
        if (is<MetaFunction>(meta))
            return true;
        return false;
    case Kind::Widget:
        if (is<MetaApplicationObject>(meta))
            return false;
        if (is<MetaWidgetObject>(meta))
            return true;
        if (is<MetaLogicObject>(meta))
            return true;
        if (is<MetaMethod>(meta))
            return ownMethod();
        // Unlike the other document kinds, this one does not refuse MetaRenderFunction first, so a
        // render function that is a MetaFunction is listed.
        if (is<MetaFunction>(meta))
            return true;
        return false;
    case Kind::Actor:
        if (is<MetaApplicationObject>(meta))
            return false;
        // Has to precede the actor test, which a widget type would also pass.
        if (is<MetaWidgetObject>(meta))
            return false;
        if (is<MetaActorObject>(meta))
            return true;
        if (is<MetaLogicObject>(meta))
            return true;
        if (is<MetaMethod>(meta))
            return ownMethod();
        if (is<MetaRenderFunction>(meta))
            return false;
        if (is<MetaFunction>(meta))
            return true;
        return false;
    case Kind::Logic:
        if (is<MetaApplicationObject>(meta))
            return false;
        // Refuses widget types as well, since they are actor types.
        if (is<MetaActorObject>(meta))
            return false;
        if (is<MetaLogicObject>(meta))
            return true;
        if (is<MetaMethod>(meta))
            return ownMethod();
        if (is<MetaRenderFunction>(meta))
            return false;
        // Only logic documents refuse update functions.
        if (is<MetaUpdateFunction>(meta))
            return false;
        if (is<MetaFunction>(meta))
            return true;
        return false;
    case Kind::Other:
        return false;
    }
    return false;
}

} // namespace

std::function<bool(const QString&, const MetaObject*)> libraryFilterFor(
    const QSharedPointer<BaseObject>& shown, const QString& baseName, const QSet<QString>& hidden)
{
    const Kind kind = kindOf(shown);
    // With no base name, the methods listed are those whose context is "void".
    const QString base = baseName.isEmpty() ? QStringLiteral("void") : baseName;
    // Everything is captured by value, so the predicate can outlive the arguments, but a changed
    // base name or hidden set needs a new filter.
    return [kind, base, hidden](const QString& name, const MetaObject* meta) {
        if (hidden.contains(name))
            return false;
        return accepts(kind, meta, base);
    };
}
