/*
 * Turns the properties that metadata describes for a BaseObject into editable grid rows, and turns
 * row edits into undo commands. Choosing an object connects its change signals and builds the
 * rows; an edit then enters valueChanged, which pushes a command instead of writing to the object.
 * Changes in the model come back through propertyChanged and reach the rows through showValue,
 * with writingRow set so they are not taken for new edits. A ProxyObject shares the grid with the
 * object behind it, so rows are looked up by owner and name together. When a list changes length
 * or a type property changes, the rebuild is queued, because the rows may still be in use further
 * up the call stack.
 */
#include "PropertyBrowser.h"

#include "CommandMakePropertyAny.h"
#include "CommandMakePropertyTarget.h"
#include "CommandSetProperty.h"
#include "CommandSetPropertyDefault.h"
#include "UndoPush.h"

#include "BaseObject.h"
#include "BaseObjectSignals.h"
#include "ErrorType.h"
#include "MetaEnum.h"
#include "MetaLibrary.h"
#include "MetaObject.h"
#include "MetaType.h"
#include "MetaVariable.h"
#include "ProxyObject.h"

#include "Prompt.h"
#include "QtBrowserItem.h"
#include "QtVariantEditorFactory.h"
#include "QtVariantProperty.h"
#include "QtVariantPropertyManager.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QUndoCommand>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// While this property is true on the shown object, the whole browser is disabled.
const QString kLockedRecursive = QStringLiteral("_lockedRecursive");
// The longest list a count row makes: every entry gets a row of its own, and
// a count typed by mistake (the spin box takes two thousand million) would
// freeze the designer or exhaust its memory. Longer lists from a file are
// shown and may shrink, but do not grow.
constexpr int kMaxArrayCount = 1024;
// The one property that validatePropertyValue checks before an edit is committed; other names pass
// unchecked.
const QString kName = QStringLiteral("_name");

// The names a stored value holds: a flag row's are joined by "|"; a plain
// enumeration holds one name, so "A|B" there is one (unlisted) value, never
// just "A".
QStringList enumPieces(const QString& text, bool flag)
{
    if (!flag)
        return QStringList{text};
    QStringList pieces = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // An empty text splits into nothing; handing the text itself back means callers have at least
    // one piece to look up, and can map an empty one to "0".
    if (pieces.isEmpty())
        pieces << text;
    return pieces;
}

// A colour row's value read from what is stored: a colour, a number or a
// "0x" text as C writes it (0xRRGGBB for an RGB type, which is opaque, or
// 0xAARRGGBB), or a colour name. `unreadable` tells of a text that is none
// of these; it is handed on as it is, so the row shows it.
QVariant readColour(const QVariant& value, bool alpha, bool& unreadable)
{
    unreadable = false;
    // Invalid values pass through untouched, so a property without a value is not turned into
    // black.
    if (!value.isValid() || value.userType() == QMetaType::QColor)
        return value;
    bool ok = false;
    quint64 number = 0;
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The prefix picks the base: "0xFF" is read as hexadecimal and "255" as decimal, and both
        // give the number 255, a pure blue. A text that fails here is tried as a colour name next.
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            number = text.mid(2).toULongLong(&ok, 16);
        else
            number = text.toULongLong(&ok, 10);
        if (!ok) {
            const QColor named(text);
            if (named.isValid())
                return named;
            // An empty text counts as "no colour" and is not reported as an error.
            unreadable = !text.isEmpty();
            return value;
        }
    } else {
        // Read as signed first so that a negative number survives: -1 becomes 0xFFFFFFFF after the
        // mask below, which is opaque white.
        number = static_cast<quint64>(value.toLongLong(&ok));
        if (!ok)
            return value;
    }
    const QRgb rgb = static_cast<QRgb>(number & 0xFFFFFFFFu);
    // fromRgba takes the top byte as alpha, while fromRgb ignores it. 0x00FF8000 is thus fully
    // transparent in a row with alpha and solid orange in an RGB row.
    return alpha ? QColor::fromRgba(rgb) : QColor::fromRgb(rgb);
}

