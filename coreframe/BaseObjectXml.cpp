// The persistence side of BaseObject: writing and reading object trees as XML.
#include "BaseObject.h"

#include "MetaLibrary.h"
#include "MetaObject.h"
#include "ProxyObject.h"
#include "VariantXml.h"
#include "XmlDocument.h"
#include "XmlElement.h"
#include "XmlNames.h"

#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUndoStack>
#include <QXmlStreamWriter>

#include <algorithm>
#include <exception>

// The warning threshold keeps the info messages about loading silent unless logging rules switch
// them on.
Q_LOGGING_CATEGORY(lcPersistence, "loomwright.coreframe.persistence", QtWarningMsg)

namespace {

QString const kProperties = QStringLiteral("__Properties");
QString const kLegacyTarget = QStringLiteral("__Target");
QString const kSuper = QStringLiteral("_super");
QString const kTarget = QStringLiteral("target");
QString const kName = QStringLiteral("name");

bool isListValue(QVariant const& value)
{
    return value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList;
}

// Load failures go to the object the tree was to be attached to; without one,
// to the application's message handler.
void reportLoad(QSharedPointer<BaseObject> const& parent, QString const& message)
{
    if (parent)
        parent->log(ErrorTypeError, message);
    else
        qCWarning(lcPersistence).noquote() << message;
}

// A name for a report: characters that cannot be shown as \u and four
// hexadecimal digits.
QString printableName(QString const& name)
{
    QString result;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_NotAssigned || c.isSurrogate())
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result.toHtmlEscaped();
}

void reportNameNotLoaded(BaseObject& object, QString const& name, int line)
{
    object.log(ErrorTypeWarning,
        QStringLiteral("<h1>Property not loaded</h1><p><b>Name: </b>") + printableName(name)
            + QStringLiteral("<br><b>Line: </b>") + QString::number(line)
            + QStringLiteral("<br>The name is not allowed in XML, so the value could never be saved "
                             "again; it was left out.</p>"));
}

void reportNameNotSaved(BaseObject& object, QString const& name)
{
    object.log(ErrorTypeWarning,
        QStringLiteral("<h1>Property not saved</h1><p><b>Name: </b>") + printableName(name)
            + QStringLiteral("<br>The name is not allowed in XML; the value was left out "
                             "of the file.</p>"));
}

QString xmlErrorReport(QString const& message, int line, int column)
{
    return QStringLiteral("<h1>Unable to load XML document</h1><p><b>Error: </b>") + message.toHtmlEscaped()
        + QStringLiteral("<br><b>Line: </b>") + QString::number(line) + QStringLiteral("<br><b>Column: </b>")
        + QString::number(column) + QStringLiteral("</p>");
}

QString parentName(QSharedPointer<BaseObject> const& parent)
{
    return parent ? parent->getName() : QStringLiteral("NULL");
}

} // namespace

// --- Writing ---------------------------------------------------------------

