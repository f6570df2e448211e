#pragma once

#include "codesmith_export.h"

#include <QString>

class MetaLibrary;

// Small operations on C type texts shared by the generator's emitters. The
// array operations look at the last '[' of the type; no blanks are trimmed.

// The declarator of a member: int[4] with name x gives x[4]; a type without
// '[' gives the name.
CODESMITH_EXPORT QString arrayDeclarator(QString const& type, QString const& name);
// int[4] gives "int *"; a type without '[' is returned unchanged.
CODESMITH_EXPORT QString arrayPointerType(QString const& type);
// int[4] gives "int"; a type without '[' is returned unchanged.
CODESMITH_EXPORT QString arrayElementType(QString const& type);
// The storage type of a simulation wrapper field: the value type of the
// enumeration of that name, else the name itself (empty stays empty).
CODESMITH_EXPORT QString simulationFieldType(MetaLibrary const* library, QString const& name);