// The values a C type holds, for the whole-number and decimal rows that
// edit it; invalid where the type sets no bound of its own.
void typeLimits(const MetaType& type, QVariant& minimum, QVariant& maximum)
{
    using V = MetaVariable;
    if (type.nativeType == V::NativeChar && type.editType == V::EditInteger) {
        // Signed on one compiler, unsigned on another: either byte is taken.
        minimum = -128;
        maximum = 255;
        return;
    }
    // The row edits a double, which reaches far beyond a float, so the bounds keep a typed value
    // within what the C type can store.
    if (type.nativeType == V::NativeFloat && type.editType == V::EditReal) {
        minimum = -double(FLT_MAX);
        maximum = double(FLT_MAX);
        return;
    }
    static const struct
    {
        int native;
        int width;
        bool isSigned;
    } widths[] = {
        {V::NativeInt64, 64, true},
        {V::NativeIntPtr, 64, true},
        {V::NativeInt32, 32, true},
        {V::NativeInt16, 16, true},
        {V::NativeInt8, 8, true},
        {V::NativeUInt64, 64, false},
        {V::NativeUIntPtr, 64, false},
        {V::NativeUInt32, 32, false},
        {V::NativeUInt16, 16, false},
        {V::NativeUInt8, 8, false},
    };
    const auto found = std::find_if(
        std::begin(widths), std::end(widths), [&](const auto& w) { return w.native == type.nativeType; });
    // For a native type outside the table both bounds stay invalid, and the caller then uses only
    // those in the property's own metadata.
    if (found == std::end(widths))
        return;
    const int width = found->width;
    const bool isSigned = found->isSigned;
    if (type.editType == V::EditInteger) {
        // Full-width types have their own branch because their limits cannot be had by shifting a
        // 64-bit one: a shift by 64 is undefined, and the unsigned maximum does not fit a
        // qlonglong.
        if (width == 64) {
            minimum = isSigned ? QVariant(std::numeric_limits<qlonglong>::min()) : QVariant(qulonglong(0));
            maximum = isSigned ? QVariant(std::numeric_limits<qlonglong>::max())
                               : QVariant(std::numeric_limits<qulonglong>::max());
        } else {
            // For a width of 16 this gives -32768 to 32767 when signed and 0 to 65535 when
            // unsigned.
            minimum = isSigned ? -(qlonglong(1) << (width - 1)) : qlonglong(0);
            maximum = isSigned ? (qlonglong(1) << (width - 1)) - 1 : (qlonglong(1) << width) - 1;
        }
    } else if (type.editType == V::EditFixed && type.fixedBits > 0) {
        // The raw integer scaled down by its fraction bits (at most 62, as
        // the generator writes them).
        const int bits = qMin(type.fixedBits, 62);
        // A signed 16-bit type with 8 fraction bits has raw limits -32768 and 32767; divided by
        // 256 they become -128 and 127.99609375.
        const double lowest = isSigned ? -std::ldexp(1.0, width - 1) : 0.0;
        const double highest = isSigned ? std::ldexp(1.0, width - 1) - 1.0 : std::ldexp(1.0, width) - 1.0;
        minimum = std::ldexp(lowest, -bits);
        maximum = std::ldexp(highest, -bits);
    }
}

// Grows and shrinks at the end only, so surviving entries keep their index. New entries are
// invalid variants, not typed zeros.
QVariantList resized(QVariantList list, int n)
{
    while (list.size() < n)
        list.append(QVariant());
    while (list.size() > n)
        list.removeLast();
    return list;
}

} // namespace

PropertyBrowser::PropertyBrowser(const MetaLibrary* library, QWidget* parent)
    : QtTreePropertyBrowser(parent)
    , splitter(nullptr)
    , manager(new QtVariantPropertyManager(this))
    , factory(new QtVariantEditorFactory(this))
    , library(library)
{
    // The factory has to be tied to the manager before rows appear, since the grid asks it for the
    // editor of each row.
    addFactory(manager, factory);
    splitter = new QSplitter(this);
    // Relies on the base class having put its tree view first in the layout. The tree moves into a
    // splitter so that an extra widget can be placed below it and resized by the user.
    QWidget* tree = layout()->itemAt(0)->widget();
    layout()->removeWidget(tree);
    splitter->addWidget(tree);
    layout()->addWidget(splitter);
    splitter->setOrientation(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    connect(manager, &QtVariantPropertyManager::valueChanged, this, &PropertyBrowser::valueChanged);
    if (library)
        connect(
            library, &MetaLibrary::metaObjectChanged, this, [this](const QString& name) { metaObjectChanged(name); });
}

PropertyBrowser::~PropertyBrowser()
{
    suppressed = false;
    // Cuts the connections to the shown objects while the members their slots use still exist; the
    // base class destructor would do so only after those are gone.
    detachCurrentObject();
}

QtVariantProperty* PropertyBrowser::propertyRow(const QString& name, bool proxied) const
{
    return rowsByName.value(RowKey(proxied, name));
}

void PropertyBrowser::metaObjectChanged(const QString& name)
{
    if (currentObject && currentObject->getTypeName() == name && !suppressed)
        reloadCurrentObject();
}

QSharedPointer<BaseObject> PropertyBrowser::proxiedObject() const
{
    // Null both for an object that is not a proxy and for a proxy with nothing behind it; callers
    // have to test for it.
    auto proxy = currentObject.dynamicCast<ProxyObject>();
    return proxy ? proxy->getObject() : QSharedPointer<BaseObject>();
}

QSharedPointer<BaseObject> PropertyBrowser::rowObject(bool proxied) const
{
    // Reading and writing a row's property goes through this choice, so that an edit lands on the
    // object that owns the row even when both objects have a property of that name.
    return proxied ? proxiedObject() : currentObject;
}

// ---- choosing the object -------------------------------------------------

void PropertyBrowser::setCurrentObjects(QList<QSharedPointer<BaseObject>> objects)
{
    // While suppressed, selection changes are ignored and the grid keeps what it shows.
    if (suppressed)
        return;
    if (objects.isEmpty())
        setCurrentMessage(tr("No Item Selected"));
    else if (objects.size() == 1)
        setCurrentObject(objects.first());
    else
        setCurrentMessage(tr("Multiple Items Selected"));
}

void PropertyBrowser::setCurrentMessage(const QString& text)
{
    if (suppressed)
        return;
    // The message is a bare group row that is not entered in namesByRow, so neither editing nor
    // the context menu reacts to it.
    detachCurrentObject();
    addProperty(manager->addProperty(QtVariantPropertyManager::groupTypeId(), text));
}

void PropertyBrowser::setCurrentObject(
    QSharedPointer<BaseObject> object, const ListMap<QString, QVariant>& extras, QWidget* widget)
{
    // Choosing the object already shown does nothing, and the extras and widget passed along are
    // not taken up. A null object does go on, which is how the grid is emptied.
    if (suppressed || (object && object == currentObject))
        return;
    // The widget shown now, handed in again for the next object, stays: the
    // owner reuses one preview for every object and must not lose it.
    if (widget && widget == extraWidget)
        extraWidget = nullptr;
    // Has to come before the members are reassigned: it disconnects from the old object and
    // disposes of the old extra widget.
    detachCurrentObject();
    currentObject = object;
    extraWidget = widget;
    if (!object)
        return;
    // The connection must be gone before another object is shown, or its changes would still
    // arrive here; detachCurrentObject sees to that.
    connect(object->getSignals(), &BaseObjectSignals::propertyChanged, this, &PropertyBrowser::propertyChanged,
        Qt::UniqueConnection);
    object->watchProperty(kLockedRecursive, this,
        [this](BaseObject*, const QString&, const QVariant& value) { setEnabled(!value.toBool()); });
    // Kept as a member because a reload builds these rows again without the caller.
    extraRows = extras;
    setupCurrentObject();
}

void PropertyBrowser::suppressSet(bool on)
{
    // The order matters when switching on: the grid is emptied first, as setCurrentObject does
    // nothing once the flag is set. When switching off after that, this call is ignored and the
    // grid stays empty until an object is chosen.
    setCurrentObject(QSharedPointer<BaseObject>());
    suppressed = on;
}

void PropertyBrowser::detachCurrentObject()
{
    if (currentObject)
        disconnect(currentObject->getSignals(), nullptr, this, nullptr);
    // Uses the object that was actually connected rather than asking the proxy again, since the
    // proxy may have a different object behind it by now.
    if (connectedProxied)
        disconnect(connectedProxied->getSignals(), nullptr, this, nullptr);
    connectedProxied.reset();
    resetCurrentObject();
    currentObject.reset();
    // A locked object disabled the browser; the next one decides afresh.
    setEnabled(true);
}

// Empties the grid and its tables but leaves currentObject and its connections alone, so that
// reloadCurrentObject can build the rows again right after.
void PropertyBrowser::resetCurrentObject()
{
    clear();
    // The tables are keyed by or point to rows that are about to be freed. A leftover entry could
    // match a new row that happens to get the same address.
    rowsByName.clear();
    namesByRow.clear();
    elementIndex.clear();
    pairSlot.clear();
    proxiedRows.clear();
    countRows.clear();
    opaqueColourRows.clear();
    // Every row is gone from the grid; free them. Open editors are released
    // by the grid and deleted later.
    manager->clear();
    // A widget handed in belongs to the browser. It is hidden at once but deleted through the
    // event loop, since its own code may be running now.
    if (extraWidget) {
        extraWidget->hide();
        extraWidget->deleteLater();
    }
    extraWidget = nullptr;
}

void PropertyBrowser::reloadCurrentObject()
{
    if (suppressed)
        return;
    resetCurrentObject();
    if (currentObject)
        setupCurrentObject();
}

// Several changes in a row lead to a single rebuild. It is queued because callers are often inside
// a signal from a row or object, where deleting the rows would pull them from under running code.
void PropertyBrowser::scheduleReload()
{
    if (reloadPending)
        return;
    reloadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so a change reported while the rows are being built can
            // queue another one.
            reloadPending = false;
            reloadCurrentObject();
        },
        Qt::QueuedConnection);
}

