/*
 * Answers the dependency walk's questions about node types and type names, asking the catalogue
 * once per name and keeping the reply. A walk starts with beginWalk, which drops stale answers,
 * and then asks for a node kind and for its use with a value type. A use holds steps that point at
 * shared Name entries, so a walk can replay them without looking names up again. These pointers
 * tie the caches together: entries may be added at any time, but are removed only when the
 * catalogue's stamp changes.
 */
#include "TypeDependencyFacts.h"

#include "TypeText.h"

#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaType.h>
#include <MetaVariable.h>

void TypeDependencyFacts::checkCatalogue()
{
    if (m_Stamp == m_Catalogue->stamp())
        return;
    // These go together because they point into each other: the entry kinds refer to node kinds,
    // and the node kinds and their steps refer to names. Clearing only some of them would leave
    // dangling pointers.
    m_EntryKinds.clear();
    m_NodeKinds.clear();
    m_TypeNames.clear();
    m_Names.clear();
    m_Stamp = m_Catalogue->stamp();
}

quint64 TypeDependencyFacts::beginWalk()
{
    checkCatalogue();
    // The first walk gets number 1, so the 0 that every mark starts with matches no walk. The
    // counter is not reset with the caches.
    return ++m_Walks;
}

TypeDependencyFacts::NodeKind& TypeDependencyFacts::nodeKind(QString const& name)
{
    auto found = m_NodeKinds.find(name);
    if (found != m_NodeKinds.end())
        return found->second;
    // The entry is created before it is filled; a reference into an unordered_map survives later
    // insertions, so it can be returned and kept.
    NodeKind& kind = m_NodeKinds[name];
    kind.name = &this->name(name);
    kind.type = makeNodeType(name);
    return kind;
}

void TypeDependencyFacts::addEntryKind(MetaObject const* entry, NodeKind& kind)
{
    // Full, the list starts again with the types met now: the documents
    // generated lately decide which types it holds.
    constexpr size_t kMostEntryKinds = 32;
    // The 33rd addition empties the list and leaves one element. Only the shortcuts go: the node
    // kinds they pointed to stay in their own map.
    if (m_EntryKinds.size() == kMostEntryKinds)
        m_EntryKinds.clear();
    m_EntryKinds.push_back(EntryKind{entry, &kind});
}

TypeDependencyFacts::NodeType TypeDependencyFacts::makeNodeType(QString const& name)
{
    NodeType type;
    type.meta = m_Catalogue->get(name);
    // A name the catalogue lacks keeps the defaults, with no properties and known false, and that
    // answer is cached like the others.
    if (type.meta) {
        type.known = true;
        if (auto const* function = dynamic_cast<MetaFunction const*>(type.meta.data())) {
            type.function = true;
            type.returnType = function->returnType;
        }
        type.valueTypeProperty = type.meta->findEditRole(MetaProperty::RoleType);
        type.valueTypeIsTypeProperty = type.valueTypeProperty && *type.valueTypeProperty == QLatin1String("_type");
        for (auto it = type.meta->properties.cbegin(); it != type.meta->properties.cend(); ++it) {
            Property property;
            property.name = it.key();
            property.type = it.value().type;
            property.followsValueType = valueTypeSource(*type.meta, it.value()) != nullptr;
            // A property that follows the value type stays false here, because its real type is
            // known only per use; findUse decides it then.
            property.libraryReference = !property.followsValueType && typeName(property.type).libraryReference;
            type.properties.append(property);
        }
    }
    return type;
}

// Appends the value type of an enumeration before the enumeration itself. For an enumeration Mode
// with value type int and unlessPresent set, the steps are "int unless Mode is present", then
// "Mode". In the opposite order Mode would already be present when int is considered, and int
// would be skipped.
void TypeDependencyFacts::addTypeSteps(std::vector<Step>& steps, QString const& type, bool unlessPresent)
{
    Name& added = name(type);
    TypeName const& info = typeName(type);
    // An enumeration's value type comes with it; where the enumeration is
    // in the set already and so skipped, its value type is not added.
    if (info.enumeration)
        steps.push_back(Step{&name(info.enumerationType), unlessPresent ? &added : nullptr});
    steps.push_back(Step{&added, nullptr});
}

