/*
 * Reads the converter entries from the settings document and, given a library, registers an object
 * type for each Properties element on the way. A reload first takes the types of the previous load
 * out of the library, then rebuilds the list, and the map from the finished list. Without a
 * library the entries are still read, but no type is removed or registered.
 */
#include "SettingsConverter.h"

#include "SettingsXml.h"

#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaVariable.h>

void SettingsConverter::load(MetaLibrary* library)
{
    // This must come before the list is cleared, because the old entries are the sole record here
    // of which types to remove.
    if (library) {
        for (const ConverterEntry& entry : converters)
            library->remove(entry.MetaType);
    }
    converters.clear();
    convertersByMetaType.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Converter.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(QStringLiteral("Converter")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("Converter"))) {
        ConverterEntry entry;
        readConverter(library, child, entry);
        converters.append(entry);
    }
    for (const ConverterEntry& entry : converters)
        convertersByMetaType.insert(entry.MetaType, entry);
}

void SettingsConverter::readConverter(MetaLibrary* library, const QDomElement& element, ConverterEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    entry.Tool = element.attribute(QStringLiteral("Tool"));
    entry.MetaType = element.attribute(QStringLiteral("MetaType"));
    entry.Icon = element.attribute(QStringLiteral("Icon"));
    entry.Filter = element.attribute(QStringLiteral("Filter"));
    // A missing Preview, or a text other than exactly "Bitmap", means no preview.
    entry.Preview = element.attribute(QStringLiteral("Preview")) == QLatin1String("Bitmap")
        ? ConverterEntry::PreviewBitmap
        : ConverterEntry::PreviewNone;
    entry.Folder = element.attribute(QStringLiteral("Folder"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("EnvironmentPath"))
            entry.EnvironmentPath.append(child.text());
        else if (child.tagName() == QLatin1String("Properties") && library)
            registerConverterType(library, child, entry);
    }
}

// Builds the type from the child elements of Properties: the tag name becomes the property's name
// and its attributes the details. The caller must have filled Name, Icon and MetaType in the entry
// already.
void SettingsConverter::registerConverterType(
    MetaLibrary* library, const QDomElement& properties, const ConverterEntry& entry)
{
    auto meta = QSharedPointer<MetaObject>::create();
    meta->displayName = entry.Name;
    meta->icon = QIcon(entry.Icon);
    for (QDomElement child = properties.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The subscript creates the property on first use; a repeated tag overwrites the fields of
        // the earlier one.
        MetaProperty& property = meta->properties[child.tagName()];
        property.type = MetaVariable::standardizeType(child.attribute(QStringLiteral("Type")));
        // A property whose values are a fixed set of texts names its own
        // choice as its type: the property browser offers exactly these, so
        // no value the converter does not know can be typed.
        QStringList choices;
        // Blank parts are dropped and the rest trimmed, so "Low| High||" gives "Low" and "High",
        // and a missing attribute gives no choices.
        for (const QString& choice : child.attribute(QStringLiteral("Choices")).split(QLatin1Char('|'))) {
            if (!choice.trimmed().isEmpty())
                choices.append(choice.trimmed());
        }
        if (!choices.isEmpty() && !property.type.isEmpty()) {
            auto choice = QSharedPointer<MetaEnum>::create();
            choice->displayName = property.type;
            choice->type = property.type;
            choice->values = choices;
            // The choice goes in under the converter's MetaType, the same first argument as the
            // object type below and the one load() passes to remove().
            library->add(entry.MetaType, property.type, choice);
        }
        property.array = child.hasAttribute(QStringLiteral("Array"))
            && SettingsXml::truthValue(child.attribute(QStringLiteral("Array")));
        // Without a Default attribute this is a variant holding an empty string, not an invalid
        // variant.
        property.defaultValue = QVariant(child.attribute(QStringLiteral("Default")));
        property.displayName = child.tagName();
        property.waitFinished = true;
    }
    library->add(entry.MetaType, entry.MetaType, meta);
}
