#include "GenerationState.h"

#include "CIdentifiers.h"
#include "LogicCodesmith.h"
#include "PropertyLiteral.h"
#include "TypeText.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaType.h>
#include <WidgetDocument.h>
#include <WidgetObject.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

QString const kTypeProperty = QStringLiteral("_type");
QString const kOperatorProperty = QStringLiteral("operator");

// The length of the stem of a name of the form the numbered search writes:
// a stem, '_' and a number from 1 on without leading zeros; -1 for a name
// of another form.
int numberedStemLength(QStringView name)
{
    int digits = name.size();
    while (digits > 0 && name.at(digits - 1).unicode() >= '0' && name.at(digits - 1).unicode() <= '9')
        --digits;
    int const count = name.size() - digits;
    if (count == 0 || count > 10 || digits < 2 || name.at(digits - 1) != QLatin1Char('_')
        || name.at(digits) == QLatin1Char('0'))
        return -1;
    return digits - 1;
}

// Where the last '[' of a type text is, or -1. Asked of the type of every
// local a statement declares: type texts are short, and are looked through
// eight characters at a time from the end, in place.
int lastBracket(QString const& type)
{
    int const size = type.size();
    ushort const* const c = reinterpret_cast<ushort const*>(type.constData());
#ifdef __SSE2__
    if (size >= 8) {
        __m128i const bracket = _mm_set1_epi16('[');
        // The last block read overlaps the one before it, where no '[' was.
        for (int at = size - 8;; at = std::max(0, at - 8)) {
            __m128i const units = _mm_loadu_si128(reinterpret_cast<__m128i const*>(c + at));
            int const found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, bracket));
            if (found != 0)
                return at + (31 - __builtin_clz(static_cast<unsigned>(found))) / 2;
            if (at == 0)
                return -1;
        }
    }
#endif
    for (int i = size - 1; i >= 0; --i) {
        if (c[i] == '[')
            return i;
    }
    return -1;
}

// The most digits of a number writeDecimal writes.
constexpr int kMostDigits = 10;

// Writes the decimal digits of a number that is not negative and returns
// how many there are: the suffix of every numbered local, so written two
// digits at a time, straight into place.
int writeDecimal(int number, QChar* out)
{
    static char const pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    auto value = static_cast<unsigned>(number);
    int length = 1;
    for (unsigned bound = 10; length < kMostDigits && value >= bound; bound *= 10)
        ++length;
    QChar* at = out + length;
    while (value >= 100) {
        unsigned const pair = value % 100 * 2;
        value /= 100;
        *--at = QLatin1Char(pairs[pair + 1]);
        *--at = QLatin1Char(pairs[pair]);
    }
    if (value >= 10) {
        *--at = QLatin1Char(pairs[value * 2 + 1]);
        *--at = QLatin1Char(pairs[value * 2]);
    } else {
        *--at = QLatin1Char(static_cast<char>('0' + value));
    }
    return length;
}

// Whether a text is a property name of four to eight characters, such as
// `_type`, compared in place (NodeRecord::same without its call for other
// lengths): the path of propertyText taken nearly always makes no call
// then, and so needs no frame of its own.
inline bool isShortName(QString const& text, QString const& name)
{
    int const size = name.size();
    Q_ASSERT(size >= 4 && size <= 8);
    return text.size() == size
        && NodeRecord::sameShortBytes(reinterpret_cast<char const*>(text.constData()),
            reinterpret_cast<char const*>(name.constData()), sizeof(QChar) * static_cast<size_t>(size));
}

// The slow paths of GenerationState::propertyText: a text read from the
// node and kept in `text`, or in `texts` with the others.
Q_NEVER_INLINE QString const& readPropertyOnce(
    PropertyDefaultTexts& reader, BaseObject const& node, QString const& property, QString& text, bool& known)
{
    text = reader.read(node, property);
    known = true;
    return text;
}

Q_NEVER_INLINE QString const& findOrReadProperty(PropertyDefaultTexts& reader, BaseObject const& node,
    QString const& property, std::forward_list<std::pair<QString, QString>>& texts)
{
    for (auto const& text : texts) {
        if (NodeRecord::same(text.first, property))
            return text.second;
    }
    texts.emplace_front(property, reader.read(node, property));
    return texts.front().second;
}