// The slow path of use(): searches the uses linearly and builds a new one when none matches.
// Either way the result becomes lastUse, so the next node with the same value type is answered
// inline.
TypeDependencyFacts::Use& TypeDependencyFacts::findUse(NodeKind& kind, QString const& valueType)
{
    for (std::unique_ptr<Use> const& use : kind.uses) {
        if (NodeRecord::same(use->valueType, valueType)) {
            kind.lastUse = use.get();
            return *use;
        }
    }
    auto made = std::make_unique<Use>();
    made->valueType = valueType;
    if (!valueType.isEmpty())
        addTypeSteps(made->valueTypeSteps, valueType, false);
    NodeType const& type = kind.type;
    if (type.function)
        addTypeSteps(made->typeSteps, type.returnType, false);
    for (int i = 0; i < type.properties.size(); ++i) {
        Property const& property = type.properties.at(i);
        // The node's value type replaces the declared type, in standardized form, so the steps and
        // the library check below both see the type really used.
        QString const& propertyType = property.followsValueType ? standardized(valueType) : property.type;
        addTypeSteps(made->typeSteps, propertyType, true);
        if (property.followsValueType ? typeName(propertyType).libraryReference : property.libraryReference)
            made->references.push_back(i);
    }
    // The type's own name is added even when the catalogue does not know it; it is then the only
    // step.
    made->typeSteps.push_back(Step{kind.name, nullptr});
    kind.uses.push_back(std::move(made));
    kind.lastUse = kind.uses.back().get();
    return *kind.lastUse;
}

// Gives one shared entry per text, so names can be compared and marked through their address. A
// new entry carries no walk marks and no include yet.
TypeDependencyFacts::Name& TypeDependencyFacts::name(QString const& text)
{
    auto found = m_Names.find(text);
    if (found == m_Names.end()) {
        Name name;
        name.text = text;
        found = m_Names.insert(text, name);
    }
    return found.value();
}

TypeDependencyFacts::TypeName const& TypeDependencyFacts::typeName(QString const& name)
{
    auto found = m_TypeNames.constFind(name);
    if (found != m_TypeNames.constEnd())
        return found.value();

    TypeName info;
    QSharedPointer<MetaObject const> const entry = m_Catalogue->get(name);
    // An enumeration is tested first and so never counts as a library reference. An entry of
    // another kind, or no entry, keeps the defaults.
    if (auto const* enumeration = dynamic_cast<MetaEnum const*>(entry.data())) {
        info.enumeration = true;
        info.enumerationType = enumeration->type;
    } else if (auto const* type = dynamic_cast<MetaType const*>(entry.data())) {
        info.libraryReference = type->editType == MetaVariable::EditLibrary;
    }
    return m_TypeNames.insert(name, info).value();
}

QString const& TypeDependencyFacts::standardized(QString const& type)
{
    auto found = m_Standardized.constFind(type);
    if (found == m_Standardized.constEnd())
        found = m_Standardized.insert(type, MetaVariable::standardizeType(type));
    return found.value();
}

QString const& TypeDependencyFacts::include(Name& name)
{
    if (name.includeKnown)
        return name.include;
    // The first matching kind supplies the include. A missing entry fails every cast and leaves
    // the include empty, and includeKnown then keeps the catalogue from being asked again.
    QSharedPointer<MetaObject const> const entry = m_Catalogue->get(name.text);
    if (auto logic = entry.dynamicCast<MetaLogicObject const>())
        name.include = logic->include;
    else if (auto function = entry.dynamicCast<MetaFunction const>())
        name.include = function->include;
    else if (auto type = entry.dynamicCast<MetaType const>())
        name.include = type->include;
    else if (auto enumeration = entry.dynamicCast<MetaEnum const>())
        name.include = enumeration->include;
    name.includeKnown = true;
    return name.include;
}