bool BaseObject::externaliseFile(QString const& path)
{
    // Written beside the old file and moved over it only when complete, so a
    // failed write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        log(ErrorTypeError,
            QStringLiteral("<h1>Unable to save file</h1><p><b>Path: </b>") + path.toHtmlEscaped()
                + QStringLiteral("<br><b>Reason: </b>") + file.errorString().toHtmlEscaped() + QStringLiteral("</p>"));
        return false;
    }
    // The type name becomes the root element, so it is checked before anything is written;
    // cancelling drops the new content and leaves the old file.
    if (!canBeWritten()) {
        file.cancelWriting();
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(m_TypeName);
    // Goes into the start element just opened, whose attributes must be written before any child.
    // This overload leaves the undo stack alone; the one taking a name marks it clean.
    externalise(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // commit() is only reached when the writer met no error, and it is the step that puts the new
    // file in place of the old.
    if (writer.hasError() || !file.commit()) {
        QString const reason = file.errorString();
        file.cancelWriting();
        log(ErrorTypeError,
            QStringLiteral("<h1>Unable to save file</h1><p><b>Path: </b>") + path.toHtmlEscaped()
                + QStringLiteral("<br><b>Reason: </b>") + reason.toHtmlEscaped() + QStringLiteral("</p>"));
        return false;
    }
    return true;
}

// Writes one property as a run of neighbouring elements with the same name: the shared value
// without a target attribute, then one element per target. A value 5 with 6 for target A gives two
// elements, the second marked with target A, and internalise() joins such a run again.
// propertiesOpen belongs to the caller, so the wrapper opens once, at the first property that
// needs it, and the caller closes it.
void BaseObject::writePropertyElements(QXmlStreamWriter& writer, QString const& name, PropertyValue const& stored,
    QVariant const& metaDefault, bool& propertiesOpen)
{
    if (!propertiesOpen) {
        writer.writeStartElement(kProperties);
        propertiesOpen = true;
    }
    // Without a stored value the default is written out. The reader drops a value equal to the
    // default, so the property comes back unset rather than fixed at it.
    QVariant const& shared = stored.value.isValid() ? stored.value : metaDefault;
    if (shared.isValid()) {
        writer.writeStartElement(name);
        VariantXml::writeContent(writer, shared);
        writer.writeEndElement();
    }
    for (auto it = stored.targets.cbegin(); it != stored.targets.cend(); ++it) {
        writer.writeStartElement(name);
        writer.writeAttribute(kTarget, VariantXml::xmlText(it.key()));
        VariantXml::writeContent(writer, it.value());
        writer.writeEndElement();
    }
}

// Writes this object's properties into the element the caller has opened. An object of a known
// type goes through its declared properties twice, attributes first and elements second, because
// the stream writer accepts no attribute once a child element has begun. Without a known type, the
// stored properties go out as elements.
void BaseObject::externalise(QXmlStreamWriter& writer)
{
    bool propertiesOpen = false;
    QSharedPointer<MetaObject const> meta = getType();
    if (!meta) {
        if (!m_SuperTypeName.isEmpty())
            writer.writeAttribute(kSuper, VariantXml::xmlText(m_SuperTypeName));
        // A type the catalogue does not know keeps every stored property. The
        // names are sorted so that the same object always gives the same file.
        // The super type is written as the `_super` attribute only.
        QStringList names = m_Properties.keys();
        std::sort(names.begin(), names.end());
        for (QString const& name : qAsConst(names)) {
            if (name == kSuper)
                continue;
            if (!XmlNames::isValid(name)) {
                reportNameNotSaved(*this, name);
                continue;
            }
            PropertyValue const& stored = m_Properties[name];
            if (stored.value.isValid() || !stored.targets.isEmpty()) {
                writePropertyElements(writer, name, stored, QVariant(), propertiesOpen);
            } else {
                // A property reset to its default is written empty, so that
                // the value a new object starts with does not come back.
                if (!propertiesOpen) {
                    writer.writeStartElement(kProperties);
                    propertiesOpen = true;
                }
                writer.writeEmptyElement(name);
            }
        }
        if (propertiesOpen)
            writer.writeEndElement();
        return;
    }

    if (!meta->superTypeName.isEmpty())
        writer.writeAttribute(kSuper, VariantXml::xmlText(meta->superTypeName));
    // Remembered for the branch above, which can then still write the super type should the
    // catalogue no longer know this type at a later save.
    m_SuperTypeName = meta->superTypeName;

    // Written: 0 not at all, 1 as an attribute, 2 as elements, 3 as an
    // element in place of an attribute.
    QVector<char> written(meta->properties.size(), 2);
    // Both passes go through the same map in the same order, so an index stands for the same
    // property in each.
    int index = 0;
    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it, ++index) {
        MetaProperty const& property = it.value();
        if (property.internal) {
            written[index] = 0;
            continue;
        }
        if (!XmlNames::isValid(it.key())) {
            reportNameNotSaved(*this, it.key());
            written[index] = 0;
            continue;
        }
        // Skipped here, the property keeps its 2 and the second pass writes it as elements. A list
        // goes that way even when declared an attribute.
        if (!property.attribute || isListValue(property.defaultValue))
            continue;
        auto stored = m_Properties.constFind(it.key());
        bool const hasValue = stored != m_Properties.constEnd() && stored->value.isValid();
        if (hasValue && isListValue(stored->value))
            continue;
        // An attribute holds the shared value alone, and an unset property is written with its
        // default.
        QString const text = VariantXml::valueText(hasValue ? stored->value : property.defaultValue);
        // An attribute cannot carry what XML forbids, not even escaped: such
        // a value goes into an element, in the escaped form, as the shared
        // value alone like an attribute.
        if (VariantXml::hasForbidden(text)) {
            written[index] = 3;
            continue;
        }
        writer.writeAttribute(it.key(), text);
        written[index] = 1;
    }

    index = 0;
    for (auto it = meta->properties.cbegin(); it != meta->properties.cend(); ++it, ++index) {
        MetaProperty const& property = it.value();
        if (written.at(index) == 3) {
            // This copy leaves the targets out. With nothing stored its value stays invalid, and
            // writePropertyElements() falls back to the default.
            PropertyValue shared;
            auto stored = m_Properties.constFind(it.key());
            if (stored != m_Properties.constEnd())
                shared.value = stored->value;
            writePropertyElements(writer, it.key(), shared, property.defaultValue, propertiesOpen);
            continue;
        }
        if (written.at(index) != 2)
            continue;
        auto stored = m_Properties.constFind(it.key());
        // Checked here because writePropertyElements() opens the wrapper before it looks at the
        // values: a property with no default, no value and no target must not leave an empty
        // wrapper behind.
        if (stored == m_Properties.constEnd()) {
            if (property.defaultValue.isValid())
                writePropertyElements(writer, it.key(), PropertyValue(), property.defaultValue, propertiesOpen);
        } else if (property.defaultValue.isValid() || stored->value.isValid() || !stored->targets.isEmpty()) {
            writePropertyElements(writer, it.key(), *stored, property.defaultValue, propertiesOpen);
        }
    }
    if (propertiesOpen)
        writer.writeEndElement();
}