// ---- building rows -------------------------------------------------------

void PropertyBrowser::setupCurrentObject()
{
    const QSharedPointer<const MetaObject> type = currentObject->getSafeType();
    addProperty(manager->addProperty(
        QtVariantPropertyManager::groupTypeId(), QStringLiteral("(") + type->displayName + QStringLiteral(")")));
    // The object's own properties come first and those of the object behind a proxy follow;
    // addObjectProperty decides which of them get a row.
    for (auto it = type->properties.begin(); it != type->properties.end(); ++it)
        addObjectProperty(false, it.key(), it.value());

    const QSharedPointer<BaseObject> behind = proxiedObject();
    if (behind) {
        connectedProxied = behind;
        // A reload passes here again without having disconnected, so the unique flag keeps one
        // change from being delivered twice.
        connect(behind->getSignals(), &BaseObjectSignals::propertyChanged, this, &PropertyBrowser::propertyChanged,
            Qt::UniqueConnection);
        const QSharedPointer<const MetaObject> behindType = behind->getSafeType();
        for (auto it = behindType->properties.begin(); it != behindType->properties.end(); ++it)
            addObjectProperty(true, it.key(), it.value());
    }

    for (auto it = extraRows.begin(); it != extraRows.end(); ++it) {
        // Extras are for display only: they are not entered in namesByRow, so setting their value
        // is never taken as an edit. A value whose type the manager cannot show is skipped.
        QtVariantProperty* row = manager->addProperty(it.value().userType(), it.key());
        if (!row)
            continue;
        row->setValue(it.value());
        row->setAttribute(QStringLiteral("readOnly"), true);
        row->setPropertyDefault(true);
        row->setPropertyTarget(false);
        addProperty(row);
    }

    if (extraWidget)
        splitter->addWidget(extraWidget);
}

void PropertyBrowser::resolveType(
    const QString& type, QSharedPointer<const MetaEnum>& metaEnum, QSharedPointer<const MetaType>& metaType) const
{
    // An enumeration fills both results: itself, and the underlying type found through its own
    // type name. Any other type leaves metaEnum null. If both come back null, the name is unknown
    // to the library or there is no library.
    const QSharedPointer<const MetaObject> meta = library ? library->get(type) : QSharedPointer<const MetaObject>();
    metaEnum = meta.dynamicCast<const MetaEnum>();
    metaType = (metaEnum ? library->get(metaEnum->type) : meta).dynamicCast<const MetaType>();
}

