/*
 * Writes the opening part of a generated component: annotations and the struct go to the header
 * text, while default functions, prototypes, the slot table and the initializer go to the source
 * text. The steps run in a fixed order and fill one Declarations value that is handed back to the
 * caller. Struct and initializer both stay open from their heads until writeEnds, so that each
 * member can add its field and its start value side by side. The slots must be planned before the
 * slot table and the ends, and the no-op name chosen before the members are written.
 */
#include "DeclarationEmitter.h"

#include "AnnotationText.h"
#include "ChildAllocationEmitter.h"
#include "CodeText.h"
#include "GenerationState.h"
#include "GeneratorHelpers.h"
#include "LogicCodesmith.h"
#include "NodeSummary.h"
#include "ResolvedConnection.h"

#include <LogicDocument.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaMethod.h>
#include <MetaType.h>
#include <MetaVariable.h>
#include <WidgetDocument.h>

namespace {

// White space as the regular expressions of Qt read "\s": the ASCII
// space, tab, line feed, vertical tab, form feed and carriage return.
bool isSpace(ushort c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the text is well-formed UTF-16 (every surrogate paired).
bool isWellFormed(QString const& text)
{
    ushort const* c = text.utf16();
    int const size = text.size();
    for (int i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(c[i])) {
            if (i + 1 == size || !QChar::isLowSurrogate(c[i + 1]))
                return false;
            // Steps over the low half of the pair, which the next round would otherwise take for
            // an unpaired one.
            ++i;
        } else if (QChar::isLowSurrogate(c[i])) {
            return false;
        }
    }
    return true;
}

// The position of a trailing array dimension ("[4]") in a type text, or -1:
// the text ends in '[', optional white space, decimal digits, optional
// white space, ']' and optional white space. Only the last '[' can open
// such an ending. Text that is no well-formed UTF-16 has none, as a regular
// expression would find none in it.
int arraySuffix(QString const& type)
{
    // For "float[ 4 ]" this is 5: the scan passes the blank, the digit, the blank and the bracket,
    // reaches the end and returns 5. "float[]" has no digit and "float[4]x" has text left over, so
    // both give -1.
    int const open = type.lastIndexOf(QLatin1Char('['));
    if (open < 0)
        return -1;
    ushort const* c = type.utf16();
    int const size = type.size();
    int i = open + 1;
    while (i < size && isSpace(c[i]))
        ++i;
    int const digits = i;
    while (i < size && c[i] >= '0' && c[i] <= '9')
        ++i;
    if (i == digits)
        return -1;
    while (i < size && isSpace(c[i]))
        ++i;
    if (i == size || c[i] != ']')
        return -1;
    ++i;
    while (i < size && isSpace(c[i]))
        ++i;
    // The check for well-formed text reads the whole string, so it runs last and only once the
    // ending has matched.
    return i == size && isWellFormed(type) ? open : -1;
}

} // namespace

DeclarationEmitter::DeclarationEmitter(
    GenerationState& state, GeneratorHelpers& helpers, ChildAllocationEmitter& children)
    : s(state)
    , m_Helpers(helpers)
    , m_Children(children)
{ }

Declarations DeclarationEmitter::write(NodeSummary const& summary, std::vector<ResolvedConnection const*> const& wires)
{
    // The steps share this member, so it is reset first: the move at the end leaves it in an
    // unspecified state for the next call.
    m_Declared = Declarations();
    writeNoopAndExterns();
    // The initializer refers to the defaults, the no-op, the slot table and the container function
    // by name, and C needs those declared before they are used. They are therefore written before
    // its head opens.
    writeInputDefaults();
    writeInstanceGetters();
    planSlots(summary);
    writeSlotTable();
    writeChildPrototypes();
    writeContainerPrototype();
    writeClassId();
    writeTypeAnnotation();
    writeStructHead();
    writeInitializerHead();
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it)
        writeMember(it.key());
    writeEnds();
    writeHelperPrototypes();
    checkDuplicateDataInputs(wires);
    return std::move(m_Declared);
}

