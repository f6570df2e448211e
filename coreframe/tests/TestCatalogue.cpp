/*
 * Builds in code the small type library from which the tests create their objects. The constructor
 * registers value types, an enumeration and object types by name, and the helpers below it ask the
 * library for an object by that name. Where a type needs its own C++ class, its factory decides
 * which one is made, and the helper casts the result to it. A type's name, its factory and the
 * helper's cast must therefore be changed together.
 */
#include "TestCatalogue.h"

#include "MetaEnum.h"
#include "MetaType.h"

#include <QColor>

namespace {

// Uses the type name as the display name too. Callers set further flags on the returned value
// before storing it, and an invalid QVariant stands for no default.
MetaProperty property(char const* type, QVariant const& defaultValue, int role = MetaProperty::RoleNone)
{
    MetaProperty p;
    p.displayName = QString::fromLatin1(type);
    p.type = QString::fromLatin1(type);
    p.defaultValue = defaultValue;
    p.role = role;
    return p;
}

// T needs a constructor taking library, type and super, which the test classes inherit with a
// using declaration.
template <class T>
MetaObject::Factory factoryOf()
{
    return [](MetaLibrary const* library, QString const& type, QString const& super) {
        // The pointer comes from the object's own getSharedPointer. Wrapping the raw pointer in
        // another QSharedPointer elsewhere would create a second owner and a double delete.
        return (new T(library, type, super))->getSharedPointer();
    };
}

} // namespace

QSharedPointer<MetaObject> TestCatalogue::cType(int native, int edit, int fixedBits)
{
    auto type = QSharedPointer<MetaType>::create();
    type->nativeType = native;
    type->editType = edit;
    type->fixedBits = fixedBits;
    return type;
}

TestCatalogue::TestCatalogue()
    : m_Library(std::make_unique<MetaLibrary>())
{
    using V = MetaVariable;
    // The native type and the editor are separate choices: NativeUInt32 serves both colour types,
    // and NativeInt32 serves both the plain int and the fixed type, which alone has a non-zero bit
    // count.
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
    for (auto const& t : types)
        m_Library->add(QString::fromLatin1(t.name), QString::fromLatin1(t.name), cType(t.native, t.edit, t.bits));

    auto alignment = QSharedPointer<MetaEnum>::create();
    // Refers by name to the int registered in the loop above.
    alignment->type = QStringLiteral("int");
    alignment->values = QStringList{QStringLiteral("AlignLeft"), QStringLiteral("AlignRight")};
    m_Library->add(QStringLiteral("Alignment"), QStringLiteral("Alignment"), alignment);

    // No factory is set, unlike for the object types below, so node() hands out the plain
    // BaseObject without a cast.
    auto node = QSharedPointer<MetaObject>::create();
    node->displayName = QStringLiteral("Node");
    node->builtinPropertyX();
    node->builtinPropertyY();
    node->builtinPropertyColor();
    node->builtinPropertyBackground();
    // Tests rely on this 5: they set 1, 2 or 3, so a written value can be told from the default.
    node->properties[QStringLiteral("count")] = property("int", 5);
    node->properties[QStringLiteral("ratio")] = property("double", 0.5);
    node->properties[QStringLiteral("title")] = property("char *", QStringLiteral("Title"));
    MetaProperty enabled = property("_Bool", true);
    // Set before the assignment below, because later changes to the local would not reach the
    // stored property.
    enabled.attribute = true;
    node->properties[QStringLiteral("enabled")] = enabled;
    // The alpha of 128 is neither 0 nor 255, so losing the alpha channel would change the value.
    node->properties[QStringLiteral("tint")] = property("vx_argb32_t", QColor(255, 0, 0, 128));
    node->properties[QStringLiteral("level")] = property("vx_fixed16_t", 1.5);
    node->properties[QStringLiteral("note")] = property("char *", QVariant());
    // An array without a default, while names below starts with one entry, so both cases exist.
    MetaProperty items = property("int", QVariant());
    items.array = true;
    node->properties[QStringLiteral("items")] = items;
    MetaProperty names = property("char *", QStringList{QStringLiteral("one")});
    names.array = true;
    node->properties[QStringLiteral("names")] = names;
    // The type is the same as that of title and note; the role is what marks the text as a uuid of
    // another object.
    node->properties[QStringLiteral("reference")] = property("char *", QVariant(), MetaProperty::RoleUuid);
    MetaProperty scratch = property("int", 7);
    scratch.internal = true;
    node->properties[QStringLiteral("scratch")] = scratch;
    m_Library->add(QStringLiteral("_Node"), QStringLiteral("_Node"), node);

    auto container = QSharedPointer<MetaObject>::create();
    container->displayName = QStringLiteral("Container");
    container->factory = factoryOf<ContainerObject>();
    m_Library->add(QStringLiteral("_Container"), QStringLiteral("_Container"), container);

    auto proxy = QSharedPointer<MetaObject>::create();
    proxy->displayName = QStringLiteral("Proxy");
    proxy->factory = factoryOf<TestProxy>();
    // The proxy tests write this one as an XML attribute on the _Proxy element.
    MetaProperty fileName = property("char *", QVariant());
    fileName.attribute = true;
    proxy->properties[QStringLiteral("fileName")] = fileName;
    m_Library->add(QStringLiteral("_Proxy"), QStringLiteral("_Proxy"), proxy);

    auto undo = QSharedPointer<MetaObject>::create();
    undo->displayName = QStringLiteral("Undo");
    undo->factory = factoryOf<UndoContainer>();
    m_Library->add(QStringLiteral("_Undo"), QStringLiteral("_Undo"), undo);

    auto root = QSharedPointer<MetaObject>::create();
    root->displayName = QStringLiteral("Root");
    root->factory = factoryOf<TargetRoot>();
    m_Library->add(QStringLiteral("_Root"), QStringLiteral("_Root"), root);
}

QSharedPointer<ContainerObject> TestCatalogue::container(QString const& name)
{
    // The cast gives null if the _Container factory makes another class, and setName would then
    // dereference it.
    auto object = create(QStringLiteral("_Container")).dynamicCast<ContainerObject>();
    // Tests for null, not for empty: the default argument QString() leaves the name alone, while
    // an explicit \"\" is still set.
    if (!name.isNull())
        object->setName(name);
    return object;
}

QSharedPointer<BaseObject> TestCatalogue::node(QString const& name)
{
    auto object = create(QStringLiteral("_Node"));
    if (!name.isNull())
        object->setName(name);
    return object;
}

QSharedPointer<TestProxy> TestCatalogue::proxy()
{
    return create(QStringLiteral("_Proxy")).dynamicCast<TestProxy>();
}

QSharedPointer<TargetRoot> TestCatalogue::root()
{
    return create(QStringLiteral("_Root")).dynamicCast<TargetRoot>();
}