NodeRecord::TypeTag typeTagOf(QString const& typeName)
{
    static struct
    {
        char const* name;
        NodeRecord::TypeTag tag;
    } const tags[] = {
        {"_LogicBlockInput", NodeRecord::BlockInput},
        {"_LogicBlockOutput", NodeRecord::BlockOutput},
        {"_LogicBlockVariable", NodeRecord::BlockVariable},
        {"_LogicBlockSlot", NodeRecord::BlockSlot},
        {"_LogicBlockSignal", NodeRecord::BlockSignal},
        {"_LogicBlockWriter", NodeRecord::BlockWriter},
        {"_LogicOperatorUnary", NodeRecord::OperatorUnary},
        {"_LogicOperatorBinary", NodeRecord::OperatorBinary},
        {"_LogicOperatorTernary", NodeRecord::OperatorTernary},
        {"_LogicSwitchSelect", NodeRecord::SwitchSelect},
        {"_LogicVariableWriter", NodeRecord::VariableWriter},
        {"_LogicCondition", NodeRecord::Condition},
        {"_LogicConditionBinary", NodeRecord::ConditionBinary},
        {"_LogicSwitch", NodeRecord::Switch},
        {"_LogicSequence", NodeRecord::Sequence},
        {"_LogicWatcher", NodeRecord::Watcher},
        {"_WidgetInterface", NodeRecord::WidgetInterface},
        {"_LogicIncludeHeader", NodeRecord::IncludeHeader},
    };
    for (auto const& entry : tags) {
        if (typeName == QLatin1String(entry.name))
            return entry.tag;
    }
    return NodeRecord::OtherType;
}

} // namespace

void GenerationState::passDepth()
{
    if (m_DepthExceeded)
        return;
    log(ErrorTypeError,
        QStringLiteral("Logic editor call depth exceeded. May be caused by an infinite loop in the logic\n"));
    m_DepthExceeded = true;
}

GenerationState::IndentScope::IndentScope(GenerationState& state, int level)
    : m_State(state)
    , m_Outer(state.m_IndentLevel)
{
    m_State.m_IndentLevel = level;
}

GenerationState::IndentScope::~IndentScope()
{
    m_State.m_IndentLevel = m_Outer;
}

GenerationState::GenerationState(MetaLibrary const* library, WidgetPropertyTables const& tables, LogFunction log,
    QSharedPointer<LogicDocument> document, QString typeName, QString headerFileName, NodeRecordMap const& records,
    NodeTypeFacts* nodeTypes)
    : library(library)
    , tables(tables)
    , document(std::move(document))
    , typeName(std::move(typeName))
    , headerFileName(std::move(headerFileName))
    , isActor(dynamic_cast<ActorDocument*>(this->document.data()) != nullptr)
    , isWidget(dynamic_cast<WidgetDocument*>(this->document.data()) != nullptr)
    , isApplication(dynamic_cast<ApplicationDocument*>(this->document.data()) != nullptr)
    , m_Log(std::move(log))
    , m_Records(records)
    , m_OwnNodeTypes(nodeTypes ? nullptr : std::make_unique<NodeTypeFacts>(library))
    , m_NodeTypes(nodeTypes ? *nodeTypes : *m_OwnNodeTypes)
    , m_DefaultTexts(m_NodeTypes.defaultTexts())
{ }

GenerationState::~GenerationState() = default;

void GenerationState::log(ErrorType type, QString const& message) const
{
    if (m_Log)
        m_Log(type, message);
}

void GenerationState::reserveTexts(int headerLength, int sourceLength)
{
    m_Header.reserve(headerLength);
    m_Source.reserve(sourceLength);
}

GenerationState::Texts GenerationState::takeTexts()
{
    return Texts{m_Header.take(), m_Source.take()};
}

NodeRecord const* GenerationState::findRecord(QSharedPointer<BaseObject> const& node) const
{
    return m_Records.recordOf(node.data());
}