void PropertyBrowser::addObjectProperty(bool proxied, const QString& name, const MetaProperty& meta)
{
    const QSharedPointer<BaseObject> object = rowObject(proxied);
    if (!object)
        return;
    // The object may adjust its metadata for this instance, such as hiding the property or
    // changing its type. That is done on a copy because the original is shared by all objects of
    // the type.
    MetaProperty copy = meta;
    object->transformDynamicMetaProperty(copy);
    if (copy.hidden || copy.advanced)
        return;
    // Covers arrays that name each other: once the first is shown, its partner is already in
    // rowsByName and is left out here.
    if (!copy.pairedArray.isEmpty() && rowsByName.contains(RowKey(proxied, copy.pairedArray)))
        return;
    // An array already shown beside another array, as its pair list, gets no
    // row of its own: two rows would claim the same property.
    if (pairSlot.value(RowKey(proxied, name), 0) == 1)
        return;

    QSharedPointer<const MetaEnum> metaEnum;
    QSharedPointer<const MetaType> metaType;
    resolveType(copy.type, metaEnum, metaType);
    // An enumeration that names itself as its type needs no separate MetaType and is not an error.
    // After logging, building goes on, and a property with no known type becomes a text row.
    if (!metaType && !(metaEnum && metaEnum->type == copy.type))
        object->log(ErrorTypeError,
            QStringLiteral("Missing property type '") + copy.type + QStringLiteral("' in object '") + object->getName()
                + QStringLiteral("' property '") + name + QStringLiteral("'"));

    QtVariantProperty* row = createVariantProperty(
        proxied, object, name, object->getProperty(name), copy.displayName, copy, metaEnum, metaType);
    if (!row)
        return;
    QtBrowserItem* item = addProperty(row);
    if (item && row->propertyType() == QVariant::Color)
        setExpanded(item, false);
    rowsByName.insert(RowKey(proxied, name), row);
    if (!copy.pairedArray.isEmpty()) {
        // Both names lead to the one count row. The slot tells which element rows belong to which
        // array: 0 for the first of each couple, 1 for the second.
        rowsByName.insert(RowKey(proxied, copy.pairedArray), row);
        pairSlot.insert(RowKey(proxied, name), 0);
        pairSlot.insert(RowKey(proxied, copy.pairedArray), 1);
    }
}

PropertyBrowser::LibraryFilter PropertyBrowser::getLibraryFilter(
    QSharedPointer<BaseObject>, QString, const MetaProperty&)
{
    // Lets no library entry through, so a library row using this filter offers the empty name plus
    // the stored value if that differs.
    return [](const QString&, QSharedPointer<const MetaObject>) { return false; };
}

// Serves enumerations, library names, targets and type names alike. The names are a copy, so a
// value missing from them can be added for this row alone. With names A, B, 0 and the flag value
// "A|C", C is added at index 3 and the mask is 1 + 8 = 9.
QtVariantProperty* PropertyBrowser::createEnumProperty(QSharedPointer<BaseObject> object, const QString& name,
    const QString& label, QStringList names, const QVariant& value, bool flag)
{
    const QString text = value.toString();
    QList<int> indices;
    for (const QString& raw : enumPieces(text, flag)) {
        QString piece = raw.trimmed();
        if (!names.contains(piece)) {
            // An empty value means "nothing set", which is shown as "0" where the list offers it.
            if (piece.isEmpty() && names.contains(QStringLiteral("0"))) {
                piece = QStringLiteral("0");
            } else {
                // Neither an empty value nor an empty list of choices is logged; only a real name
                // that the list lacks is.
                if (!names.isEmpty() && !piece.isEmpty())
                    object->log(ErrorTypeError,
                        QStringLiteral("Invalid enum value '") + piece + QStringLiteral("' in object '")
                            + object->getName() + QStringLiteral("' property '") + name + QStringLiteral("'"));
                // An unlisted value is offered as a choice of its own.
                names.append(piece);
            }
        }
        indices << names.indexOf(piece);
    }
    int rowValue = 0;
    if (flag) {
        quint32 mask = 0;
        for (int index : indices)
            mask |= 1u << (index % 32);
        rowValue = static_cast<int>(mask);
    } else {
        rowValue = indices.value(0, -1);
    }
    QtVariantProperty* row = manager->addProperty(
        flag ? QtVariantPropertyManager::flagTypeId() : QtVariantPropertyManager::enumTypeId(), label);
    // The names go in before the value, because the manager accepts an index only within the names
    // it already has.
    row->setAttribute(flag ? QStringLiteral("flagNames") : QStringLiteral("enumNames"), names);
    row->setValue(rowValue);
    return row;
}

