#pragma once

#include <MetaLibrary.h>

#include <memory>

// The catalogue the object-loader target loads documents with: the logic,
// actor, widget and application documents registered as the designer does
// it, a few framework widget types and an actor type the model fixtures use,
// and one plain object type (`_Node`) with a property of every kind of value,
// inside a container type (`_Container`).
//
// Project files are left out on purpose: a project opens the files it names,
// and a fuzzed name must not send the fuzzer reading the machine's files.
class FuzzCatalogue
{
public:
    FuzzCatalogue();
    MetaLibrary* library() { return m_Library.get(); }

private:
    std::unique_ptr<MetaLibrary> m_Library;
};