NodeRecord const& GenerationState::findOrMakeRecord(QSharedPointer<BaseObject> const& node) const
{
    NodeRecord const* recorded = findRecord(node);
    if (!recorded) {
        auto unrecorded = m_Unrecorded.find(node.data());
        if (unrecorded == m_Unrecorded.end()) {
            unrecorded = m_Unrecorded.insert(node.data(), NodeRecord());
            // Keeps the node alive as long as the pointer is the key.
            m_UnrecordedNodes.append(node);
            learnType(unrecorded.value(), node);
        }
        // The hash keeps each value where it is as it grows.
        recorded = &unrecorded.value();
    }
    m_LastNode = node.data();
    m_LastRecord = recorded;
    return *recorded;
}

NodeTypeFacts::Type& GenerationState::learnType(NodeRecord& record, QSharedPointer<BaseObject> const& node) const
{
    NodeTypeFacts::Type& facts = m_NodeTypes.typeOf(*node);
    // The type's facts stay where they are for the generation.
    record.meta.refer(facts.meta);
    record.kind = facts.kind;
    record.logic = facts.logic;
    record.function = facts.function;
    record.actorType = facts.actorType;
    record.updateFunction = facts.updateFunction;
    record.renderFunction = facts.renderFunction;
    record.hasValueType = facts.hasValueType;
    std::type_info const* const nodeClass = &typeid(*node);
    if (facts.nodeClass != nodeClass) {
        facts.nodeClass = nodeClass;
        facts.widget = isWidgetObject(*node);
    }
    record.widget = facts.widget;

    // Nodes of one catalogue type mostly carry its own name: the tag worked
    // out last for the type is taken when the name is the same.
    QString const& typeName = node->getTypeName();
    if (!facts.tagKnown || !NodeRecord::same(facts.tagTypeName, typeName)) {
        facts.tagTypeName = typeName;
        facts.tag = typeTagOf(typeName);
        facts.tagKnown = true;
    }
    record.tag = facts.tag;
    return facts;
}

bool GenerationState::isWidgetObject(BaseObject const& node) const
{
    // Nodes are objects of a few classes.
    std::type_info const* const type = &typeid(node);
    for (auto const& known : m_WidgetClasses) {
        if (known.first == type)
            return known.second;
    }
    bool const widget = dynamic_cast<WidgetObject const*>(&node) != nullptr;
    m_WidgetClasses.emplace_back(type, widget);
    return widget;
}

QString const& GenerationState::makeIndentation(int level) const
{
    while (m_Indentations.size() <= level)
        m_Indentations.append(QString(m_Indentations.size(), QLatin1Char('\t')));
    return m_Indentations.at(level);
}

void GenerationState::beginStatement(
    QString const& type, QStringView target, QString const& declaredType, bool asReturn)
{
    m_Source << indentation();
    if (target.isEmpty()) {
        if (asReturn)
            m_Source << "return ";
        return;
    }
    if (declaredType.isEmpty()) {
        int const bracket = lastBracket(type);
        if (bracket >= 0)
            m_Source << type.left(bracket) << " *";
        else
            m_Source << type;
        m_Source << ' ';
    }
    m_Source << target << " = ";
}

void GenerationState::endStatement()
{
    m_Source << ";\n";
}

void GenerationState::writeStatement(
    QString const& type, QStringView target, QString const& declaredType, bool asReturn, QString const& expression)
{
    beginStatement(type, target, declaredType, asReturn);
    m_Source << expression;
    endStatement();
}

void GenerationState::openBlock()
{
    m_Source << indentation() << "{\n";
    ++m_IndentLevel;
}

void GenerationState::closeBlock()
{
    --m_IndentLevel;
    m_Source << indentation() << "}\n";
}