void BaseObject::externalise(QString const& name, QXmlStreamWriter& writer)
{
    Q_UNUSED(name)
    externalise(writer);
    // The document counts as saved from here, so the undo stack takes its present state as the
    // clean one.
    if (QUndoStack* stack = getUndoStack())
        stack->setClean();
}

QString BaseObject::externalizeProperty(QString const& name)
{
    return getProperty(name).toString();
}

void BaseObject::internalizeProperty(QString const& name, QString const& text)
{
    setProperty(name, text);
}

// --- Reading ---------------------------------------------------------------

void BaseObject::internalise(QString const& name, XmlElement& element)
{
    Q_UNUSED(name)
    internalise(element);
}

// Fills this object from its element in a fixed order: attributes, then property elements with
// their legacy target values, and at last the removal of the markup, so that later readers of the
// element meet child objects. A property found both as attribute and as element ends up with the
// element's values, since those are stored later.
void BaseObject::internalise(XmlElement& element)
{
    QSharedPointer<MetaObject const> const meta = getType();
    // One lookup per name serves both the internal flag and the default.
    auto declared = [&meta](QString const& name) { return meta ? &meta->properties.value(name) : nullptr; };

    // `_super` is markup: the catalogue already made the object from it.
    for (int i = 0; i < element.attributeCount(); ++i) {
        QString const& name = element.attributeName(i);
        // The stream reader takes attribute names XML forbids; such a name
        // could never be written again, so its value is not taken.
        if (!element.namesValid() && !XmlNames::isValid(name)) {
            reportNameNotLoaded(*this, name, element.lineNumber());
            continue;
        }
        MetaProperty const* const property = declared(name);
        if (name == kSuper || (property && property->internal))
            continue;
        if (cachedType() != meta.data()) {
            // The catalogue changed while reading: look the default up anew.
            setProperty(name, element.attributeValue(i));
            continue;
        }
        // The declared default serves as it is, unless it is an array's.
        static QVariant const none;
        if (!property) {
            writeProperty(name, element.attributeValue(i), &none);
        } else if (!property->array) {
            writeProperty(name, element.attributeValue(i), &property->defaultValue);
        } else {
            QVariant const fallback = defaultOf(*property);
            writeProperty(name, element.attributeValue(i), &fallback);
        }
    }

    // One pass over the children finds the markup: a container's element
    // holds every child object, so each search of its own would walk them all.
    XmlElement const* properties = nullptr;
    XmlElement const* legacy = nullptr;
    bool markupFound = false;
    for (XmlElement const* child = element.firstChildElement(); child; child = child->nextSiblingElement()) {
        bool const isProperties = child->tagName() == kProperties;
        if (!isProperties && child->tagName() != kLegacyTarget)
            continue;
        markupFound = true;
        // Only the first element of each kind is read, although all of them are removed further
        // down.
        XmlElement const*& first = isProperties ? properties : legacy;
        if (!first)
            first = child;
    }
    XmlElement* current = properties ? properties->firstChildElement() : nullptr;
    // Each round takes a whole run of neighbours with the same name as one property, since
    // writePropertyElements() spreads shared and target values over such a run.
    while (current) {
        QString const name = current->tagName();
        XmlElement* next = current->nextSiblingElement();
        if (!current->namesValid() && !XmlNames::isValid(name)) {
            reportNameNotLoaded(*this, name, current->lineNumber());
            // The rest of the run is skipped with it, so the name is reported once and not for
            // every target.
            while (next && next->tagName() == name)
                next = next->nextSiblingElement();
            current = next;
            continue;
        }
        MetaProperty const* const property = declared(name);
        if (property && property->internal) {
            current = next;
            continue;
        }
        QVariant const metaDefault = property ? property->defaultValue : QVariant();
        PropertyValue stored;
        for (;;) {
            QVariant const value = VariantXml::readValue(*current);
            // Elements with a target fill the target map, the one without gives the shared value.
            // For 5 followed by 6 with target A, the value is 5 and the map holds 6 under A. A
            // shared value equal to the default stays unset, so the object goes on following the
            // default.
            if (current->hasAttribute(kTarget))
                stored.targets.insert(current->attribute(kTarget), value);
            else if (!(value == metaDefault))
                stored.value = value;
            if (!next || next->tagName() != name)
                break;
            current = next;
            next = current->nextSiblingElement();
        }
        // The legacy form keeps target values in a separate element, grouped by property, with the
        // target in the name attribute. They are inserted last and so win over a value read above
        // for the same target.
        if (XmlElement const* const old = legacy ? legacy->firstChildElement(name) : nullptr) {
            for (XmlElement const* value = old->firstChildElement(); value; value = value->nextSiblingElement())
                stored.targets.insert(value->attribute(kName), VariantXml::readValue(*value));
        }
        // Stored directly, without setProperty(), and even if neither value nor targets were
        // found: such an entry stands for a property reset to its default, which externalise()
        // writes as an empty element when the type is unknown.
        m_Properties.insert(name, stored);
        current = next;
    }

    // Children readers see object elements only.
    if (markupFound) {
        XmlElement* child = element.firstChildElement();
        while (child) {
            // Taken before the removal, after which the child no longer leads to its sibling.
            XmlElement* const next = child->nextSiblingElement();
            if (child->tagName() == kProperties || child->tagName() == kLegacyTarget)
                element.removeChild(child);
            child = next;
        }
    }

    // Comes last, when the properties are stored and the element holds no more markup.
    postInternaliseProperties();
}

