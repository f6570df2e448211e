/*
 * Decides from the XML elements alone, before any object is built, whether a text has the shape of
 * a logic fragment. The root must be a logic document with at most one container for nodes and one
 * for wires. Nodes are checked recursively and wires by their type, both through the type that the
 * reader would use to create them. The first element that does not fit ends the check with false.
 */
#include "LogicFragmentCheck.h"

#include "MetaFunction.h"
#include "MetaLogicObject.h"

#include <MetaLibrary.h>

#include <XmlElement.h>

namespace {

const QString kDocument = QStringLiteral("_LogicDocument");
const QString kNodeContainer = QStringLiteral("_NodeContainer");
const QString kConnectionContainer = QStringLiteral("_ConnectionContainer");
const QString kConnection = QStringLiteral("_Connection");
// Far deeper than any graph a user draws; bounds the walks over the text.
constexpr int kMaxNesting = 64;

// Elements that carry property values, not objects.
bool holdsProperties(const XmlElement& element)
{
    const QString name = element.tagName();
    return name == QLatin1String("__Properties") || name == QLatin1String("__Target");
}

} // namespace

LogicFragmentCheck::LogicFragmentCheck(const MetaLibrary* library)
    : library(library)
{ }

bool LogicFragmentCheck::accepts(const XmlElement& root) const
{
    if (root.tagName() != kDocument)
        return false;
    int nodeContainers = 0;
    int connectionContainers = 0;
    for (const XmlElement* child = root.firstChildElement(); child; child = child->nextSiblingElement()) {
        if (holdsProperties(*child))
            continue;
        const bool nodes = child->tagName() == kNodeContainer;
        const bool connections = child->tagName() == kConnectionContainer;
        if (!nodes && !connections)
            return false;
        if ((nodes && ++nodeContainers > 1) || (connections && ++connectionContainers > 1))
            return false;
        for (const XmlElement* item = child->firstChildElement(); item; item = item->nextSiblingElement()) {
            if (holdsProperties(*item))
                continue;
            if (nodes ? !acceptsNode(*item, 0) : !acceptsConnection(*item))
                return false;
        }
    }
    return true;
}

const MetaObject* LogicFragmentCheck::builder(const XmlElement& element) const
{
    // The reader creates an object through its own type, else through the
    // super type named in `_super`, else as a plain base object.
    if (auto type = library->get(element.tagName()))
        return type.data();
    const QString superType = element.attribute(QStringLiteral("_super"));
    if (auto type = library->get(superType))
        return type.data();
    return nullptr;
}

bool LogicFragmentCheck::acceptsNode(const XmlElement& element, int depth) const
{
    // Items directly in the container have depth 0, so depth 64 still passes and 65 is refused.
    if (depth > kMaxNesting)
        return false;
    const MetaObject* type = builder(element);
    // An element without a known type passes, since the reader makes a plain base object of it. A
    // known type must be a logic object or a function, so a container or document type nested
    // among the nodes is refused.
    if (type && !dynamic_cast<const MetaLogicObject*>(type) && !dynamic_cast<const MetaFunction*>(type))
        return false;
    for (const XmlElement* child = element.firstChildElement(); child; child = child->nextSiblingElement()) {
        if (!holdsProperties(*child) && !acceptsNode(*child, depth + 1))
            return false;
    }
    return true;
}

bool LogicFragmentCheck::acceptsConnection(const XmlElement& element) const
{
    const MetaObject* type = builder(element);
    // Compares the type objects, not the tag: an unknown tag whose `_super` is `_Connection`
    // passes, while a type registered under its own name does not.
    return type && type == library->get(kConnection).data();
}
