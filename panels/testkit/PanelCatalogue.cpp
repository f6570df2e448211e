/*
 * Fills one library with the real meta objects of the application and a small synthetic set beside
 * them, so that panel tests find known names, defaults and flags. The constructor does all the
 * registering, and afterwards objects are made by type name through create(). Entries refer to one
 * another by name only: a property names its C type or enum, a function its parameters, an array
 * its partner. A misspelt name therefore compiles and shows up only when it is looked up.
 */
#include "PanelCatalogue.h"

#include "ActorDocument.h"
#include "ApplicationDocument.h"
#include "LogicDocument.h"
#include "MetaActorObject.h"
#include "MetaEnum.h"
#include "MetaFunction.h"
#include "MetaLogicObject.h"
#include "MetaRenderFunction.h"
#include "MetaType.h"
#include "MetaUpdateFunction.h"
#include "MetaWidgetObject.h"
#include "WidgetDocument.h"
#include "WorkcoreMetaObjects.h"

#include "BaseObject.h"
#include "ContainerObject.h"

#include <QColor>

namespace {

// Every synthetic entry is registered under this one source name, apart from the real ones.
const QString kSource = QStringLiteral("testkit.h");

// The type is a C type or enum name as registered in addCTypes(). An invalid QVariant as default
// means that there is none. Limits, array and variable flags are set by the caller on the returned
// copy.
MetaProperty property(const char* type, const QVariant& defaultValue, const char* displayName)
{
    MetaProperty p;
    p.displayName = QString::fromLatin1(displayName);
    p.type = QString::fromLatin1(type);
    p.defaultValue = defaultValue;
    return p;
}

// The C name serves as both key and display name. The native kind says how a value is stored and
// the edit kind how it is edited; the two are chosen separately, so one storage kind can have
// several editors.
void addCType(MetaLibrary* library, const char* name, int native, int edit, int fixedBits = 0)
{
    auto type = QSharedPointer<MetaType>::create();
    type->displayName = QString::fromLatin1(name);
    type->nativeType = native;
    type->editType = edit;
    type->fixedBits = fixedBits;
    library->add(kSource, QString::fromLatin1(name), type);
}

void addCTypes(MetaLibrary* library)
{
    using V = MetaVariable;
    addCType(library, "int", V::NativeInt32, V::EditInteger);
    addCType(library, "double", V::NativeDouble, V::EditReal);
    addCType(library, "float", V::NativeFloat, V::EditReal);
    addCType(library, "_Bool", V::NativeBool, V::EditBoolean);
    addCType(library, "char *", V::NativeUtf8, V::EditString);
    addCType(library, "uint16_t", V::NativeUInt16, V::EditInteger);
    // Both colour types are stored as the same unsigned integer and differ only in how they are
    // edited, with or without alpha.
    addCType(library, "vx_argb32_t", V::NativeUInt32, V::EditColorArgb);
    addCType(library, "vx_rgb32_t", V::NativeUInt32, V::EditColorRgb);
    // The one type that passes fixedBits; for the others it stays 0.
    addCType(library, "vx_fixed16_t", V::NativeInt32, V::EditFixed, 16);
    addCType(library, "vx_bitmap_t", V::NativePointer, V::EditLibrary);
    addCType(library, "void *", V::NativePointer, V::EditUnknown);
    // Known to the library, but with no edit kind of its own, like the untyped pointer.
    addCType(library, "TestPoint", V::NativeStruct, V::EditUnknown);

    // Properties use the enum by its key "TestAlign", just like a C type. Their default is the
    // name of a value, not its index.
    auto align = QSharedPointer<MetaEnum>::create();
    align->displayName = QStringLiteral("Alignment");
    align->type = QStringLiteral("int");
    align->values = QStringList{
        QStringLiteral("TestAlignLeft"), QStringLiteral("TestAlignCenter"), QStringLiteral("TestAlignRight")};
    library->add(kSource, QStringLiteral("TestAlign"), align);

    auto flags = QSharedPointer<MetaEnum>::create();
    flags->displayName = QStringLiteral("Flags");
    flags->type = QStringLiteral("int");
    flags->flags = true;
    // Goes with the first name, TestFlagNone, which is also the default of the "style" property.
    flags->zero = true;
    flags->values = QStringList{QStringLiteral("TestFlagNone"), QStringLiteral("TestFlagBold"),
        QStringLiteral("TestFlagItalic"), QStringLiteral("TestFlagUnderline")};
    library->add(kSource, QStringLiteral("TestFlags"), flags);
}

// Writes into the object's property map by key, so a property already there under one of these
// keys would be replaced. Each property covers another type or flag; a new kind of property
// belongs here so that tests over all kinds meet it.
void addEveryKind(MetaObject& meta)
{
    // The only number here with limits and a step of its own. Its default 5 lies inside 0 to 100,
    // one step above the minimum.
    MetaProperty count = property("int", 5, "Count");
    count.minimum = 0;
    count.maximum = 100;
    count.singleStep = 5;
    meta.properties[QStringLiteral("count")] = count;
    meta.properties[QStringLiteral("ratio")] = property("double", 0.5, "Ratio");
    meta.properties[QStringLiteral("scale")] = property("float", 1.0, "Scale");
    meta.properties[QStringLiteral("enabled")] = property("_Bool", true, "Enabled");
    meta.properties[QStringLiteral("title")] = property("char *", QStringLiteral("Title"), "Title");
    meta.properties[QStringLiteral("tint")] = property("vx_argb32_t", QColor(255, 0, 0, 128), "Tint");
    meta.properties[QStringLiteral("paper")] = property("vx_rgb32_t", QColor(240, 240, 240), "Paper");
    meta.properties[QStringLiteral("level")] = property("vx_fixed16_t", 1.5, "Level");
    // This one and the next two have no default at all, which is not the same as zero or an empty
    // text.
    meta.properties[QStringLiteral("bitmap")] = property("vx_bitmap_t", QVariant(), "Bitmap");
    meta.properties[QStringLiteral("user")] = property("void *", QVariant(), "User Data");
    meta.properties[QStringLiteral("origin")] = property("TestPoint", QVariant(), "Origin");
    meta.properties[QStringLiteral("align")] = property("TestAlign", QStringLiteral("TestAlignLeft"), "Align");
    meta.properties[QStringLiteral("style")] = property("TestFlags", QStringLiteral("TestFlagNone"), "Style");
    MetaProperty labels = property("char *", QVariant(), "Labels");
    labels.array = true;
    // The link is the key of the other property and is set on this side only. Renaming "values"
    // below means changing it here too.
    labels.pairedArray = QStringLiteral("values");
    meta.properties[QStringLiteral("labels")] = labels;
    MetaProperty values = property("int", QVariant(), "Values");
    values.array = true;
    meta.properties[QStringLiteral("values")] = values;
    MetaProperty counter = property("int", 0, "Counter");
    counter.variable = true;
    meta.properties[QStringLiteral("counter")] = counter;
}

// Two opposite cases: one type with everything, to reach each kind of property and connection, and
// one with as little as a compact node needs.
void addLogicTypes(MetaLibrary* library)
{
    auto all = QSharedPointer<MetaLogicObject>::create();
    all->displayName = QStringLiteral("All Kinds");
    all->description = QStringLiteral("A type with a property of every kind.");
    all->builtinPropertyX();
    all->builtinPropertyY();
    all->builtinPropertyColor();
    all->builtinPropertyBackground();
    addEveryKind(*all);
    // Indexing the map creates the entry, so setting its display name is all it takes to declare a
    // slot or signal.
    all->slotCallbacks[QStringLiteral("Start")].displayName = QStringLiteral("Start");
    all->slotCallbacks[QStringLiteral("Stop")].displayName = QStringLiteral("Stop");
    all->signalCallbacks[QStringLiteral("Done")].displayName = QStringLiteral("Done");
    // Outputs and writers are both plain MetaVariable values; the map they are put in decides the
    // direction.
    MetaVariable out;
    out.displayName = QStringLiteral("Result");
    out.type = QStringLiteral("int");
    all->outputVariables[QStringLiteral("result")] = out;
    MetaVariable writer;
    writer.displayName = QStringLiteral("Store");
    writer.type = QStringLiteral("int");
    all->writerVariables[QStringLiteral("store")] = writer;
    library->add(kSource, QStringLiteral("TestAllKinds"), all);

    auto compact = QSharedPointer<MetaLogicObject>::create();
    compact->displayName = QStringLiteral("Compact");
    compact->builtinPropertyX();
    compact->builtinPropertyY();
    compact->compact = true;
    // Set although the type declares no slots, so both compact flags are on together.
    compact->compactSlots = true;
    compact->properties[QStringLiteral("value")] = property("int", 0, "Value");
    MetaVariable compactOut;
    compactOut.displayName = QStringLiteral("Out");
    compactOut.type = QStringLiteral("int");
    compact->outputVariables[QStringLiteral("out")] = compactOut;
    library->add(kSource, QStringLiteral("TestCompact"), compact);
}

// T picks the kind of function. Each call gives a new object, so callers can go on changing it
// until they register it.
template <class T>
QSharedPointer<T> function(const char* displayName, const char* returnType)
{
    auto fn = QSharedPointer<T>::create();
    fn->displayName = QString::fromLatin1(displayName);
    fn->returnType = QString::fromLatin1(returnType);
    fn->builtinPropertyX();
    fn->builtinPropertyY();
    return fn;
}

void addFunctions(MetaLibrary* library)
{
    library->add(kSource, QStringLiteral("TestFnVoid"), function<MetaFunction>("Do Nothing", "void"));

    auto value = function<MetaFunction>("Add", "int");
    // Gives the parameters in order, while the properties hold their type and default. Both lists
    // must use the same keys.
    value->parameters = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    value->properties[QStringLiteral("a")] = property("int", 0, "A");
    value->properties[QStringLiteral("b")] = property("int", 0, "B");
    library->add(kSource, QStringLiteral("TestFnValue"), value);

    auto buffered = function<MetaFunction>("Buffered", "void");
    buffered->buffered = true;
    buffered->parameters = QStringList{QStringLiteral("text")};
    // A null QString still makes a valid variant, so this default is an empty text, unlike the
    // properties whose default is an invalid variant.
    buffered->properties[QStringLiteral("text")] = property("char *", QString(), "Text");
    library->add(kSource, QStringLiteral("TestFnBuffered"), buffered);

    auto inlined = function<MetaFunction>("Square", "int");
    inlined->isInline = true;
    inlined->parameters = QStringList{QStringLiteral("x")};
    inlined->properties[QStringLiteral("x")] = property("int", 0, "X");
    library->add(kSource, QStringLiteral("TestFnInline"), inlined);

    // Differs from a plain function by its class alone; it takes no parameters.
    auto update = function<MetaUpdateFunction>("Update", "void");
    library->add(kSource, QStringLiteral("TestUpdate"), update);

    auto render = function<MetaRenderFunction>("Render", "void");
    render->parameters = QStringList{QStringLiteral("color")};
    // Wrapped in QColor so that the variant holds a colour and not the number of a
    // Qt::GlobalColor.
    render->properties[QStringLiteral("color")] = property("vx_argb32_t", QColor(Qt::black), "Color");
    library->add(kSource, QStringLiteral("TestRender"), render);
}

void addActorAndWidgets(MetaLibrary* library)
{
    auto actor = QSharedPointer<MetaActorObject>::create();
    actor->displayName = QStringLiteral("Timer");
    // The lambda captures nothing and works on the library it is given, so it can be called at any
    // later time. The new object hands out its own shared pointer; wrapping the raw pointer in a
    // second, unrelated one would delete it twice.
    actor->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    actor->builtinPropertyX();
    actor->builtinPropertyY();
    actor->properties[QStringLiteral("_active")] = property("_Bool", true, "Active");
    actor->properties[QStringLiteral("interval")] = property("int", 100, "Interval");
    actor->slotCallbacks[QStringLiteral("Start")].displayName = QStringLiteral("Start");
    actor->signalCallbacks[QStringLiteral("Tick")].displayName = QStringLiteral("Tick");
    library->add(kSource, QStringLiteral("TestActor"), actor);

    auto widget = QSharedPointer<MetaWidgetObject>::create();
    widget->displayName = QStringLiteral("Button");
    MetaProperty radius = property("int", 4, "Radius");
    // Limits from 0 to 32 around a default of 4, so tests can go past either end.
    radius.minimum = 0;
    radius.maximum = 32;
    widget->properties[QStringLiteral("radius")] = radius;
    widget->properties[QStringLiteral("text")] = property("char *", QStringLiteral("Button"), "Text");
    widget->signalCallbacks[QStringLiteral("Pressed")].displayName = QStringLiteral("Pressed");
    library->add(kSource, QStringLiteral("TestWidget"), widget);

    auto layout = QSharedPointer<MetaWidgetObject>::create();
    layout->displayName = QStringLiteral("Layout");
    layout->layout = true;
    library->add(kSource, QStringLiteral("TestLayout"), layout);

    // Beside its name, differs from the layout above only in backToFront, so a difference between
    // the two in a test comes from that flag.
    auto stack = QSharedPointer<MetaWidgetObject>::create();
    stack->displayName = QStringLiteral("Stack");
    stack->layout = true;
    stack->backToFront = true;
    library->add(kSource, QStringLiteral("TestStack"), stack);
}

} // namespace

