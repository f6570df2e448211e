#include "FuzzCatalogue.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaActorObject.h>
#include <MetaEnum.h>
#include <MetaObject.h>
#include <MetaRenderFunction.h>
#include <MetaType.h>
#include <MetaUpdateFunction.h>
#include <MetaVariable.h>
#include <MetaWidgetObject.h>
#include <WidgetDocument.h>

#include <QColor>
#include <QStringList>

namespace {

// The type name doubles as the display name. An invalid QVariant as defaultValue stands for a
// property without a default.
MetaProperty property(char const* type, QVariant const& defaultValue, int role = MetaProperty::RoleNone)
{
    MetaProperty p;
    p.displayName = QString::fromLatin1(type);
    p.type = QString::fromLatin1(type);
    p.defaultValue = defaultValue;
    p.role = role;
    return p;
}

// An entry already registered under the name wins and the new one is dropped. The name also serves
// as the first argument of add, where addLibraryTypes passes a header name for its timer types.
void addIfMissing(MetaLibrary* library, QString const& name, QSharedPointer<MetaObject> const& meta)
{
    if (!library->get(name))
        library->add(name, name, meta);
}

void addCTypes(MetaLibrary* library)
{
    using V = MetaVariable;
    // Several names share a native type and differ only in how they are edited: int and
    // vx_fixed16_t are both NativeInt32, but the latter has EditFixed and 16 in the last column,
    // which becomes fixedBits. It is 0 for all the others.
    struct
    {
        char const* name;
        int native;
        int edit;
        int bits;
    } const types[] = {
        {"int", V::NativeInt32, V::EditInteger, 0},
        {"char *", V::NativeUtf8, V::EditString, 0},
        {"_Bool", V::NativeBool, V::EditBoolean, 0},
        {"float", V::NativeFloat, V::EditReal, 0},
        {"double", V::NativeDouble, V::EditReal, 0},
        {"int16_t", V::NativeInt16, V::EditInteger, 0},
        {"uint16_t", V::NativeUInt16, V::EditInteger, 0},
        {"vx_argb32_t", V::NativeUInt32, V::EditColorArgb, 0},
        {"vx_rgb32_t", V::NativeUInt32, V::EditColorRgb, 0},
        {"vx_fixed16_t", V::NativeInt32, V::EditFixed, 16},
    };
    for (auto const& t : types) {
        // A new object for each row, because the library is handed a shared pointer and a reused
        // object would change entries added earlier.
        auto type = QSharedPointer<MetaType>::create();
        type->nativeType = t.native;
        type->editType = t.edit;
        type->fixedBits = t.bits;
        addIfMissing(library, QString::fromLatin1(t.name), type);
    }
    // The default of the align property in addPlainTypes is one of these value names, so renaming
    // one here means changing it there.
    auto alignment = QSharedPointer<MetaEnum>::create();
    alignment->type = QStringLiteral("int");
    alignment->values = QStringList{QStringLiteral("AlignLeft"), QStringLiteral("AlignRight")};
    addIfMissing(library, QStringLiteral("Alignment"), alignment);
}

void addPlainTypes(MetaLibrary* library)
{
    auto node = QSharedPointer<MetaObject>::create();
    node->displayName = QStringLiteral("Node");
    node->builtinPropertyX();
    node->builtinPropertyY();
    node->builtinPropertyColor();
    node->builtinPropertyBackground();
    node->properties[QStringLiteral("count")] = property("int", 5);
    node->properties[QStringLiteral("ratio")] = property("double", 0.5);
    node->properties[QStringLiteral("title")] = property("char *", QStringLiteral("Title"));
    // The flags that property() has no parameter for are set on a local copy, before the copy is
    // stored in the map; items and names below do the same.
    MetaProperty enabled = property("_Bool", true);
    enabled.attribute = true;
    node->properties[QStringLiteral("enabled")] = enabled;
    node->properties[QStringLiteral("tint")] = property("vx_argb32_t", QColor(255, 0, 0, 128));
    node->properties[QStringLiteral("level")] = property("vx_fixed16_t", 1.5);
    node->properties[QStringLiteral("align")] = property("Alignment", QStringLiteral("AlignLeft"));
    // One array without a default and one, names, whose default is a list of one string, so that
    // both cases occur.
    MetaProperty items = property("int", QVariant());
    items.array = true;
    node->properties[QStringLiteral("items")] = items;
    MetaProperty names = property("char *", QStringList{QStringLiteral("one")});
    names.array = true;
    node->properties[QStringLiteral("names")] = names;
    node->properties[QStringLiteral("reference")] = property("char *", QVariant(), MetaProperty::RoleUuid);
    addIfMissing(library, QStringLiteral("_Node"), node);

    auto container = QSharedPointer<MetaObject>::create();
    container->displayName = QStringLiteral("Container");
    // The factory decides which class is instantiated for the type. The new object leaves the
    // lambda only through the shared pointer it hands out itself; wrapping the raw pointer in a
    // second, separate QSharedPointer would delete it twice.
    container->factory = [](MetaLibrary const* lib, QString const& type, QString const& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    addIfMissing(library, QStringLiteral("_Container"), container);
}

// Every listed property becomes an int with nothing but its type set; indexing the map creates the
// entry. An empty list adds no properties.
void addWidgetType(MetaLibrary* library, QString const& name, QStringList const& properties, bool layout = false)
{
    QSharedPointer<MetaWidgetObject> meta(new MetaWidgetObject());
    meta->displayName = name;
    meta->layout = layout;
    for (QString const& p : properties)
        meta->properties[p].type = QStringLiteral("int");
    library->add(name, name, meta);
}

// What the model fixtures name from a widget library.
void addLibraryTypes(MetaLibrary* library)
{
    addWidgetType(library, QStringLiteral("Vx_Kro_Layout_Fixed"), {}, true);
    addWidgetType(library, QStringLiteral("Vx_Kro_Layout_Switch"), {}, true);
    addWidgetType(library, QStringLiteral("Vx_Kro_Button"), {});
    addWidgetType(library, QStringLiteral("Vx_Kro_Slider"), {QStringLiteral("Range"), QStringLiteral("Max")});
    addWidgetType(library, QStringLiteral("Vx_Kro_Image"), {QStringLiteral("Color"), QStringLiteral("BitmapCell")});

    QSharedPointer<MetaRenderFunction> line(new MetaRenderFunction());
    line->displayName = QStringLiteral("Line");
    library->add(QStringLiteral("Vx_Kro_Render_Line"), QStringLiteral("Vx_Kro_Render_Line"), line);

    // An actor type that is nevertheless instantiated as a ContainerObject, through the same kind
    // of factory as _Container.
    auto timer = QSharedPointer<MetaActorObject>::create();
    timer->displayName = QStringLiteral("Timer");
    timer->factory = [](MetaLibrary const* lib, QString const& type, QString const& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    // Indexing slotCallbacks creates each slot, with its key as display name.
    for (char const* slot : {"Start", "End", "Reset"})
        timer->slotCallbacks[QString::fromLatin1(slot)].displayName = QString::fromLatin1(slot);
    library->add(QStringLiteral("timer.h"), QStringLiteral("TestTimer"), timer);

    // Registered under the same "timer.h" as TestTimer, so one header name covers two entries of
    // different kinds.
    auto tick = QSharedPointer<MetaUpdateFunction>::create();
    tick->displayName = QStringLiteral("Tick");
    library->add(QStringLiteral("timer.h"), QStringLiteral("TestTick"), tick);
}

} // namespace

FuzzCatalogue::FuzzCatalogue()
    : m_Library(std::make_unique<MetaLibrary>())
{
    // The documents register before the helpers below run, because addIfMissing can only respect
    // entries that exist by then. In the opposite order it would find none of theirs to keep.
    LogicDocument::registerMetaObjects(m_Library.get());
    ActorDocument::registerMetaObjects(m_Library.get());
    WidgetDocument::registerMetaObjects(m_Library.get());
    ApplicationDocument::registerMetaObjects(m_Library.get());
    addCTypes(m_Library.get());
    addPlainTypes(m_Library.get());
    addLibraryTypes(m_Library.get());
}