// Checks this object's own type name, which becomes its element name, and not those of its
// children. The report is made here, so a caller that gets false has only to leave the object out.
bool BaseObject::canBeWritten()
{
    if (XmlNames::isValid(m_TypeName))
        return true;
    log(ErrorTypeError,
        QStringLiteral("<h1>Object not saved</h1><p><b>Type: </b>") + printableName(m_TypeName)
            + QStringLiteral("<br>The type name is not allowed in XML; the object was left out of "
                             "the file.</p>"));
    return false;
}

// Makes and reads one child but does not add it: the parent is set for the reading only, and the
// caller receives an object without one. A refused type name gives null after a warning.
QSharedPointer<BaseObject> BaseObject::internaliseChild(XmlElement& element, QString const& target)
{
    QString const& type = element.tagName();
    // A name that could not be written again (a reader took what another
    // refuses): the object is left out.
    if (!element.namesValid() && !XmlNames::isValid(type)) {
        log(ErrorTypeWarning,
            QStringLiteral("<h1>Object not loaded</h1><p><b>Type: </b>") + printableName(type)
                + QStringLiteral("<br><b>Line: </b>") + QString::number(element.lineNumber())
                + QStringLiteral("<br>The type name is not allowed in XML; the object was left "
                                 "out.</p>"));
        return {};
    }
    QString const superType = element.attribute(kSuper);
    QSharedPointer<BaseObject> child;
    if (m_MetaLibrary) {
        child = m_MetaLibrary->createObjectEx(type, superType);
    } else {
        child = MetaObject::defaultFactory(nullptr, type, superType);
        child->disconnectSignals();
    }
    // While this is set, calls such as getUndoStack() and isLockedRecursive() can already climb
    // from the child, though getRealParent() gives null as long as a container does not hold it.
    child->m_Parent = weakSelf();
    child->m_Target = target;
    // There is no catch here: an exception from a nested object passes up through its parents'
    // reading to internaliseXml(), which ends the whole load.
    child->internalise(element);
    child->m_Parent.clear();
    return child;
}