// The real sets are registered first and the synthetic ones added to the same library. Each helper
// only borrows the pointer; the catalogue owns the library and has to outlive its use.
PanelCatalogue::PanelCatalogue()
    : m_Library(std::make_unique<MetaLibrary>())
{
    MetaLibrary* library = m_Library.get();
    registerWorkcoreMetaObjects(library);
    LogicDocument::registerMetaObjects(library);
    ActorDocument::registerMetaObjects(library);
    WidgetDocument::registerMetaObjects(library);
    ApplicationDocument::registerMetaObjects(library);
    addCTypes(library);
    addLogicTypes(library);
    addFunctions(library);
    addActorAndWidgets(library);
}

// Defined here because std::unique_ptr can destroy a MetaLibrary only where the type is complete.
PanelCatalogue::~PanelCatalogue() = default;

// Passes the name straight on, so real and synthetic types are both found, and an unknown name
// gives whatever the library returns for it.
QSharedPointer<BaseObject> PanelCatalogue::create(const QString& type) const
{
    return m_Library->createObject(type);
}

// Kept by hand: the keys of the synthetic logic types, functions, actor and widgets, without the C
// types and enums. A type added above is missed by tests that walk this list until its key is
// entered here too.
QStringList PanelCatalogue::syntheticTypes()
{
    return QStringList{QStringLiteral("TestAllKinds"), QStringLiteral("TestCompact"), QStringLiteral("TestFnVoid"),
        QStringLiteral("TestFnValue"), QStringLiteral("TestFnBuffered"), QStringLiteral("TestFnInline"),
        QStringLiteral("TestUpdate"), QStringLiteral("TestRender"), QStringLiteral("TestActor"),
        QStringLiteral("TestWidget"), QStringLiteral("TestLayout"), QStringLiteral("TestStack")};
}
