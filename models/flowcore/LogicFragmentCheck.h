#pragma once

#include <QString>

class MetaLibrary;
struct MetaObject;
class XmlElement;

// Decides, before anything is built from it, whether a logic clipboard
// fragment holds only what a paste may create: a `_LogicDocument` root
// with a node container of node kinds and a connection container of
// connections. Anything else (documents, project links, containers of
// other models) could open or write files while it loads, so a fragment
// that holds it is refused as a whole.
class LogicFragmentCheck
{
public:
    explicit LogicFragmentCheck(const MetaLibrary* library);

    bool accepts(const XmlElement& root) const;

private:
    // The description whose factory would build the element's object;
    // null when the element would become a plain base object.
    const MetaObject* builder(const XmlElement& element) const;
    bool acceptsNode(const XmlElement& element, int depth) const;
    bool acceptsConnection(const XmlElement& element) const;

    const MetaLibrary* library;
};