QSharedPointer<ContainerObject> DeclarationEmitter::widgetContainer() const
{
    // Looked up, never created: generating leaves the document as it is.
    for (QSharedPointer<BaseObject> const& child : s.document->getChildren()) {
        // The first direct child of this type settles the answer, even if the cast then gives
        // null. The document's own search is asked only when no direct child matches.
        if (child->getTypeName() == QLatin1String("_WidgetContainer"))
            return child.dynamicCast<ContainerObject>();
    }
    return s.document->findChildByType(QStringLiteral("_WidgetContainer")).dynamicCast<ContainerObject>();
}

void DeclarationEmitter::writeDeclaration(QString const& type, QString const& name)
{
    // C puts an array dimension behind the name: the type "float[4]" and the name "Gain" become
    // "float Gain[4]". A type without a bracket is written as it is.
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    if (bracket < 0)
        s.header() << type << ' ' << name;
    else
        s.header() << QStringView(type).left(bracket) << ' ' << name << QStringView(type).mid(bracket);
}

QString DeclarationEmitter::storedType(QString const& text) const
{
    // Only the part before the dimension is standardized and turned into a storage type, as the
    // dimension is not part of a type name. Blanks and tabs are dropped from the dimension, so "[
    // 4 ]" becomes "[4]".
    int const suffix = arraySuffix(text);
    if (suffix < 0)
        return s.storageType(s.standardized(text));
    return s.storageType(s.standardized(text.left(suffix)))
        + text.mid(suffix).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
}

QString DeclarationEmitter::variableType(QSharedPointer<BaseObject> const& node, QString const& literalType) const
{
    // The type that comes with the literal is used unless the node's own _type text ends in an
    // array dimension; then that text decides, so that the dimension is kept.
    QString const& raw = s.propertyText(node, QStringLiteral("_type"));
    return arraySuffix(raw) < 0 ? literalType : storedType(raw);
}

void DeclarationEmitter::writeNoopAndExterns()
{
    // The name chosen here is what writeMember assigns to each signal member, so that a signal can
    // be called before anyone has connected it.
    if (s.library->get(QStringLiteral("Vx_Kro_Noop"))) {
        m_NoopName = QStringLiteral("Vx_Kro_Noop");
        s.source() << "extern void " << m_NoopName << "(void *context);\n";
    } else {
        // Not static: a document without signals would leave it unused.
        m_NoopName = s.typeName + QStringLiteral("__Noop");
        s.source() << "void " << m_NoopName << "(void *context) { }\n";
    }
    if (s.isApplication) {
        s.source() << "extern vx_int16_t VX_DispWidth;\n";
        s.source() << "extern vx_int16_t VX_DispHeight;\n";
        // Declared as the library declares it: an empty parameter list
        // would not agree with a parameter that C widens (a vx_bool_t), and
        // compilers stop at such a pair. A macro has nothing to declare.
        QString const popup = QStringLiteral("Vx_Kro_Spinner_Popup");
        // The cast gives null when the library has no such entry or the entry is not a function,
        // and then nothing is declared.
        auto const* function = dynamic_cast<MetaFunction const*>(s.library->get(popup).data());
        if (function && !function->isInline)
            s.source() << "extern " << functionPrototype(popup, *function) << ";\n";
    }
}

void DeclarationEmitter::writeInputDefaults()
{
    // Static: the names join the type and node names with underscores, so
    // documents "A" with an input "B_C" and "A_B" with an input "C" would
    // both define A_B_C__Default in one program. Only the initializer refers
    // to them.
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
        QSharedPointer<BaseObject> const& node = it.key();
        NodeRecord::TypeTag const tag = it.value().tag;
        QString const& name = it.value().name;
        // An input gets a function that returns its default, a writer one that takes the value and
        // drops it. For a type Panel with an input Size the name is Panel_Size__Default.
        // writeMember builds the same names again when it fills the pointers, so both places must
        // change together.
        if (tag == NodeRecord::BlockInput) {
            NodeRecord::Literal const& rendered = s.literalOf(node, QStringLiteral("default"));
            s.source() << "static " << rendered.type << ' ' << s.typeName << '_' << name
                       << "__Default(void *context) { return " << rendered.literal << "; }\n";
        } else if (tag == NodeRecord::BlockWriter) {
            s.source() << "static void " << s.typeName << '_' << name << "__Noop(void *context, "
                       << s.literalOf(node, QStringLiteral("value")).type << " value) { }\n";
        }
    }
    s.source() << '\n';
}