QStringView GenerationState::uniqueLocalName(QString const& base)
{
    // Names only ever become taken: a base named before needs a suffix now.
    TakenBase const* taken = m_TakenBases.find(base);
    if (!taken) {
        QString const name = CIdentifiers::sanitize(base);
        int const stemLength = numberedStemLength(name);
        if (!CIdentifiers::isReserved(name) && !isNumberedTaken(name, stemLength) && m_UsedNames.tryInsert(name)) {
            noteTaken(name, stemLength);
            return m_LocalNames.add(name.constData(), name.size());
        }
        // The search for a free suffix goes on where the last one for this
        // name ended, whatever base the name was made from.
        int& next = m_NextSuffix[name];
        if (next < 1) {
            next = 1;
            m_NumberedStems.insert(name);
        }
        taken = &m_TakenBases.insert(base, TakenBase{name, &next});
    }
    QString const& name = taken->name;
    int& n = *taken->nextSuffix;
    // Candidates are written where the names are kept; the one found is
    // kept at its length. A numbered candidate is no reserved name
    // unless some reserved name has that form; it is taken only when a name
    // was reserved in that form, as numbers from `n` on were never handed
    // out. The one found is not entered into the set: the numbers below `n`
    // stand for it (isNumberedTaken).
    bool const askReserved = CIdentifiers::reservesNumberedNames();
    if (taken->namesSeen != m_NumberedFormNames) {
        taken->clashes = m_NumberedFormStems.contains(name);
        taken->namesSeen = m_NumberedFormNames;
    }
    bool const askUsed = taken->clashes;
    int const stem = name.size() + 1;
    QChar* const text = m_LocalNames.room(stem + kMostDigits);
    std::copy(name.constData(), name.constData() + name.size(), text);
    text[stem - 1] = QLatin1Char('_');
    for (;;) {
        int const length = stem + writeDecimal(n++, text + stem);
        QStringView const view(text, length);
        if (!(askUsed && m_UsedNames.contains(view)) && !(askReserved && CIdentifiers::isReserved(view)))
            return m_LocalNames.keep(length);
    }
}

QString GenerationState::uniqueName(QString const& base)
{
    // A base met before was found taken then; as names only ever become
    // taken, its identifier is taken still, and uniqueLocalName goes on
    // from where it was.
    int const stemLength = numberedStemLength(base);
    if (!CIdentifiers::isReserved(base) && !isNumberedTaken(base, stemLength) && m_UsedNames.tryInsert(base)) {
        noteTaken(base, stemLength);
        return base;
    }
    return uniqueLocalName(base).toString();
}

bool GenerationState::isNumberedTaken(QStringView name) const
{
    return isNumberedTaken(name, numberedStemLength(name));
}

bool GenerationState::isNumberedTaken(QStringView name, int stemLength) const
{
    if (stemLength < 0)
        return false;
    QStringView const stem = name.left(stemLength);
    if (!m_NumberedStems.contains(stem))
        return false;
    qint64 number = 0;
    for (int i = stemLength + 1; i < name.size(); ++i)
        number = number * 10 + (name.at(i).unicode() - '0');
    auto next = m_NextSuffix.constFind(stem.toString());
    return next != m_NextSuffix.constEnd() && number < next.value();
}

void GenerationState::noteTaken(QStringView name, int stemLength)
{
    if (stemLength < 0)
        return;
    // Names of one stem mostly come one after another, such as those of a
    // group of nodes.
    QStringView const stem = name.left(stemLength);
    QString const& last = m_LastNumberedFormStem;
    if (last.size() != stem.size()
        || std::memcmp(last.constData(), stem.data(), sizeof(QChar) * static_cast<size_t>(stem.size())) != 0) {
        m_NumberedFormStems.tryInsert(stem);
        m_LastNumberedFormStem = stem.toString();
    }
    ++m_NumberedFormNames;
}

void GenerationState::reserveName(QString const& name)
{
    if (m_UsedNames.tryInsert(name))
        noteTaken(name, numberedStemLength(name));
}

void GenerationState::expectNames(int count)
{
    m_UsedNames.reserve(count);
}

bool GenerationState::isNameTaken(QStringView name) const
{
    return m_UsedNames.contains(name) || CIdentifiers::isReserved(name) || isNumberedTaken(name);
}

void GenerationState::literal(
    QSharedPointer<BaseObject> const& node, QString const& property, QString& type, QString& literal) const
{
    NodeRecord::Literal const& known = literalOf(node, property);
    type = known.type;
    literal = known.literal;
}

