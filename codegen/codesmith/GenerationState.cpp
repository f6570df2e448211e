#include "GenerationState.h"

#include "CIdentifiers.h"
#include "LogicCodesmith.h"

#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLogicBuiltin.h>
#include <MetaLogicObject.h>
#include <MetaLibrary.h>
#include <MetaType.h>
#include <MetaVariable.h>

GenerationState::DepthGuard::DepthGuard(GenerationState& state)
    : m_State(state)
    , m_Stopped(false)
{
    ++m_State.callDepth;
    if (m_State.depthExceeded) {
        m_Stopped = true;
    } else if (m_State.callDepth > MaxCallDepth) {
        m_State.log(ErrorTypeError,
                    QStringLiteral("Logic editor call depth exceeded. May be caused by an infinite loop in the logic\n"));
        m_State.depthExceeded = true;
        m_Stopped = true;
    }
}

GenerationState::DepthGuard::~DepthGuard()
{
    --m_State.callDepth;
}

GenerationState::GenerationState(MetaLibrary const* library, WidgetPropertyTables const& tables, LogFunction log)
    : library(library)
    , tables(tables)
    , header(&headerText)
    , source(&sourceText)
    , m_Log(std::move(log))
{
}

GenerationState::~GenerationState() = default;

void GenerationState::log(ErrorType type, QString const& message) const
{
    if (m_Log)
        m_Log(type, message);
}

NodeRecord const& GenerationState::record(QSharedPointer<BaseObject> const& node) const
{
    auto it = records.find(node);
    return it != records.end() ? it.value() : m_EmptyRecord;
}

QSharedPointer<MetaObject const> GenerationState::metaOf(QSharedPointer<BaseObject> const& node) const
{
    auto it = records.find(node);
    if (it != records.end() && it.value().meta)
        return it.value().meta;
    return node->getSafeType();
}

NodeRecord::Kind GenerationState::kindOf(QSharedPointer<BaseObject> const& node) const
{
    auto it = records.find(node);
    if (it != records.end() && it.value().meta)
        return it.value().kind;
    return kindOf(node->getSafeType().data());
}

NodeRecord::Kind GenerationState::kindOf(MetaObject const* meta)
{
    if (dynamic_cast<MetaLogicBuiltin const*>(meta))
        return NodeRecord::BuiltinNode;
    if (dynamic_cast<MetaLogicObject const*>(meta))
        return NodeRecord::InstanceNode;
    if (dynamic_cast<MetaFunction const*>(meta))
        return NodeRecord::FunctionNode;
    return NodeRecord::OtherNode;
}

QString GenerationState::indentation() const
{
    return QString(indentLevel > 0 ? indentLevel : 0, QLatin1Char('\t'));
}

void GenerationState::beginStatement(QString const& type, QString const& target, QString const& declaredType,
                                     bool asReturn)
{
    source << indentation();
    if (target.isEmpty()) {
        if (asReturn)
            source << "return ";
        return;
    }
    if (declaredType.isEmpty()) {
        int const bracket = type.lastIndexOf(QLatin1Char('['));
        if (bracket >= 0)
            source << type.left(bracket) << " *";
        else
            source << type;
        source << ' ';
    }
    source << target << " = ";
}

void GenerationState::endStatement()
{
    source << ";\n";
}

void GenerationState::writeStatement(QString const& type, QString const& target, QString const& declaredType,
                                     bool asReturn, QString const& expression)
{
    beginStatement(type, target, declaredType, asReturn);
    source << expression;
    endStatement();
}

void GenerationState::openBlock()
{
    source << indentation() << "{\n";
    ++indentLevel;
}

void GenerationState::closeBlock()
{
    --indentLevel;
    source << indentation() << "}\n";
}

QString GenerationState::uniqueLocalName(QString const& base)
{
    QString const name = CIdentifiers::sanitize(base);
    QString candidate = name;
    if (isNameTaken(candidate)) {
        // Names only ever become taken, so the search goes on where the
        // last one for this base ended.
        int& n = m_NextSuffix[name];
        if (n < 1)
            n = 1;
        for (candidate = name + QLatin1Char('_') + QString::number(n); isNameTaken(candidate);
             candidate = name + QLatin1Char('_') + QString::number(n))
            ++n;
        ++n;
    }
    usedNames.insert(candidate);
    return candidate;
}

bool GenerationState::isNameTaken(QString const& name) const
{
    return usedNames.contains(name) || CIdentifiers::isReserved(name);
}

void GenerationState::literal(QSharedPointer<BaseObject> const& node, QString const& property, QString& type,
                              QString& literal) const
{
    auto const key = qMakePair(static_cast<BaseObject const*>(node.data()), property);
    auto cached = m_Literals.constFind(key);
    if (cached == m_Literals.constEnd()) {
        QString renderedType;
        QString renderedLiteral;
        LogicCodesmith::makeLiteral(library, renderedType, renderedLiteral, node, property);
        cached = m_Literals.insert(key, qMakePair(renderedType, renderedLiteral));
    }
    type = cached->first;
    literal = cached->second;
}

QString GenerationState::storageType(QString const& typeName) const
{
    auto cached = m_StorageTypes.constFind(typeName);
    if (cached != m_StorageTypes.constEnd())
        return cached.value();
    QString result = typeName;
    if (auto enumeration = library->get(typeName).dynamicCast<MetaEnum const>())
        result = enumeration->type;
    else if (typeName.isEmpty())
        result = QStringLiteral("int");
    m_StorageTypes.insert(typeName, result);
    return result;
}

QString GenerationState::valueType(QSharedPointer<BaseObject> const& node) const
{
    auto cached = m_ValueTypes.constFind(node.data());
    if (cached != m_ValueTypes.constEnd())
        return cached.value();
    QString const type
        = storageType(MetaVariable::standardizeType(node->getProperty(QStringLiteral("_type")).toString()));
    m_ValueTypes.insert(node.data(), type);
    return type;
}

MetaType const* GenerationState::metaType(QString const& typeName) const
{
    if (typeName.isEmpty())
        return nullptr;
    auto cached = m_MetaTypes.constFind(typeName);
    if (cached != m_MetaTypes.constEnd())
        return cached.value();
    // The catalogue keeps its entries alive for the whole generation.
    MetaType const* type = dynamic_cast<MetaType const*>(library->get(typeName).data());
    m_MetaTypes.insert(typeName, type);
    return type;
}
