#pragma once

#include "CodeStream.h"
#include "codesmith_export.h"
#include "NameSet.h"
#include "NodeRecord.h"
#include "NodeRecordMap.h"
#include "NodeTypeFacts.h"
#include "PropertyDefaultTexts.h"
#include "PropertyLiteral.h"
#include "TextArena.h"
#include "TextKeyedCache.h"

#include <ErrorType.h>
#include <LogicNodeCatalogue.h>

#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

class LogicDocument;
class MetaLibrary;
class WidgetPropertyTables;
struct MetaType;

// What every pass and emitter of one generation of one document works on:
// the document and its kind (fixed when the state is made), the node
// records the run's passes filled (read only here), the names taken, the two
// texts being written and the level of indentation. Also the small
// operations every emitter needs: statement framing, unique names, storage
// types and the call-depth guard. Its changing parts are private and change
// only through those operations. What one pass finds for later ones is
// handed on by the run, not kept here; the emitters know each other through
// their constructors.
class CODESMITH_EXPORT GenerationState
{
public:
    using LogFunction = std::function<void(ErrorType, QString const&)>;

    // Counts one emitter level for as long as it lives; stopped() tells the
    // emitter to write nothing because the depth limit was passed.
    class DepthGuard
    {
    public:
        explicit DepthGuard(GenerationState& state)
            : m_State(state)
            , m_Stopped(++state.m_CallDepth > MaxCallDepth || state.m_DepthExceeded)
        {
            if (m_Stopped)
                m_State.passDepth();
        }
        ~DepthGuard() { --m_State.m_CallDepth; }
        DepthGuard(DepthGuard const&) = delete;
        DepthGuard& operator=(DepthGuard const&) = delete;
        bool stopped() const { return m_Stopped; }

    private:
        GenerationState& m_State;
        bool m_Stopped;
    };

    // Writes statements at a level of indentation for as long as it lives,
    // then at the level before, whatever blocks were left open meanwhile.
    class IndentScope
    {
    public:
        IndentScope(GenerationState& state, int level);
        ~IndentScope();
        IndentScope(IndentScope const&) = delete;
        IndentScope& operator=(IndentScope const&) = delete;

    private:
        GenerationState& m_State;
        int m_Outer;
    };

    // The nesting of emitter calls beyond which a graph counts as cyclic.
    static constexpr int MaxCallDepth = 128;
    // The most branches a sequence node calls; a larger count is an error
    // (every branch is written out, so a count of millions would keep the
    // generation busy for minutes).
    static constexpr int MaxSequenceCount = LogicNodeCatalogue::MaxListSize;

    // `typeName` is the C type name of the document, `headerFileName` the
    // name its source includes the header by. `records` is the run's, which
    // must outlive the state. `nodeTypes`, when given, is what earlier
    // generations learnt of the same catalogue, readied for this one
    // (NodeTypeFacts::startGeneration); the state makes its own otherwise.
    GenerationState(MetaLibrary const* library, WidgetPropertyTables const& tables, LogFunction log,
        QSharedPointer<LogicDocument> document, QString typeName, QString headerFileName, NodeRecordMap const& records,
        NodeTypeFacts* nodeTypes = nullptr);
    ~GenerationState();
    GenerationState(GenerationState const&) = delete;
    GenerationState& operator=(GenerationState const&) = delete;

    void log(ErrorType type, QString const& message) const;

    // The record of a node. A node without one (outside the document's
    // containers) gets an empty one that only knows the node's type.
    NodeRecord const& record(QSharedPointer<BaseObject> const& node) const
    {
        // An emitter asks about the node it works on several times running.
        if (node.data() == m_LastNode)
            return *m_LastRecord;
        if (NodeRecord const* held = m_Records.recordOf(node.data())) {
            m_LastNode = node.data();
            m_LastRecord = held;
            return *held;
        }
        return findOrMakeRecord(node);
    }
    // The record of a node of `records`, or null.
    NodeRecord const* findRecord(QSharedPointer<BaseObject> const& node) const;
    // Fills what a record knows of the node's type and kind of object, and
    // returns the type.
    NodeTypeFacts::Type& learnType(NodeRecord& record, QSharedPointer<BaseObject> const& node) const;
    // What this generation knows of node types and type texts.
    NodeTypeFacts& nodeTypes() const { return m_NodeTypes; }
    NodeRecord::Kind kindOf(QSharedPointer<BaseObject> const& node) const { return record(node).kind; }
    QString const& nameOf(QSharedPointer<BaseObject> const& node) const { return record(node).name; }