// Turns the Qt document into an XmlDocument first, so that files and Qt documents share one way of
// reading. A failed conversion is reported and gives null.
QSharedPointer<BaseObject> BaseObject::internaliseDom(
    MetaLibrary const* library, QDomDocument& document, QSharedPointer<BaseObject> parent)
{
    XmlDocument xml;
    QString message;
    int line = 0;
    int column = 0;
    if (!xml.setContent(document, &message, &line, &column)) {
        reportLoad(parent, xmlErrorReport(message, line, column));
        return {};
    }
    return internaliseXml(library, xml, parent);
}

// Reads the root object of a document. The parent serves as context and as receiver of reports;
// the object is not attached to it on return, which is left to the caller. An unknown type, a
// failed construction or a standard exception while reading is reported and gives null.
QSharedPointer<BaseObject> BaseObject::internaliseXml(
    MetaLibrary const* library, XmlDocument& document, QSharedPointer<BaseObject> parent)
{
    XmlElement* const root = document.documentElement();
    QString const type = root ? root->tagName() : QString();
    // The root type must be known to the catalogue, a demand internaliseChild() does not make. A
    // document without a root element ends here too, with an empty type name in the report.
    if (!root || !library || !library->get(type)) {
        reportLoad(parent,
            QStringLiteral("<h1>Unable to load object</h1><p><b>Reason: </b>Unknown type<br><b>Type: </b>")
                + type.toHtmlEscaped() + QStringLiteral("<br></p>"));
        return {};
    }
    QSharedPointer<BaseObject> object = library->createObject(type);
    if (!object) {
        reportLoad(parent,
            QStringLiteral(
                "<h1>Unable to load object</h1><p><b>Reason: </b>Failed to construct object<br><b>Type: </b>")
                + type.toHtmlEscaped() + QStringLiteral("<br></p>"));
        return {};
    }
    QString target;
    // Under a proxy the object belongs to the proxy's sub-target, under another parent to the
    // target of that parent, and without a parent the target stays empty.
    if (auto proxy = parent.dynamicCast<ProxyObject>())
        target = proxy->getSubTarget();
    else if (parent)
        target = parent->getTarget();
    // Set before reading, so that the tree below can already reach its ancestors, and cleared
    // again both on success and in the catch below.
    object->m_Parent = parent;
    object->m_Target = target;
    qCInfo(lcPersistence).noquote() << "Load document using target" << target << "and parent" << parentName(parent);
    // Reading runs code of every model below (project links open their
    // files while they load); whatever fails there ends the load here, with
    // a report, and the half-read tree is dropped.
    try {
        object->internalise(*root);
    } catch (std::exception const& error) {
        object->m_Parent.clear();
        reportLoad(parent,
            QStringLiteral("<h1>Unable to load object</h1><p><b>Reason: </b>")
                + QString::fromUtf8(error.what()).toHtmlEscaped() + QStringLiteral("<br><b>Type: </b>")
                + type.toHtmlEscaped() + QStringLiteral("<br></p>"));
        return {};
    }
    object->m_Parent.clear();
    return object;
}

// Parses the whole file before any object is made, then leaves the rest to internaliseXml(). Open
// and parse failures are reported to the parent, or to the message handler without one, and give
// null.
QSharedPointer<BaseObject> BaseObject::internaliseFile(
    MetaLibrary const* library, QString const& path, QSharedPointer<BaseObject> parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportLoad(parent,
            QStringLiteral("<h1>Unable to open file</h1><p><b>Path: </b>") + path.toHtmlEscaped()
                + QStringLiteral("</p>"));
        return {};
    }
    XmlDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        reportLoad(parent, xmlErrorReport(message, line, column));
        return {};
    }
    // The parsed document no longer needs the file, so it is not held open while the objects are
    // read.
    file.close();
    qCInfo(lcPersistence).noquote() << "Load file" << path << "using parent" << parentName(parent);
    return internaliseXml(library, document, parent);
}