void DeclarationEmitter::writeInstanceGetters()
{
    NodeRecordMap::Part const nodes = s.records().instancesAndFunctions();
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        QSharedPointer<BaseObject> const& node = it.key();
        if (it.value().kind != NodeRecord::InstanceNode)
            continue;
        QSharedPointer<MetaObject const> const& meta = it.value().meta;
        for (auto p = meta->properties.cbegin(); p != meta->properties.cend(); ++p) {
            MetaProperty const& property = p.value();
            // Static properties and those marked as variables get no getter.
            if (property.isStatic || property.variable)
                continue;
            QString const function = s.typeName + QLatin1Char('_') + it.value().name + QLatin1Char('_') + p.key()
                + QStringLiteral("__Property");
            NodeRecord::Literal const& rendered = s.literalOf(node, p.key());
            // A wired property gets only a prototype here. An unwired one gets a complete function
            // when its text differs from the library's default. At the default nothing is written,
            // so code that uses the getter's name must test the same conditions, or it would name
            // a function that does not exist.
            if (it.value().hasWire(NodeRecord::InputWire, p.key()))
                s.source() << "static " << rendered.type << ' ' << function << "(void *context);\n";
            else if (node->getPropertyText(p.key()) != property.defaultValue.toString())
                s.source() << "static " << rendered.type << ' ' << function << "(void *context) { return "
                           << rendered.literal << "; }\n";
        }
    }
    s.source() << '\n';
}

void DeclarationEmitter::planSlots(NodeSummary const& summary)
{
    // A document that is neither actor nor application keeps an empty slot list, so the later
    // steps find no declared slot and writeEnds adds no Initialize call.
    if (!s.isActor && !s.isApplication)
        return;
    // The order matters beyond reading: writeSlotTable fills a C struct by position from this
    // list. For a widget it runs Initialize, Start, Enable, Update, Render, Idle, Disable, End,
    // and moving a name would put a function into another slot's field.
    m_Declared.slotList << QStringLiteral("Initialize") << QStringLiteral("Start");
    if (s.isWidget)
        m_Declared.slotList << QStringLiteral("Enable");
    m_Declared.slotList << QStringLiteral("Update");
    if (s.isWidget || s.isApplication)
        m_Declared.slotList << QStringLiteral("Render");
    m_Declared.slotList << QStringLiteral("Idle");
    if (s.isWidget)
        m_Declared.slotList << QStringLiteral("Disable");
    m_Declared.slotList << QStringLiteral("End");

    for (QString const& slot : m_Declared.slotList) {
        // An application gets a body for each listed slot. Other documents get one when a node
        // needs the slot, or when the summary shows work that belongs there: lazy children for
        // Start, updates or transient lazy children for Update, static child widgets for End.
        bool body = s.isApplication || m_Helpers.anyNodeNeedsSlot(slot);
        if (!body) {
            body = (slot == QLatin1String("Start") && summary.hasLazyChild)
                || (slot == QLatin1String("Update") && (summary.needsUpdate || summary.hasTransientLazyChild))
                || (slot == QLatin1String("End") && summary.hasStaticChildWidget);
        }
        if (body) {
            m_Declared.bodySlots.insert(slot);
            m_Declared.declaredSlots.insert(slot);
        } else if (summary.slotNamedNodes.contains(slot)) {
            // A node bearing the slot's name makes the slot declared although no body is planned
            // for it. The slot table then names the document's own function instead of the
            // library's.
            m_Declared.declaredSlots.insert(slot);
        }
    }
    for (QString const& slot : m_Declared.slotList)
        s.reserveName(slot);
}