// Builds one row for a value and, for an array, calls itself once per entry. It returns null when
// the property is not to be shown. Children are attached to their parent here, while a top-level
// row is put into the grid by addObjectProperty.
QtVariantProperty* PropertyBrowser::createVariantProperty(bool proxied, QSharedPointer<BaseObject> object,
    const QString& name, const QVariant& value, const QString& label, const MetaProperty& meta,
    QSharedPointer<const MetaEnum> metaEnum, QSharedPointer<const MetaType> metaType)
{
    QtVariantProperty* row = nullptr;
    if (meta.array) {
        const QSharedPointer<const MetaObject> type = object->getSafeType();
        const QString pairName = meta.pairedArray;
        const bool pair = !pairName.isEmpty() && type->properties.contains(pairName);
        MetaProperty pairMeta = pair ? type->properties.value(pairName) : meta;
        object->transformDynamicMetaProperty(pairMeta);
        // With the array mark off, the recursive call makes an ordinary row for an entry instead
        // of another count row. The same is done for elementMeta.
        pairMeta.array = false;
        QSharedPointer<const MetaEnum> pairEnum;
        QSharedPointer<const MetaType> pairType;
        resolveType(pairMeta.type, pairEnum, pairType);
        if (!pairType && !(pairEnum && pairEnum->type == pairMeta.type))
            object->log(ErrorTypeError,
                QStringLiteral("Missing pair property type '") + pairMeta.type + QStringLiteral("' in object '")
                    + object->getName() + QStringLiteral("' property '") + pairName + QStringLiteral("'"));
        MetaProperty elementMeta = meta;
        elementMeta.array = false;

        const QVariantList list = value.toList();
        const QVariantList pairList = pair ? object->getProperty(pairName).toList() : QVariantList();
        // Paired lists are shown up to the shorter one: lengths 3 and 2 give two couples. The
        // surplus entry stays in the object.
        const int count = pair ? qMin(list.size(), pairList.size()) : list.size();
        row = manager->addProperty(QVariant::Int, label);
        row->setAttribute(QStringLiteral("minimum"), 0);
        row->setAttribute(QStringLiteral("singleStep"), 1);
        row->setValue(count);
        countRows.insert(row);
        // Children of a pair alternate: first[0], second[0], first[1], second[1] and so on.
        // propertyChanged computes positions from this order, so the two must change together.
        for (int i = 0; i < count; ++i) {
            const QString elementLabel = QStringLiteral("[") + QString::number(i) + QStringLiteral("]");
            if (QtVariantProperty* element = createVariantProperty(
                    proxied, object, name, list.at(i), elementLabel, elementMeta, metaEnum, metaType)) {
                // Tells valueChanged which entry of the list the row edits, as the element shares
                // its name with the whole array.
                elementIndex.insert(element, i);
                row->addSubProperty(element);
            }
            if (pair) {
                if (QtVariantProperty* element = createVariantProperty(
                        proxied, object, pairName, pairList.at(i), elementLabel, pairMeta, pairEnum, pairType)) {
                    elementIndex.insert(element, i);
                    row->addSubProperty(element);
                }
            }
        }
    } else if (metaEnum) {
        QStringList names = library->getEnum(MetaVariable::standardizeType(meta.type));
        // Without this choice an empty value would have no entry to stand for it and would be
        // appended as an unlisted one.
        if (metaEnum->flags || metaEnum->zero)
            names << QStringLiteral("0");
        row = createEnumProperty(object, name, label, names, value, metaEnum->flags);
    } else if (metaType && metaType->editType == MetaVariable::EditLibrary) {
        QStringList names;
        library->listNames(names, getLibraryFilter(object, name, meta));
        std::sort(names.begin(), names.end());
        // Put in front after sorting, so the empty choice is the first in the list.
        names.prepend(QString());
        row = createEnumProperty(object, name, label, names, value, false);
    } else if (meta.role == MetaProperty::RoleTarget) {
        // The choices are not in the library but in the object behind the proxy, in whichever of
        // its properties has the targets role. Without such a property there is nothing to choose
        // from and no row is made.
        const QSharedPointer<ProxyObject> proxy = object.dynamicCast<ProxyObject>();
        const QSharedPointer<BaseObject> behind = proxy ? proxy->getObject() : QSharedPointer<BaseObject>();
        const QString* targets = behind ? behind->getSafeType()->findEditRole(MetaProperty::RoleTargets) : nullptr;
        if (!targets)
            return nullptr;
        row = createEnumProperty(object, name, label, behind->getProperty(*targets).toStringList(), value, false);
    } else if (meta.role == MetaProperty::RoleType) {
        QStringList names;
        library->listNames(names, [](const QString& entry, QSharedPointer<const MetaObject> m) {
            // Offers value types and enumerations only, leaving out object types and names that
            // begin with an underscore.
            return !entry.startsWith(QLatin1Char('_'))
                && (m.dynamicCast<const MetaType>() || m.dynamicCast<const MetaEnum>());
        });
        std::sort(names.begin(), names.end());
        // unique drops only neighbouring duplicates, so it depends on the sort before it.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        row = createEnumProperty(object, name, label, names, value, false);
    } else if (metaType && metaType->editType == MetaVariable::EditUnknown) {
        return nullptr;
    } else {
        const int type = metaType
            ? MetaVariable::editVariantType(static_cast<MetaVariable::EditType>(metaType->editType))
            : QVariant::String;
        row = manager->addProperty(type, label);
        if (!row) {
            object->log(ErrorTypeWarning,
                QStringLiteral("Invalid EditType in object '") + object->getName() + QStringLiteral("' property '")
                    + name + QStringLiteral("'"));
            return nullptr;
        }
        if (type == QVariant::Color) {
            // Only the RGB type lacks alpha. Its rows are remembered because showValue has to read
            // later values by the same rule, without having the metadata at hand.
            const bool alpha = metaType->editType != MetaVariable::EditColorRgb;
            if (!alpha)
                opaqueColourRows.insert(row);
            bool unreadable = false;
            row->setValue(readColour(value, alpha, unreadable));
            if (unreadable)
                object->log(ErrorTypeError,
                    QStringLiteral("Invalid colour value '") + value.toString() + QStringLiteral("' in object '")
                        + object->getName() + QStringLiteral("' property '") + name + QStringLiteral("'"));
        } else {
            row->setValue(value);
        }
    }

    // Element rows ask under the array's name, so they carry the same default and target marks as
    // the whole property.
    row->setPropertyDefault(object->isPropertyDefault(name));
    row->setPropertyTarget(object->isPropertyTarget(name));
    row->setToolTip((meta.type + QStringLiteral(" ") + name + QStringLiteral("\n") + meta.description).trimmed());
    if (meta.waitFinished)
        row->setAttribute(QStringLiteral("waitFinished"), true);
    if (proxied)
        proxiedRows.insert(row);
    if (meta.readOnly)
        row->setAttribute(QStringLiteral("readOnly"), true);
    if (!meta.array) {
        // The property's own bounds, within what its C type holds.
        QVariant minimum;
        QVariant maximum;
        const int rowType = row->propertyType();
        if (metaType && (rowType == QVariant::Int || rowType == QVariant::Double))
            typeLimits(*metaType, minimum, maximum);
        // The narrower bound wins on each side. With type limits -128 to 127 and metadata limits
        // -200 to 100, the row gets -128 to 100.
        if (meta.minimum.isValid() && (!minimum.isValid() || meta.minimum.toDouble() > minimum.toDouble()))
            minimum = meta.minimum.toDouble();
        if (meta.maximum.isValid() && (!maximum.isValid() || meta.maximum.toDouble() < maximum.toDouble()))
            maximum = meta.maximum.toDouble();
        if (minimum.isValid())
            row->setAttribute(QStringLiteral("minimum"), minimum);
        if (maximum.isValid())
            row->setAttribute(QStringLiteral("maximum"), maximum);
        if (meta.singleStep.isValid())
            row->setAttribute(QStringLiteral("singleStep"), meta.singleStep.toDouble());
    }
    // Registered last: value changes while the row was built are not edits.
    namesByRow.insert(row, name);
    return row;
}

