#include "NodeTypeFacts.h"

#include "TypeText.h"

#include <BaseObject.h>
#include <MetaActorObject.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicBuiltin.h>
#include <MetaLogicObject.h>
#include <MetaRenderFunction.h>
#include <MetaType.h>
#include <MetaUpdateFunction.h>
#include <MetaVariable.h>

namespace {

QString const kTypeProperty = QStringLiteral("_type");

} // namespace

NodeTypeFacts::NodeTypeFacts(MetaLibrary const* catalogue)
    : m_Catalogue(catalogue)
    , m_Stamp(catalogue ? catalogue->stamp() : 0)
{ }

void NodeTypeFacts::startGeneration()
{
    m_StandIns.clear();
    m_RecentTypes = {};
    // Far more texts than documents carry: rather the trace of a long
    // session than what the next generation asks for.
    constexpr int kMostTextsKept = 4096;
    if (m_TextsKept > kMostTextsKept) {
        m_TypeTexts = TextKeyedCache<bool>();
        m_Standardized = TextKeyedCache<QString>();
        m_WordTypes = TextKeyedCache<bool>();
        m_RecentTypeTexts.clear();
        m_RecentStandardized.clear();
        m_RecentWordTypeTexts.clear();
        m_TextsKept = 0;
    }
    quint64 const stamp = m_Catalogue ? m_Catalogue->stamp() : 0;
    if (stamp == m_Stamp)
        return;
    m_DefaultTexts = PropertyDefaultTexts();
    m_Types.clear();
    m_WordTypes = TextKeyedCache<bool>();
    m_RecentWordTypeTexts.clear();
    m_Stamp = stamp;
}

NodeTypeFacts::Type& NodeTypeFacts::typeOf(BaseObject const& node)
{
    // The type is looked up without taking a reference to it; only a type
    // met for the first time is taken, to be kept with its facts.
    MetaObject const* entry = node.getTypeEntry();
    if (entry) {
        RecentType& recent = m_RecentTypes[placeOf(entry)];
        if (recent.entry == entry)
            return *recent.type;
        auto known = m_Types.find(entry);
        if (known != m_Types.end()) {
            recent = RecentType{entry, &known.value()};
            return known.value();
        }
    }
    QSharedPointer<MetaObject const> const type = node.getSafeType();
    // The catalogue's own entry stays while the stamp is the same; a type
    // found any other way may be made for this node alone.
    QHash<MetaObject const*, Type>& types = type.data() == entry ? m_Types : m_StandIns;
    auto known = types.find(type.data());
    if (known == types.end())
        known = types.insert(type.data(), learn(type));
    return known.value();
}

size_t NodeTypeFacts::placeOf(MetaObject const* entry)
{
    auto const address = reinterpret_cast<quintptr>(entry);
    return (address >> 4 ^ address >> 9) % std::tuple_size<decltype(m_RecentTypes)>::value;
}

NodeTypeFacts::Type* NodeTypeFacts::find(MetaObject const* meta)
{
    auto known = m_Types.find(meta);
    if (known != m_Types.end())
        return &known.value();
    known = m_StandIns.find(meta);
    return known != m_StandIns.end() ? &known.value() : nullptr;
}

NodeTypeFacts::Type NodeTypeFacts::learn(QSharedPointer<MetaObject const> const& type) const
{
    MetaObject const* meta = type.data();
    Type facts;
    facts.meta = type;
    // Built-in nodes and actors are logic types, update and render
    // functions are functions, and no type is both: each cast is asked
    // only where its answer can be yes.
    if ((facts.logic = dynamic_cast<MetaLogicObject const*>(meta))) {
        facts.kind
            = dynamic_cast<MetaLogicBuiltin const*>(facts.logic) ? NodeRecord::BuiltinNode : NodeRecord::InstanceNode;
        facts.actorType = dynamic_cast<MetaActorObject const*>(facts.logic) != nullptr;
    } else if ((facts.function = dynamic_cast<MetaFunction const*>(meta))) {
        facts.kind = NodeRecord::FunctionNode;
        facts.updateFunction = dynamic_cast<MetaUpdateFunction const*>(facts.function) != nullptr;
        facts.renderFunction = dynamic_cast<MetaRenderFunction const*>(facts.function) != nullptr;
    }
    facts.hasValueType = meta->properties.contains(kTypeProperty);
    return facts;
}

QVector<NodeTypeFacts::Candidate> const& NodeTypeFacts::learnCandidates(Type& type)
{
    MetaObject const& meta = *type.meta;
    for (auto it = meta.properties.cbegin(); it != meta.properties.cend(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        Candidate candidate;
        candidate.name = it.key();
        candidate.typeProperty = valueTypeSource(meta, it.value());
        candidate.word = !candidate.typeProperty && wordTypeAnswer(it.value().type);
        if (candidate.typeProperty || candidate.word)
            type.candidates.append(candidate);
    }
    type.candidatesKnown = true;
    return type.candidates;
}

bool const& NodeTypeFacts::wordTypeAnswer(QString const& type)
{
    if (bool const* known = m_WordTypes.find(type))
        return *known;
    bool word = false;
    QSharedPointer<MetaObject const> const entry = m_Catalogue ? m_Catalogue->get(type) : nullptr;
    if (auto const* enumeration = dynamic_cast<MetaEnum const*>(entry.data())) {
        // Values such as the operators "+" or "==" are never words.
        for (QString const& value : enumeration->values)
            word = word || startsLikeIdentifier(value);
    } else if (auto const* metaType = dynamic_cast<MetaType const*>(entry.data())) {
        word = metaType->editType == MetaVariable::EditLibrary;
    }
    ++m_TextsKept;
    return m_WordTypes.insert(type, word);
}

bool NodeTypeFacts::isWordTypeText(QString const& text)
{
    if (bool const* recent = m_RecentWordTypeTexts.find(text))
        return *recent;
    // The answer stays where the word types keep it until they are
    // emptied, and the recent texts with them.
    bool const& word = wordTypeAnswer(standardized(text));
    m_RecentWordTypeTexts.remember(text, word);
    return word;
}

bool NodeTypeFacts::isTypeText(QString const& text)
{
    if (bool const* recent = m_RecentTypeTexts.find(text))
        return *recent;
    bool const* known = m_TypeTexts.find(text);
    if (!known) {
        known = &m_TypeTexts.insert(text, ::isTypeText(text));
        ++m_TextsKept;
    }
    m_RecentTypeTexts.remember(text, *known);
    return *known;
}

QString const& NodeTypeFacts::standardized(QString const& type)
{
    if (QString const* recent = m_RecentStandardized.find(type))
        return *recent;
    QString const* known = m_Standardized.find(type);
    if (!known) {
        known = &m_Standardized.insert(type, MetaVariable::standardizeType(type));
        ++m_TextsKept;
    }
    m_RecentStandardized.remember(type, *known);
    return *known;
}

bool NodeTypeFacts::startsLikeIdentifier(QString const& text)
{
    if (text.isEmpty())
        return false;
    QChar const c = text.at(0);
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}