void DeclarationEmitter::writeSlotTable()
{
    // This runs before the test for a widget, so the name is set for other documents as well. If
    // several records are marked, the last one visited gives the name; an empty name means there
    // is no container function, which is what later steps test.
    for (auto it = s.records().cbegin(); it != s.records().cend(); ++it) {
        if (it.value().containerInput)
            m_Declared.containerFunctionName
                = s.typeName + QLatin1Char('_') + it.value().name + QStringLiteral("__Container");
    }
    if (!s.isWidget)
        return;
    m_SlotTableName = QStringLiteral("s_") + s.typeName + QStringLiteral("__Slots");
    s.reserveName(m_SlotTableName);
    s.source() << "static Vx_Kro_WidgetSlots " << m_SlotTableName << " = {\n";
    for (QString const& slot : m_Declared.slotList) {
        // A slot without its own function falls back to the library's function for that slot, so
        // no entry is left out and the positions hold. A widget Panel that declares just Update
        // gets Panel_Update there and Vx_Kro_Widget_Render for Render. The casts give the entries
        // one common type, since a function may take a typed context.
        if (m_Declared.declaredSlots.contains(slot))
            s.source() << "\t(void(*)(void *))" << s.typeName << '_' << slot << ",\n";
        else
            s.source() << "\t(void(*)(void *))Vx_Kro_Widget_" << slot << ",\n";
    }
    s.source() << "};\n\n";
}

void DeclarationEmitter::writeChildPrototypes()
{
    NodeRecordMap::Part const nodes = s.records().instancesAndFunctions();
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it.value().kind != NodeRecord::InstanceNode)
            continue;
        // Instance records must have their logic set; it is read here unchecked.
        MetaLogicObject const* logic = it.value().logic;
        QString const prefix = s.typeName + QLatin1Char('_') + it.value().name + QLatin1Char('_');
        for (auto g = logic->signalCallbacks.cbegin(); g != logic->signalCallbacks.cend(); ++g) {
            // Unwired signals, and unwired writers below, are skipped: a static function that is
            // declared but never defined draws a compiler warning. Code that defines or assigns
            // these functions has to go by the same wires.
            if (it.value().hasWire(NodeRecord::SignalWire, g.key()))
                s.source() << "static void " << prefix << g.key() << "__Signal(void *context);\n";
        }
        for (auto w = logic->writerVariables.cbegin(); w != logic->writerVariables.cend(); ++w) {
            if (it.value().hasWire(NodeRecord::WriterWire, w.key()))
                s.source() << "static void " << prefix << w.key() << "__Writer(void *context, "
                           << s.storageType(w.value().type) << " value);\n";
        }
    }
    s.source() << '\n';
}

void DeclarationEmitter::writeContainerPrototype()
{
    if (!m_Declared.containerFunctionName.isEmpty())
        s.source() << "Vx_Kro_Widget *" << m_Declared.containerFunctionName << "(void *context);\n\n";
}

void DeclarationEmitter::writeClassId()
{
    if (!s.isWidget)
        return;
    QString const symbol = LogicCodesmith::makeClassIdSymbol(s.typeName);
    // The initializer assigns this symbol to ClassId and gets it from the same function, so the
    // two cannot drift apart.
    s.header() << "#define " << symbol << ' ' << LogicCodesmith::makeClassIdValue(s.typeName) << '\n';
    s.header() << "KRO_SYMBOL(" << symbol << ", Type = kro_classid_t)\n";
    s.header() << '\n';
}

