#pragma once

#include "Declarations.h"

#include <QSharedPointer>
#include <QString>

#include <vector>

class BaseObject;
class ChildAllocationEmitter;
class ContainerObject;
class GenerationState;
class GeneratorHelpers;
class MetaFunction;
struct NodeSummary;
struct ResolvedConnection;

// Writes everything between the includes and the first function body: the
// helper declarations at the top of the source, the slot sets, the class id
// and type annotation, the struct of the header and the initializer of the
// source (member by member, side by side), and the prototypes of helper and
// library functions.
class DeclarationEmitter
{
public:
    DeclarationEmitter(GenerationState& state, GeneratorHelpers& helpers, ChildAllocationEmitter& children);

    // `summary` is what the passes over the nodes found; `wires` are the
    // document's wires in order, which the records refer to. Returns what the
    // bodies must follow.
    Declarations write(NodeSummary const& summary, std::vector<ResolvedConnection const*> const& wires);

private:
    void writeNoopAndExterns();
    void writeInputDefaults();
    void writeInstanceGetters();
    void planSlots(NodeSummary const& summary);
    void writeSlotTable();
    void writeChildPrototypes();
    void writeContainerPrototype();
    void writeClassId();
    void writeTypeAnnotation();
    void writeStructHead();
    void writeInitializerHead();
    void writeMember(QSharedPointer<BaseObject> const& node);
    void writeEnds();
    void writeHelperPrototypes();
    void checkDuplicateDataInputs(std::vector<ResolvedConnection const*> const& wires);
    // The prototype of a library function, without the semicolon, as its
    // header declares it: return type, name and the parameters' types.
    QString functionPrototype(QString const& name, MetaFunction const& function) const;

    // The widget document's widget container, or null.
    QSharedPointer<ContainerObject> widgetContainer() const;
    // Writes the declaration of a member of the given type into the header:
    // an array type puts its dimension after the name.
    void writeDeclaration(QString const& type, QString const& name);
    // The C type of a type text as the user wrote it: standardized and
    // reduced to its storage type, keeping a trailing array dimension.
    QString storedType(QString const& text) const;
    // The type text of a variable node as declared: its literal's type, or
    // for an array `_type` the element type followed by the dimension.
    QString variableType(QSharedPointer<BaseObject> const& node, QString const& literalType) const;

    GenerationState& s;
    GeneratorHelpers& m_Helpers;
    ChildAllocationEmitter& m_Children;
    // Names only the declarations use: the no-op slot and the widget slot
    // table.
    QString m_NoopName;
    QString m_SlotTableName;
    // Filled as the declarations are written, handed on at the end.
    Declarations m_Declared;
};
