#pragma once

#include "flowcore_export.h"

class MetaLibrary;

// The built-in node types every logic graph can use: the interface nodes
// through which a document talks to the outside and the flow nodes that
// make up logic without C code.
class FLOWCORE_EXPORT LogicNodeCatalogue
{
public:
    // Registers every built-in that the catalogue does not know yet, in
    // the designer's order; a type that a header registered first is kept.
    static void registerBuiltins(MetaLibrary* library);
};