void DeclarationEmitter::writeTypeAnnotation()
{
    QSharedPointer<LogicDocument> const& document = s.document;
    // Trimmed before the test, so a comment made of blanks writes nothing rather than an empty
    // block.
    QString const comment = document->getPropertyText(QStringLiteral("comment")).trimmed();
    if (!comment.isEmpty())
        s.header() << "/* " << CodeText::blockComment(comment) << " */\n";

    // The flags can overlap, so the order decides: application wins over widget, and widget over
    // actor. Testing for an actor first would annotate a widget that is also an actor as
    // KRO_ACTOR.
    char const* macro = s.isApplication ? "KRO_APPLICATION"
        : s.isWidget                    ? "KRO_WIDGET"
        : s.isActor                     ? "KRO_ACTOR"
                                        : "KRO_LOGIC";
    s.header() << macro << '(' << s.typeName << ", Include = " << AnnotationText::quoted(s.headerFileName);
    s.header() << ", Callback";
    QString const displayName = document->getPropertyText(QStringLiteral("displayName"));
    if (!displayName.isEmpty())
        s.header() << ", DisplayName = " << AnnotationText::quoted(displayName);
    // Category and default signal are written as bare words, so they are made into identifiers:
    // "My Tools" becomes My_Tools. Display name and icon are free text and are quoted instead. An
    // empty result leaves the key out altogether.
    QString const category = CodeText::identifier(document->getPropertyText(QStringLiteral("category")));
    if (!category.isEmpty())
        s.header() << ", Category = " << category;
    QString const defaultSignal = CodeText::identifier(document->getPropertyText(QStringLiteral("defaultSignal")));
    if (!defaultSignal.isEmpty())
        s.header() << ", DefaultSignal = " << defaultSignal;
    QString const icon = document->getPropertyText(QStringLiteral("icon"));
    if (!icon.isEmpty())
        s.header() << ", Icon = " << AnnotationText::quoted(icon);
    if (s.isWidget) {
        // Position and size are left out when there is no container; a property that does not
        // convert to a number is written as 0. writeInitializerHead writes the same four values
        // into the widget, so a change here usually belongs there too.
        if (QSharedPointer<ContainerObject> container = widgetContainer()) {
            s.header() << ", X = " << container->getProperty(QStringLiteral("x")).toInt();
            s.header() << ", Y = " << container->getProperty(QStringLiteral("y")).toInt();
            s.header() << ", Width = " << container->getProperty(QStringLiteral("width")).toInt();
            s.header() << ", Height = " << container->getProperty(QStringLiteral("height")).toInt();
        }
        QString const purpose = document->getPropertyText(QStringLiteral("purpose"));
        // Any other purpose adds no key.
        if (purpose == QLatin1String("Layout"))
            s.header() << ", Layout";
        else if (purpose == QLatin1String("Page"))
            s.header() << ", Page";
        if (document->getProperty(QStringLiteral("backToFront")).toBool())
            s.header() << ", BackToFront";
    }
    s.header() << ")\n";
}

void DeclarationEmitter::writeStructHead()
{
    s.header() << "typedef struct\n{\n";
    // The union puts Owner and Widget at the very start of the struct, so a pointer to the struct
    // can be cast to Vx_Kro_Widget *, as the initializer does. Other documents also begin with
    // Owner, which keeps it in the same place for both kinds. Nothing may be written before it.
    if (s.isWidget)
        s.header() << "\tunion\n\t{\n\t\tvoid *Owner;\n\t\tVx_Kro_Widget Widget;\n\t};\n";
    else
        s.header() << "\tvoid *Owner;\n";

    NodeRecordMap::Part const nodes = s.records().instancesAndFunctions();
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        // This comes ahead of the member loop, so whatever the children need in the struct stands
        // before the fields.
        if (it.value().kind == NodeRecord::InstanceNode)
            m_Children.writeChildFunctions(it.key());
    }
}