// Gives the text that the model stores for a row's number. With flag names A, B, 0, the mask 3
// becomes "A | B"; for a plain enumeration an index outside the list gives an empty text.
QString PropertyBrowser::enumStringFromIndex(QtVariantProperty* row, int value)
{
    if (row->propertyType() == QtVariantPropertyManager::flagTypeId()) {
        const QStringList names = row->attributeValue(QStringLiteral("flagNames")).toStringList();
        QStringList set;
        for (int i = 0; i < names.size(); ++i)
            if (static_cast<quint32>(value) & (1u << (i % 32)))
                set << names.at(i);
        return set.join(QStringLiteral(" | "));
    }
    const QStringList names = row->attributeValue(QStringLiteral("enumNames")).toStringList();
    return value >= 0 && value < names.size() ? names.at(value) : QString();
}

// The way back from a stored text to the row's number, using the names the row holds now,
// including any that were added for it. Spaces around a flag name do not matter, so "A|B" and "A |
// B" give the same mask.
int PropertyBrowser::enumIndexFromString(QtVariantProperty* row, QString& text)
{
    const bool flag = row->propertyType() == QtVariantPropertyManager::flagTypeId();
    const QStringList names
        = row->attributeValue(flag ? QStringLiteral("flagNames") : QStringLiteral("enumNames")).toStringList();
    QList<int> indices;
    for (const QString& raw : enumPieces(text, flag)) {
        QString piece = raw.trimmed();
        // Mirrors createEnumProperty: an empty text selects "0" where the row offers it.
        if (!names.contains(piece) && piece.isEmpty() && names.contains(QStringLiteral("0")))
            piece = QStringLiteral("0");
        indices << names.indexOf(piece);
    }
    if (!flag)
        return indices.value(0, -1);
    quint32 mask = 0;
    for (int index : indices)
        mask |= index < 0 ? (1u << 31) : (1u << (index % 32));
    return static_cast<int>(mask);
}

// ---- from the model to the rows --------------------------------------------

void PropertyBrowser::showValue(QtVariantProperty* row, const QVariant& value)
{
    const int type = row->propertyType();
    // The earlier state is restored at the end instead of false, so a call made while another row
    // write is in progress does not lift the guard too early.
    const bool writing = writingRow;
    writingRow = true;
    if (type == QtVariantPropertyManager::enumTypeId() || type == QtVariantPropertyManager::flagTypeId()) {
        QString text = value.toString();
        // Compares texts, not numbers, as the model holds names. The row is written only on a
        // difference, which avoids needless change signals.
        if (enumStringFromIndex(row, row->value().toInt()) != text)
            row->setValue(enumIndexFromString(row, text));
    } else if (type == QVariant::Color) {
        bool unreadable = false;
        // The stored value may be a number or text while the row holds a colour, so it is
        // converted first; otherwise the comparison would differ every time.
        const QVariant colour = readColour(value, !opaqueColourRows.contains(row), unreadable);
        if (row->value() != colour)
            row->setValue(colour);
    } else if (row->value() != value) {
        row->setValue(value);
    }
    writingRow = writing;
}

