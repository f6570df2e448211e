#pragma once

#include "flowcore_export.h"

class MetaLibrary;

// The built-in node types every logic graph can use: the interface nodes
// through which a document talks to the outside and the flow nodes that
// make up logic without C code.
class FLOWCORE_EXPORT LogicNodeCatalogue
{
public:
    // The most elements the list of a flow node may have: a sequence's
    // count, a switch's cases and results, a watcher's variables. Each is a
    // pin in the editor and code in the generated C, so a count of millions
    // would keep both busy for minutes.
    static constexpr int MaxListSize = 1024;

    // Registers every built-in that the catalogue does not know yet, in
    // the designer's order; a type that a header registered first is kept.
    static void registerBuiltins(MetaLibrary* library);
};