void DeclarationEmitter::writeInitializerHead()
{
    s.source() << "void " << s.typeName << "__Initializer(" << s.typeName << " *context)\n{\n";
    if (s.isWidget) {
        // The base initializer has to run first, as it could otherwise overwrite the class id,
        // slots and geometry assigned below.
        s.source() << "\tVx_Kro_Widget__Initializer((Vx_Kro_Widget *)context);\n";
        s.source() << "\tcontext->Widget.ClassId = " << LogicCodesmith::makeClassIdSymbol(s.typeName) << ";\n";
        s.source() << "\tcontext->Widget.Slots = &" << m_SlotTableName << ";\n";
        if (QSharedPointer<ContainerObject> container = widgetContainer()) {
            s.source() << "\tcontext->Widget.LocalX = " << container->getProperty(QStringLiteral("x")).toInt() << ";\n";
            s.source() << "\tcontext->Widget.LocalY = " << container->getProperty(QStringLiteral("y")).toInt() << ";\n";
            s.source() << "\tcontext->Widget.LocalWidth = " << container->getProperty(QStringLiteral("width")).toInt()
                       << ";\n";
            s.source() << "\tcontext->Widget.LocalHeight = " << container->getProperty(QStringLiteral("height")).toInt()
                       << ";\n";
        }
    } else {
        s.source() << "\tcontext->Owner = 0;\n";
    }
}

void DeclarationEmitter::writeMember(QSharedPointer<BaseObject> const& node)
{
    NodeRecord const& record = s.record(node);
    QString const& N = record.name;
    QString const& T = s.typeName;
    // Members and their initialization stand one level into the struct and
    // the initializer.
    GenerationState::IndentScope const member(s, 1);

    // Builtin nodes are told apart by their tag: inputs, signals, variables, writers and watchers
    // add members, and a builtin with another tag adds none.
    if (record.kind == NodeRecord::BuiltinNode) {
        if (record.tag == NodeRecord::BlockInput) {
            m_Helpers.writeMemberAnnotation(node, QStringLiteral("KRO_INPUT"), QStringLiteral("default"), true);
            s.header() << '\t' << s.valueType(node) << "(* " << N << ")(void *context);\n";
            // The pointer starts at the function from writeInputDefaults, so reading the input
            // works before an owner has set it.
            s.source() << "\tcontext->" << N << " = " << T << '_' << N << "__Default;\n";
        } else if (record.tag == NodeRecord::BlockSignal) {
            m_Helpers.writeNodeComment(node, QStringLiteral("\t"));
            s.header() << "\tKRO_SIGNAL(" << N << ")\n";
            s.header() << "\tvoid(* " << N << ")(void *context);\n";
            s.source() << "\tcontext->" << N << " = " << m_NoopName << ";\n";
        } else if (record.tag == NodeRecord::BlockVariable) {
            NodeRecord::Literal const& rendered = s.literalOf(node, QStringLiteral("value"));
            QString const& literal = rendered.literal;
            QString const declared = variableType(node, rendered.type);
            // C cannot assign to an array, so for an array the assignment is written as a comment:
            // the literal stays readable in the generated text but sets nothing.
            bool const array = declared.contains(QLatin1Char('['));
            m_Helpers.writeMemberAnnotation(node, QStringLiteral("KRO_VARIABLE"), QStringLiteral("value"), true);
            s.header() << '\t';
            writeDeclaration(declared, N);
            s.header() << ";\n";
            s.source() << '\t' << (array ? "// " : "") << "context->" << N << " = " << literal << ";\n";
        } else if (record.tag == NodeRecord::BlockWriter) {
            m_Helpers.writeMemberAnnotation(node, QStringLiteral("KRO_WRITER"), QString(), false);
            s.header() << "\tvoid(* " << N << ")(void *context, " << s.valueType(node) << " value);\n";
            s.source() << "\tcontext->" << N << " = " << T << '_' << N << "__Noop;\n";
        } else if (record.tag == NodeRecord::Watcher) {
            QStringList const& variables = s.watchedTexts(node);
            // Members are named by position: a watcher N with two texts gets N__0 and N__1. Code
            // that reads them must go through the texts in the same order.
            for (int i = 0; i < variables.size(); ++i) {
                QString const member = CodeText::numbered(N, QLatin1String("__"), i);
                s.header() << '\t';
                writeDeclaration(storedType(GenerationState::watchedType(variables.at(i))), member);
                s.header() << ";\n";
                s.source() << "\tcontext->" << member << " = 0;\n";
            }
        }
    } else if (record.kind == NodeRecord::InstanceNode) {
        // Read here alone: the members of most nodes need only their
        // records, and a large document's nodes have left the cache.
        QString const& type = node->getTypeName();
        // A dynamic child is held by pointer and starts as null, since it does not exist yet. A
        // static child is embedded by value, so it is initialized in place and its complete type
        // must be known to the header.
        if (record.dynamic) {
            s.header() << '\t' << type << " *" << N << ";\n";
            s.source() << "\tcontext->" << N << " = 0;\n";
        } else {
            s.header() << '\t' << type << ' ' << N << ";\n";
            m_Children.initStaticChild(node);
        }
    } else if (MetaFunction const* function = record.function) {
        // Only a buffered result needs a place in the struct; a function without one adds no
        // member.
        if (function->buffered) {
            s.header() << '\t' << s.storageType(function->returnType) << ' ' << N << ";\n";
            QVariant const initial = node->getProperty(QStringLiteral("_initial"));
            // A missing or empty start value is no error: the warning goes to the log and, as a
            // comment, into the generated source, and no assignment is written for the member.
            if (!initial.isValid() || initial.toString().isEmpty()) {
                s.log(ErrorTypeWarning, N + QStringLiteral(" buffered output is not initialized\n"));
                s.source() << "\t// WARNING: context->" << N << " buffered output is not initialized\n";
            } else {
                QString literal;
                LogicCodesmith::makeLiteralOverrideType(
                    s.library, function->returnType, literal, node, QStringLiteral("_initial"));
                s.source() << "\tcontext->" << N << " = " << literal << ";\n";
            }
        }
    }
}

