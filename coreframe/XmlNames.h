#pragma once

#include "coreframe_export.h"

#include <QString>

// Which names may stand as element and attribute names in the files the
// object model writes. The stream reader takes attribute names that XML
// forbids, and the DOM reader refuses some names the stream reader takes:
// a name is valid only when every reader of this system reads it as an
// element name and as an attribute name. Names outside that set are refused
// when a document is read and never written, so that a saved document always
// opens again.
class COREFRAME_EXPORT XmlNames
{
public:
    // ASCII names (letters, digits, '_', '-', '.', no leading digit, '-' or
    // '.', no ':') are decided at once; names with other characters are
    // tried on the readers, once per name.
    static bool isValid(QString const& name);
};