    // Statement framing.
    // As many tabs as the current level.
    QString const& indentation() const
    {
        int const level = m_IndentLevel > 0 ? m_IndentLevel : 0;
        return level < m_Indentations.size() ? m_Indentations.at(level) : makeIndentation(level);
    }
    void beginStatement(QString const& type, QStringView target, QString const& declaredType, bool asReturn);
    void endStatement();
    void writeStatement(
        QString const& type, QStringView target, QString const& declaredType, bool asReturn, QString const& expression);
    // Opens "{" at the current level and raises it; closes with "}". Besides
    // IndentScope, the only way the level changes.
    void openBlock();
    void closeBlock();

    // Names. Every name the generated C defines is taken through these, so
    // that no two definitions collide and no node shadows one.
    // A C identifier made from the base name that no other name of this
    // generation uses; it is reserved from now on. The text lives as long
    // as the state: for the locals of generated functions, which are only
    // written out.
    QStringView uniqueLocalName(QString const& base);
    // The same for a base that is an identifier already (sanitize leaves it
    // as it is) and mostly used once, such as a node's name: the name itself
    // is tried first.
    QString uniqueName(QString const& base);
    // Takes a name as it is, whether or not it was taken before: for names
    // the generated C defines under a fixed form.
    void reserveName(QString const& name);
    // Whether a name is taken or reserved by C.
    bool isNameTaken(QStringView name) const;
    // Room for about `count` names, taken before the first.
    void expectNames(int count);

    // The C type and literal of a node's current value of a property
    // (LogicCodesmith::makeLiteral), rendered once per generation.
    void literal(
        QSharedPointer<BaseObject> const& node, QString const& property, QString& type, QString& literal) const;
    // The same in place; it lives as long as the generation.
    NodeRecord::Literal const& literalOf(QSharedPointer<BaseObject> const& node, QString const& property) const;

    // The C type that holds values of a catalogue type; it lives as long as
    // the generation, so emitters pass it up their chains without copies.
    QString const& storageType(QString const& typeName) const;
    // The type an emitter reports when it wrote nothing.
    static QString const& noType()
    {
        static QString const none;
        return none;
    }
    // Keeps a type text made while emitting for as long as the generation,
    // so it can be reported the way stored types are.
    QString const& keepType(QString type) const
    {
        m_MadeTypes.push_back(std::move(type));
        return m_MadeTypes.back();
    }
    // storageType of the standardized `_type` text of a node.
    QString const& valueType(QSharedPointer<BaseObject> const& node) const
    {
        NodeRecord const& known = record(node);
        return known.valueType ? *known.valueType : learnValueType(known, node);
    }
    // A node's value of a property as text, read once per generation: for
    // properties several emitters read, such as `_type`.
    QString const& propertyText(QSharedPointer<BaseObject> const& node, QString const& property) const;
    // The same, given the node's record.
    QString const& propertyText(NodeRecord const& record, BaseObject const& node, QString const& property) const;
    // BaseObject::getPropertyText, with the defaults of properties nodes do
    // not store read once per type: for properties read once per node.
    QString readPropertyText(BaseObject const& node, QString const& property) const
    {
        return m_DefaultTexts.read(node, property);
    }
    // The same for `count` properties (at most 16) at once: `texts` points
    // at each text, which is in `stored` when the node stores it and lives
    // as long as the generation otherwise.
    void readPropertyTexts(
        BaseObject const& node, QString const* properties, int count, QString* stored, QString const** texts) const
    {
        m_DefaultTexts.read(node, properties, count, stored, texts);
    }
    // Puts a text in place of a node's value of a property for the rest of
    // the generation (a checked replacement for a text that cannot be used).
    void replacePropertyText(QSharedPointer<BaseObject> const& node, QString const& property, QString const& text);
    // The texts of a watcher node's `variables`, in order, as written.
    QStringList const& watchedTexts(QSharedPointer<BaseObject> const& node) const;
    // The C type a watched text stands for: a text that is no type
    // (isTypeText) reads as "int".
    static QString const& watchedType(QString const& text);
    // MetaVariable::standardizeType, worked out once per text.
    QString const& standardized(QString const& type) const;
    // The catalogue's C type description of a type name, or null.
    MetaType const* metaType(QString const& typeName) const
    {
        if (typeName.isEmpty())
            return nullptr;
        if (MetaType const* const* cached = m_MetaTypes.find(typeName))
            return *cached;
        return learnMetaType(typeName);
    }

    MetaLibrary const* const library;
    WidgetPropertyTables const& tables;

    // The document and its kind.
    QSharedPointer<LogicDocument> const document;
    QString const typeName;
    QString const headerFileName;
    bool const isActor;
    bool const isWidget;
    bool const isApplication;