void DeclarationEmitter::writeEnds()
{
    // Both calls receive the context, so they come after the start values of the members, which
    // the called functions may read. The container is set before Initialize runs, so Initialize
    // can already use it.
    if (!m_Declared.containerFunctionName.isEmpty())
        s.source() << "\tcontext->Widget.Container = " << m_Declared.containerFunctionName << "(context);\n";
    if (m_Declared.declaredSlots.contains(QStringLiteral("Initialize")))
        s.source() << '\t' << s.typeName << "_Initialize(context);\n";
    s.source() << "}\n\n";
    // The initializer's prototype names the type, so it must follow the line that ends the
    // typedef.
    s.header() << "} " << s.typeName << ";\n\n";
    s.header() << "void " << s.typeName << "__Initializer(" << s.typeName << " *context);\n\n";
}

void DeclarationEmitter::writeHelperPrototypes()
{
    QStringList functionTypes;
    // Only instances and functions have helpers.
    NodeRecordMap::Part const nodes = s.records().instancesAndFunctions();
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        QSharedPointer<BaseObject> const& node = it.key();
        NodeRecord const& record = it.value();
        QString const& N = record.name;
        // A helper is declared only for an actor child whose _active input is wired, and only
        // inside an actor or application. Its name goes into returnHelpers next to those of return
        // values, so that set covers more than returns.
        if (record.kind == NodeRecord::InstanceNode && (s.isActor || s.isApplication) && record.actorType
            && record.hasWire(NodeRecord::InputWire, QStringLiteral("_active"))) {
            QString const helper = s.typeName + QLatin1Char('_') + N + QStringLiteral("__active");
            // Not static: nothing in the generated code calls it yet, and an
            // unused static function would be warned about.
            s.source() << "int " << helper << '(' << s.typeName << " *context);\n";
            m_Declared.returnHelpers.insert(helper);
        } else if (MetaFunction const* function = record.kind == NodeRecord::FunctionNode ? record.function : nullptr) {
            // Types are gathered once each, in the order first met, so two nodes calling one
            // function lead to a single prototype below.
            if (!functionTypes.contains(node->getTypeName()))
                functionTypes.append(node->getTypeName());
            QString const& result = s.storageType(function->returnType);
            MetaType const* resultType = s.metaType(result);
            bool const isVoid = resultType && resultType->nativeType == MetaVariable::NativeVoid;
            // A helper is for a result that several places read: one consumer gets none, two get
            // one. A void function has no result, and a buffered one already has its struct
            // member. A type the library does not know counts as not void.
            if (!isVoid && !function->buffered && m_Helpers.countConsumers(node, QStringLiteral("_return")) > 1) {
                QString const helper = s.typeName + QLatin1Char('_') + N + QStringLiteral("__return");
                s.source() << "static " << result << ' ' << helper << '(' << s.typeName << " *context);\n";
                m_Declared.returnHelpers.insert(helper);
            }
        }
    }
    if (!m_Declared.returnHelpers.isEmpty())
        s.source() << '\n';

    for (QString const& name : functionTypes) {
        QSharedPointer<MetaObject const> const meta = s.library->get(name);
        auto const* function = dynamic_cast<MetaFunction const*>(meta.data());
        // Nothing is declared for an inline function, nor for a name that the library does not
        // hold as a function.
        if (!function || function->isInline)
            continue;
        s.source() << functionPrototype(name, *function) << ";\n";
    }
    if (!functionTypes.isEmpty())
        s.source() << '\n';
}