void PropertyBrowser::propertyChanged(BaseObject* sender, const QString& name, const QVariant& reported)
{
    if (!currentObject || !sender)
        return;
    // The sender decides whose row this is: the proxy and the object behind
    // it may both have a property of this name.
    bool proxied = false;
    if (sender == currentObject.data())
        proxied = false;
    else if (connectedProxied && sender == connectedProxied.data())
        proxied = true;
    else
        return;
    const QSharedPointer<BaseObject> object = proxied ? connectedProxied : currentObject;
    const RowKey key(proxied, name);
    // A property put back to its default is reported with an invalid value;
    // the row shows the default it now has.
    const QVariant value = reported.isValid() ? reported : object->getProperty(name);

    // A changed property may have no row, for instance when it is hidden; the type check at the
    // end still runs for it.
    if (QtVariantProperty* row = rowsByName.value(key)) {
        row->setPropertyDefault(object->isPropertyDefault(name));
        row->setPropertyTarget(object->isPropertyTarget(name));
        if (!countRows.contains(row)) {
            showValue(row, value);
        } else {
            const QVariantList list = value.toList();
            // In a pair, each entry takes two child rows. Entry 2 of the second array is therefore
            // child 1 + 2 * 2 = 5.
            const int stride = pairSlot.contains(key) ? 2 : 1;
            const int first = pairSlot.value(key, 0);
            const QList<QtProperty*> subs = row->subProperties();
            // With the length unchanged, the rows are updated in place, which keeps open editors
            // and the expanded state. Any other length needs new rows. Resizing a pair reports two
            // changes, and the queued rebuild takes place once for both.
            if (subs.size() == list.size() * stride) {
                for (int o = 0; o < list.size(); ++o) {
                    auto* sub = manager->variantProperty(subs.at(first + o * stride));
                    if (!sub)
                        continue;
                    sub->setPropertyDefault(object->isPropertyDefault(name));
                    sub->setPropertyTarget(object->isPropertyTarget(name));
                    showValue(sub, list.at(o));
                }
            } else {
                scheduleReload();
            }
        }
    }

    // Rows get their kind and choices when they are built, so after a change of a type property
    // they have to be made anew.
    const QSharedPointer<const MetaObject> type = object->getSafeType();
    if (type->properties.contains(name) && type->properties.value(name).role == MetaProperty::RoleType)
        scheduleReload();
}

// ---- from the rows to the model --------------------------------------------

void PropertyBrowser::valueChanged(QtProperty* prop, const QVariant& value)
{
    // Stops the loop in which a model change updates a row and the row's signal would push that
    // change as another command.
    if (writingRow)
        return;
    // Rows still being built, extras and the channel rows under a colour are not registered. A
    // channel edit still counts, because the colour row above it reports its own change.
    auto found = namesByRow.constFind(prop);
    if (found == namesByRow.constEnd())
        return;
    const QString name = found.value();
    const bool proxied = proxiedRows.contains(prop);
    QSharedPointer<BaseObject> object = rowObject(proxied);
    if (!object)
        return;
    QtVariantProperty* row = manager->variantProperty(prop);
    if (!row)
        return;

    QVariant newValue = value;
    const int rowType = row->propertyType();
    // The row reports an index or a mask, but the model stores names.
    if (rowType == QtVariantPropertyManager::enumTypeId() || rowType == QtVariantPropertyManager::flagTypeId())
        newValue = enumStringFromIndex(row, value.toInt());

    if (countRows.contains(prop)) {
        const qint64 wanted = value.toLongLong();
        QVariantList list = object->getProperty(name).toList();
        const QString pairName = object->getSafeType()->properties.value(name).pairedArray;
        QVariantList pairList = pairName.isEmpty() ? QVariantList() : object->getProperty(pairName).toList();
        const bool paired = pairSlot.contains(RowKey(proxied, name)) && !pairName.isEmpty();
        // Blocks growth only: a list of 2000 entries from a file may be cut to 1500, but not
        // extended to 2001.
        if (wanted > kMaxArrayCount && wanted > list.size()) {
            warnLater(tr("Too many entries"), tr("A list can have at most %1 entries.").arg(kMaxArrayCount));
            // The model has not changed and so sends no signal; the row is put back here by hand.
            showValue(row, paired ? qMin(list.size(), pairList.size()) : list.size());
            return;
        }
        const int n = static_cast<int>(qMax<qint64>(wanted, 0));
        // A parent command for up to two children, so that one undo step restores both lists of a
        // pair.
        auto* gesture = new QUndoCommand(tr("Set Property"));
        // Each list is compared by itself, since paired lists may differ in length. With lengths 2
        // and 3 and a wanted count of 3, only the first gets a command.
        if (n != list.size())
            new CommandSetProperty(object, name, resized(list, n), gesture);
        if (paired && n != pairList.size())
            new CommandSetProperty(object, pairName, resized(pairList, n), gesture);
        // A gesture without children would be an undo step that does nothing. It is not pushed,
        // and has to be deleted here.
        if (gesture->childCount() > 0)
            UndoPush::push(object, gesture);
        else
            delete gesture;
        return;
    }

    if (elementIndex.contains(prop)) {
        const int i = elementIndex.value(prop);
        // The whole list is read afresh and written back with one entry replaced, because the
        // model knows the array only as a single property.
        QVariantList list = object->getProperty(name).toList();
        // The rows can lag behind the list until a queued rebuild has run, so the index is checked
        // against the list as it is now.
        if (i < 0 || i >= list.size() || list.at(i) == newValue)
            return;
        list[i] = newValue;
        UndoPush::push(object, new CommandSetProperty(object, name, list, nullptr));
        return;
    }

    // An unchanged value makes no undo step.
    if (object->getProperty(name) == newValue)
        return;
    QString checkedName = name;
    // On refusal the validator has already put the stored value back into the row and queued the
    // message, so nothing is left to do.
    if (!validatePropertyValue(checkedName, newValue, object))
        return;
    UndoPush::push(object, new CommandSetProperty(object, name, newValue, nullptr));
}

