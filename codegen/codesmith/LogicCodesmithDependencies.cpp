// Which catalogue entries a document depends on, and which header files
// declare them.
#include "LogicCodesmith.h"

#include "GenerationRun.h"
#include "LiteralChecks.h"
#include "NodeRecord.h"
#include "TypeDependencyFacts.h"

#include <BaseObject.h>
#include <LogicDocument.h>

#include <QHash>
#include <QVector>

#include <vector>

namespace {

using Facts = TypeDependencyFacts;

// The sets a walk adds to, given by the caller: they may hold names
// already, and may be one set.
class GivenSets
{
public:
    GivenSets(QSet<QString>& header, QSet<QString>& source)
        : m_Header(header)
        , m_Source(source)
    { }

    void begin(quint64) { }
    bool contains(bool source, Facts::Name const& name) const { return set(source).contains(name.text); }
    bool known(Facts::Name const& name) const { return m_Header.contains(name.text) || m_Source.contains(name.text); }
    void insert(bool source, Facts::Name& name) { set(source).insert(name.text); }
    void insertText(Facts&, bool source, QString const& text) { set(source).insert(text); }

private:
    QSet<QString>& set(bool source) const { return source ? m_Source : m_Header; }

    QSet<QString>& m_Header;
    QSet<QString>& m_Source;
};

// Sets that start empty and are the walk's own: a name is in one when it
// is marked with the walk's number, and is listed once when added.
class MarkedSets
{
public:
    void begin(quint64 walk) { m_Walk = walk; }
    bool contains(bool source, Facts::Name const& name) const
    {
        return (source ? name.inSource : name.inHeader) == m_Walk;
    }
    bool known(Facts::Name const& name) const { return name.inHeader == m_Walk || name.inSource == m_Walk; }
    void insert(bool source, Facts::Name& name)
    {
        quint64& mark = source ? name.inSource : name.inHeader;
        if (mark != m_Walk) {
            mark = m_Walk;
            (source ? m_Source : m_Header).push_back(&name);
        }
    }
    void insertText(Facts& facts, bool source, QString const& text) { insert(source, facts.name(text)); }

    std::vector<Facts::Name*> const& names(bool source) const { return source ? m_Source : m_Header; }

private:
    quint64 m_Walk = 0;
    std::vector<Facts::Name*> m_Header;
    std::vector<Facts::Name*> m_Source;
};

// The walk over one document's nodes. What it asks the catalogue, and what
// the first node of a type with a value type adds to the sets, come from
// the facts, made once; what the walk keeps itself is what the sets hold
// already.
template <class Sets>
class DependencyWalk
{
public:
    DependencyWalk(Facts& facts, Sets& sets)
        : m_Facts(facts)
        , m_Sets(sets)
        , m_Walk(facts.beginWalk())
    {
        m_Sets.begin(m_Walk);
    }

    // `typeText`, when given, is the node's text of `_type`, read already.
    void visit(BaseObject& node, QString const* typeText = nullptr);

private:
    // The facts' entry for the type of `node`, whose type name is
    // `typeName`.
    Facts::NodeKind& nodeKind(BaseObject const& node, QString const& typeName);
    void add(std::vector<Facts::Step> const& steps, bool source);