QString DeclarationEmitter::functionPrototype(QString const& name, MetaFunction const& function) const
{
    QStringList parameters;
    // A method takes its context as first parameter, ahead of the listed ones: with the context
    // type Panel and one int parameter the list reads "Panel *context, int". Listed parameters
    // appear by type alone, as a prototype needs no names.
    if (auto const* method = dynamic_cast<MetaMethod const*>(&function))
        parameters.append(method->context + QStringLiteral(" *context"));
    for (QString const& parameter : function.parameters)
        parameters.append(s.storageType(function.properties.value(parameter).type));
    return s.storageType(function.returnType) + QLatin1Char(' ') + name + QLatin1Char('(')
        + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Besides checking, this fills dataInputs. The wires must arrive sorted: a repeat that did not
// directly follow its twin would go unreported and replace the earlier wire in dataInputs.
void DeclarationEmitter::checkDuplicateDataInputs(std::vector<ResolvedConnection const*> const& wires)
{
    // In the order of the wires, all wires to one connector of one target
    // uuid are next to each other (the order compares the target and its
    // connector before the wire's own uuid), so a data wire repeats an
    // input exactly when it names the same target uuid and connector as the
    // data wire before it.
    m_Declared.dataInputs.reserve(s.records().size());
    ResolvedConnection const* previous = nullptr;
    for (ResolvedConnection const* wire : wires) {
        ResolvedConnection const& resolved = *wire;
        // Wires of other kinds are skipped without touching previous, so a data wire is still
        // compared with the last data wire before them.
        switch (resolved.kind) {
        case Connection::OutputInput:
        case Connection::InputInput:
        case Connection::VariableInput:
        case Connection::OutputVariable:
        case Connection::InputVariable:
        case Connection::VariableVariable:
            break;
        default:
            continue;
        }
        QString const& connector = resolved.targetConnector();
        // The first wire wins: a repeat is reported and dropped before it can replace the stored
        // one. Since previous stays as it is, three wires to one input give two errors. The
        // target's uuid is compared rather than its node, so repeats to a missing target are found
        // as well.
        if (previous && previous->targetUuid == resolved.targetUuid && previous->targetConnector() == connector) {
            s.log(ErrorTypeError, QStringLiteral("Duplicate data input to ") + connector + QLatin1Char('\n'));
            continue;
        }
        previous = &resolved;
        // A wire without a target node cannot be stored, because the inputs are found by the
        // address of the node.
        if (resolved.target)
            m_Declared.dataInputs.add(resolved);
    }
}