// Returns true if the edit may go ahead. Only the name property with a text value is checked:
// first that no object in the tree has the name, then that its characters are allowed.
bool PropertyBrowser::validatePropertyValue(
    QString& name, QVariant& propertyValue, QSharedPointer<BaseObject>& baseObject)
{
    if (name != kName || propertyValue.userType() != QMetaType::QString || !baseObject)
        return true;
    const QString newName = propertyValue.toString();

    QSharedPointer<BaseObject> match;
    const QSharedPointer<BaseObject> root = baseObject->getRoot();
    const QSharedPointer<ProxyObject> proxy = baseObject->getRootProxy();
    // Without a root and a root proxy there is no tree to search, and only the form of the name is
    // checked.
    if (root && proxy) {
        proxy->recurse(
            [&](QSharedPointer<BaseObject> other) {
                if (other->getName() == newName) {
                    match = other;
                    return false;
                }
                return true;
            },
            false);
    }
    if (match) {
        qWarning() << "Renaming to [" << newName << "] fails, new name is already in used.";
        warnLater(tr("Rename fails"), tr("New name is already in used."));
        // The refused name never reached the model, so no change signal will correct the row.
        // Calling the slot directly with the stored name does, and showValue keeps that from
        // counting as an edit.
        propertyChanged(baseObject.data(), name, baseObject->getProperty(name));
        return false;
    }

    // The whole name has to match: a letter or underscore, then at most 30 letters, digits,
    // underscores or spaces. "Node 1" passes, while "1Node" and an empty name do not.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[_a-zA-Z][ _a-zA-Z0-9]{0,30}")));
    if (rule.match(newName).hasMatch())
        return true;
    qWarning() << "Renaming to [" << newName << "] fails, due to its Regex [_a-zA-Z][ _a-zA-Z0-9]{0,30} checks fails.";
    warnLater(tr("Rename fails"),
        tr("Name can only contains alphanumeric, '_' and space characters(max 30 characters and numeric "
           "only allowed from 2nd characters onwards)."));
    // Puts the stored name back into the row, as for a name already taken.
    propertyChanged(baseObject.data(), name, baseObject->getProperty(name));
    return false;
}

// The title and text are copied into the queued call, since the caller's strings may be gone when
// it runs.
void PropertyBrowser::warnLater(const QString& title, const QString& text)
{
    // The check runs inside the commit of the row's editor. A modal box
    // opened there takes the focus, the grid then closes the editor, and its
    // deletion would run inside the box's event loop while the editor's own
    // code is still on the stack. The box therefore opens once the commit
    // has returned.
    QMetaObject::invokeMethod(
        this, [this, title, text] { Prompt::warning(this, title, text); }, Qt::QueuedConnection);
}

// ---- context menu ----------------------------------------------------------

void PropertyBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    QtBrowserItem* item = currentItem();
    if (!currentObject || !item)
        return;
    QtProperty* prop = item->property();
    // Group rows, extras and single array entries have no menu. Default and target marks belong to
    // a whole property, so for an array the menu is on its count row.
    if (!namesByRow.contains(prop) || elementIndex.contains(prop))
        return;
    QtVariantProperty* row = manager->variantProperty(prop);
    const QString name = namesByRow.value(prop);
    // The row's own owner first, so a name both objects have finds its row.
    const bool proxied = proxiedRows.contains(prop);
    const QSharedPointer<BaseObject> object = rowObject(proxied);
    if (!object)
        return;
    const QSharedPointer<const MetaObject> type = object->getSafeType();
    if (type->properties.contains(name))
        contextMenuObject(event, row, object, type, name);
}

void PropertyBrowser::contextMenuObject(QContextMenuEvent* event, QtVariantProperty* row,
    QSharedPointer<BaseObject> object, QSharedPointer<const MetaObject> type, const QString& name)
{
    const MetaProperty meta = type->properties.value(name);
    if (meta.readOnly)
        return;
    QMenu menu(this);
    QAction* makeTarget = nullptr;
    QAction* makeAny = nullptr;
    QAction* reset = nullptr;
    // Attributes cannot hold a value per target, so for them only the reset may be offered.
    if (!meta.attribute) {
        if (!object->isPropertyTarget(name))
            makeTarget = menu.addAction(tr("Make value specific to current target"));
        else
            makeAny = menu.addAction(tr("Remove target specific value"));
    }
    if (!object->isPropertyDefault(name))
        reset = menu.addAction(tr("Reset to default value"));
    // A read-only property has left already; this covers an attribute that is at its default, for
    // which there is nothing to do.
    if (menu.isEmpty())
        return;
    // The row may be rebuilt while the menu is open; look it up again after.
    const bool proxied = proxiedRows.contains(row);
    // Runs an event loop of its own, in which rows can be rebuilt or another object chosen, so row
    // must not be used from here on.
    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    if (chosen == makeTarget)
        UndoPush::push(object, new CommandMakePropertyTarget(object, name, nullptr));
    else if (chosen == makeAny)
        UndoPush::push(object, new CommandMakePropertyAny(object, name, nullptr));
    else if (chosen == reset)
        UndoPush::push(object, new CommandSetPropertyDefault(object, name, nullptr));
    // The command still goes to the object the menu was opened for. If another is shown by now, a
    // row of the same name belongs to that one and must not be marked.
    if (object != rowObject(proxied))
        return;
    // Marks the row at once, whether or not the command leads to a change signal. Looking it up by
    // owner and name finds the current row even after a rebuild.
    if (QtVariantProperty* shown = rowsByName.value(RowKey(proxied, name))) {
        if (chosen == makeTarget)
            shown->setPropertyTarget(true);
        else if (chosen == makeAny)
            shown->setPropertyTarget(false);
        else if (chosen == reset)
            shown->setPropertyDefault(true);
    }
}
