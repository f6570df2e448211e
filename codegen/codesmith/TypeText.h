#pragma once

#include "codesmith_export.h"

#include <MetaProperty.h>

#include <QString>

class MetaLibrary;
struct MetaObject;

// Small operations on C type texts shared by the generator's emitters. The
// array operations look at the last '[' of the type; no blanks are trimmed.

// The declarator of a member: int[4] with name x gives x[4]; a type without
// '[' gives the name.
CODESMITH_EXPORT QString arrayDeclarator(QString const& type, QString const& name);
// int[4] gives "int *"; a type without '[' is returned unchanged.
CODESMITH_EXPORT QString arrayPointerType(QString const& type);
// int[4] gives "int"; a type without '[' is returned unchanged.
CODESMITH_EXPORT QString arrayElementType(QString const& type);
// The property of a node whose value gives the C type of another property
// of that node: for a value property (role RoleValue) of a type that has a
// value type property (role RoleType), that property, whose text
// standardized is the type; null for every other property, which keeps its
// declared type. (The part of BaseObject::transformDynamicMetaProperty that
// moves a property's type.)
CODESMITH_EXPORT QString const* valueTypeSource(MetaObject const& meta, MetaProperty const& property);
// Whether a type text can stand in the generated C as a type: empty (the
// default type), or words of ASCII letters, digits and '_' (none beginning
// with a digit) separated by blanks, then any number of '*', then at most
// one array dimension of decimal digits in brackets; blanks may stand
// between the parts. Anything else ("int;", "int)", "a + b") would give C
// that does not compile, or worse.
CODESMITH_EXPORT bool isTypeText(QString const& text);
// The storage type of a simulation wrapper field: the value type of the
// enumeration of that name, else the name itself (empty stays empty).
CODESMITH_EXPORT QString simulationFieldType(MetaLibrary const* library, QString const& name);