NodeRecord::Literal const& GenerationState::literalOf(
    QSharedPointer<BaseObject> const& node, QString const& property) const
{
    NodeRecord const& known = record(node);
    if (NodeRecord::Literal const* cached = known.findLiteral(property))
        return *cached;
    NodeRecord::Literal rendered;
    rendered.property = property;
    // The object asked about is always `node`.
    auto valueTypeOf = [this, &node](BaseObject const&, QString const& typeProperty) {
        return standardized(propertyText(node, typeProperty));
    };
    makePropertyLiteral(
        library, *known.meta, node, property, valueTypeOf, rendered.type, rendered.literal, &m_Literals);
    rendered.next = known.literals;
    m_LiteralStore.push_back(std::move(rendered));
    known.literals = &m_LiteralStore.back();
    return m_LiteralStore.back();
}

QString const& GenerationState::storageType(QString const& typeName) const
{
    if (QString const* cached = m_StorageTypes.find(typeName))
        return *cached;
    QString result = typeName;
    if (auto enumeration = library->get(typeName).dynamicCast<MetaEnum const>())
        result = enumeration->type;
    else if (typeName.isEmpty())
        result = QStringLiteral("int");
    return m_StorageTypes.insert(typeName, result);
}

QString const& GenerationState::learnValueType(NodeRecord const& known, QSharedPointer<BaseObject> const& node) const
{
    known.valueType = &storageType(standardized(propertyText(known, *node, kTypeProperty)));
    return *known.valueType;
}

QString const& GenerationState::propertyText(QSharedPointer<BaseObject> const& node, QString const& property) const
{
    return propertyText(record(node), *node, property);
}

QString const& GenerationState::propertyText(
    NodeRecord const& known, BaseObject const& node, QString const& property) const
{
    // Asked hundreds of times per document, nearly always of a text known
    // already: the reads are made apart, so that this path needs little
    // setting up.
    if (isShortName(property, kTypeProperty))
        return known.typeTextKnown
            ? known.typeText
            : readPropertyOnce(m_DefaultTexts, node, property, known.typeText, known.typeTextKnown);
    if (isShortName(property, kOperatorProperty))
        return known.operatorTextKnown
            ? known.operatorText
            : readPropertyOnce(m_DefaultTexts, node, property, known.operatorText, known.operatorTextKnown);
    return findOrReadProperty(m_DefaultTexts, node, property, known.propertyTexts);
}

void GenerationState::replacePropertyText(
    QSharedPointer<BaseObject> const& node, QString const& property, QString const& text)
{
    NodeRecord const& known = record(node);
    if (NodeRecord::same(property, kTypeProperty)) {
        known.typeText = text;
        known.typeTextKnown = true;
        return;
    }
    if (NodeRecord::same(property, kOperatorProperty)) {
        known.operatorText = text;
        known.operatorTextKnown = true;
        return;
    }
    for (auto& entry : known.propertyTexts) {
        if (NodeRecord::same(entry.first, property)) {
            entry.second = text;
            return;
        }
    }
    known.propertyTexts.emplace_front(property, text);
}

QStringList const& GenerationState::watchedTexts(QSharedPointer<BaseObject> const& node) const
{
    NodeRecord const& known = record(node);
    if (!known.watchedKnown) {
        // Held const: walking a temporary list would copy its elements first.
        QVariantList const variables = node->getProperty(QStringLiteral("variables")).toList();
        for (QVariant const& element : variables)
            known.watched.append(element.toString());
        known.watchedKnown = true;
    }
    return known.watched;
}

QString const& GenerationState::watchedType(QString const& text)
{
    static QString const fallback = QStringLiteral("int");
    return isTypeText(text) ? text : fallback;
}

QString const& GenerationState::standardized(QString const& type) const
{
    return m_NodeTypes.standardized(type);
}

MetaType const* GenerationState::learnMetaType(QString const& typeName) const
{
    // The catalogue keeps its entries alive for the whole generation.
    MetaType const* type = dynamic_cast<MetaType const*>(library->get(typeName).data());
    return m_MetaTypes.insert(typeName, type);
}