    // The records of the document's nodes, as the run's passes filled them.
    NodeRecordMap const& records() const { return m_Records; }

    // The two texts, which emitters append to through these streams.
    CodeStream& header() { return m_Header; }
    CodeStream& source() { return m_Source; }
    // Room for texts of about these lengths, so that they are not copied
    // over and over as they grow.
    void reserveTexts(int headerLength, int sourceLength);
    struct Texts
    {
        QString header;
        QString source;
    };
    // The finished texts, moved out: nothing is written after this.
    Texts takeTexts();

private:
    LogFunction m_Log;
    NameSet m_UsedNames;
    CodeStream m_Header;
    CodeStream m_Source;
    int m_IndentLevel = 0;
    // Filled by the run's record, name and connection passes.
    NodeRecordMap const& m_Records;
    // The nesting of emitter calls, kept by DepthGuard.
    int m_CallDepth = 0;
    bool m_DepthExceeded = false;
    // What is known of node types, the generation's own when none was lent.
    std::unique_ptr<NodeTypeFacts> m_OwnNodeTypes;
    NodeTypeFacts& m_NodeTypes;
    // Records of nodes without one of their own, made when first asked.
    mutable QHash<BaseObject const*, NodeRecord> m_Unrecorded;

    mutable QList<QSharedPointer<BaseObject>> m_UnrecordedNodes;
    // The slow paths of record(), indentation(), valueType() and metaType().
    NodeRecord const& findOrMakeRecord(QSharedPointer<BaseObject> const& node) const;
    QString const& makeIndentation(int level) const;
    QString const& learnValueType(NodeRecord const& record, QSharedPointer<BaseObject> const& node) const;
    MetaType const* learnMetaType(QString const& typeName) const;
    // Whether the node is a WidgetObject, asked once per class of object.
    bool isWidgetObject(BaseObject const& node) const;
    mutable std::vector<std::pair<std::type_info const*, bool>> m_WidgetClasses;
    // Reports the depth limit passed, once.
    void passDepth();
    // The node record() answered last, and its record.
    mutable BaseObject const* m_LastNode = nullptr;
    mutable NodeRecord const* m_LastRecord = nullptr;
    // Whether the name is one the numbered search of uniqueLocalName handed
    // out: those are not in m_UsedNames.
    bool isNumberedTaken(QStringView name) const;
    // The same, given the length of the name's stem if it has the numbered
    // form (-1 if not).
    bool isNumberedTaken(QStringView name, int stemLength) const;

    // Identifier to the first suffix number not yet known to be taken, so a
    // name used many times is not searched from 1 again: every number below
    // it is taken, by the numbered search or by a name reserved in that form.
    QHash<QString, int> m_NextSuffix;
    // The keys of m_NextSuffix, asked without making a text.
    NameSet m_NumberedStems;
    // Base texts whose own identifier was found taken: that identifier and
    // its entry in m_NextSuffix.
    struct TakenBase
    {
        QString name;
        int* nextSuffix;
        // Whether a name of the form `name`, '_' and a number was taken as
        // it is, worked out when m_NumberedFormNames was `namesSeen`: only
        // then can a candidate of the numbered search be in m_UsedNames.
        mutable int namesSeen = -1;
        mutable bool clashes = true;
    };
    TextKeyedCache<TakenBase> m_TakenBases;
    // The stems of the names taken as they are (in m_UsedNames) that have
    // the form the numbered search writes, and how many such names were
    // taken: most stems have none, and their candidates need not be looked
    // up one by one.
    NameSet m_NumberedFormStems;
    int m_NumberedFormNames = 0;
    QString m_LastNumberedFormStem;
    // Notes a name just added to m_UsedNames, given the length of its stem
    // if it has the numbered form (-1 if not).
    void noteTaken(QStringView name, int stemLength);
    // Catalogue answers, asked once per type name.
    mutable TextKeyedCache<QString> m_StorageTypes;
    mutable TextKeyedCache<MetaType const*> m_MetaTypes;
    // Literals already rendered, by type and value.
    mutable LiteralCache m_Literals;
    // The literals the records refer to (NodeRecord::literals); they stay
    // where they are as more are added.
    mutable std::deque<NodeRecord::Literal> m_LiteralStore;
    mutable std::deque<QString> m_MadeTypes;
    // What properties nodes do not store read as, kept with m_NodeTypes.
    PropertyDefaultTexts& m_DefaultTexts;
    // Indentation texts by level, made when first needed.
    mutable QVector<QString> m_Indentations;
    // The texts of the names uniqueLocalName handed out.
    TextArena m_LocalNames;
};