    Facts& m_Facts;
    Sets& m_Sets;
    quint64 const m_Walk;
    // The type asked for last.
    Facts::NodeKind* m_Last = nullptr;
};

template <class Sets>
Facts::NodeKind& DependencyWalk<Sets>::nodeKind(BaseObject const& node, QString const& name)
{
    // Runs of nodes of one type are common: the type asked for last is
    // compared first.
    if (m_Last) {
        QString const& last = m_Last->name->text;
        if (last.size() == name.size() && (last.isSharedWith(name) || NodeRecord::same(last, name)))
            return *m_Last;
    }
    MetaObject const* const entry = node.getTypeEntry();
    if (entry) {
        for (Facts::EntryKind const& known : m_Facts.entryKinds()) {
            if (known.entry == entry && NodeRecord::same(known.kind->name->text, name)) {
                m_Last = known.kind;
                return *known.kind;
            }
        }
    }
    m_Last = &m_Facts.nodeKind(name);
    if (entry)
        m_Facts.addEntryKind(entry, *m_Last);
    return *m_Last;
}

template <class Sets>
void DependencyWalk<Sets>::add(std::vector<Facts::Step> const& steps, bool source)
{
    for (Facts::Step const& step : steps) {
        if (!step.unlessPresent || !m_Sets.contains(source, *step.unlessPresent))
            m_Sets.insert(source, *step.name);
    }
}

template <class Sets>
void DependencyWalk<Sets>::visit(BaseObject& node, QString const* typeText)
{
    Facts::NodeKind& kind = nodeKind(node, node.getTypeName());
    Facts::NodeType const& type = kind.type;
    // Once a node of a type has been visited, the type's name is in a set,
    // so the sets need not be asked again.
    bool const wasVisited = kind.walk == m_Walk;
    kind.walk = m_Walk;
    if (!type.known) {
        if (!wasVisited && !m_Sets.known(*kind.name)) {
            m_Sets.insert(false, *kind.name);
            m_Sets.insert(true, *kind.name);
        }
        return;
    }
    bool const source = type.function;

    // The value type a node was given: the run's text where it read it
    // already, referred to, not copied.
    QString read;
    QString const* given = &read;
    if (type.valueTypeProperty) {
        if (typeText && type.valueTypeIsTypeProperty)
            given = typeText;
        else
            read = node.getPropertyText(*type.valueTypeProperty);
    }

    // The sets only grow: what a node of this type with this value type
    // adds beyond its library references, an earlier one added already.
    Facts::Use& use = m_Facts.use(kind, *given);
    if (use.walk != m_Walk) {
        use.walk = m_Walk;
        add(use.valueTypeSteps, source);
        // Everything the type itself needs, once per type.
        if (!wasVisited && !m_Sets.known(*kind.name))
            add(use.typeSteps, source);
    }

    // The library functions this node's properties refer to. A text that
    // is no C identifier never reaches the code as a call, so it is no
    // dependency either; whether the catalogue knows the function does not
    // matter here, so it is not asked.
    for (int i : use.references) {
        QString name;
        if (LiteralChecks::libraryFunction(nullptr, node.getProperty(type.properties.at(i).name), name)
                != LiteralChecks::Empty
            && LiteralChecks::isCIdentifier(name))
            m_Sets.insertText(m_Facts, source, name);
    }
}

} // namespace

void LogicCodesmith::listTypeDependencies(
    QSharedPointer<LogicDocument> document, QSet<QString>& headerNames, QSet<QString>& sourceNames) const
{
    GivenSets sets(headerNames, sourceNames);
    DependencyWalk<GivenSets> walk(*m_DependencyFacts, sets);
    document->iterateNodes([&walk](QSharedPointer<BaseObject> node) { walk.visit(*node); });
}

class LogicCodesmith::IncludeWalk : public GenerationRun::IncludeCollector
{
public:
    explicit IncludeWalk(LogicCodesmith const& codesmith)
        : m_Facts(*codesmith.m_DependencyFacts)
        , m_Walk(m_Facts, m_Names)
    { }

    void visit(BaseObject& node, QString const* typeText) override { m_Walk.visit(node, typeText); }

    void finish(QSet<QString>& headerFiles, QSet<QString>& sourceFiles) override
    {
        filesOf(m_Names.names(false), headerFiles);
        filesOf(m_Names.names(true), sourceFiles);
    }

private:
    void filesOf(std::vector<TypeDependencyFacts::Name*> const& names, QSet<QString>& files)
    {
        for (TypeDependencyFacts::Name* name : names) {
            QString const& include = m_Facts.include(*name);
            if (!include.isEmpty())
                files.insert(include);
        }
    }

    TypeDependencyFacts& m_Facts;
    MarkedSets m_Names;
    DependencyWalk<MarkedSets> m_Walk;
};

std::unique_ptr<GenerationRun::IncludeCollector> LogicCodesmith::makeIncludeWalk() const
{
    return std::make_unique<IncludeWalk>(*this);
}

void LogicCodesmith::includeFiles(QSet<QString> const& names, QSet<QString>& files) const
{
    m_DependencyFacts->checkCatalogue();
    for (QString const& name : names) {
        QString const& include = m_DependencyFacts->include(m_DependencyFacts->name(name));
        if (!include.isEmpty())
            files.insert(include);
    }
}
