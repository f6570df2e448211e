/*
 * Reads code templates into two lists, one for insertion and one for whole source files, which
 * share the same entry layout. Each template element is read together with its options before it
 * is appended to the list its tag selects.
 */
#include "SettingsTemplate.h"

#include "SettingsXml.h"

void SettingsTemplate::load()
{
    insertTemplates.clear();
    sourceTemplates.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Template.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // The tag is tested once and the result later picks the list; elements with neither tag
        // are skipped.
        const bool insert = child.tagName() == QLatin1String("InsertTemplate");
        if (!insert && child.tagName() != QLatin1String("SourceTemplate"))
            continue;
        TemplateEntry entry;
        readTemplate(child, entry);
        (insert ? insertTemplates : sourceTemplates).append(entry);
    }
}

void SettingsTemplate::readTemplate(const QDomElement& element, TemplateEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    entry.DisplayName = element.attribute(QStringLiteral("DisplayName"));
    for (QDomElement option = element.firstChildElement(QStringLiteral("Option")); !option.isNull();
         option = option.nextSiblingElement(QStringLiteral("Option"))) {
        // A new option for each element; the options keep their file order. Missing attributes
        // become empty strings, so an option without a Default is still added.
        TemplateOptionEntry optionEntry;
        readOption(option, optionEntry);
        entry.Options.append(optionEntry);
    }
}

void SettingsTemplate::readOption(const QDomElement& element, TemplateOptionEntry& entry)
{
    entry.Marker = element.attribute(QStringLiteral("Marker"));
    entry.DisplayName = element.attribute(QStringLiteral("DisplayName"));
    entry.Default = element.attribute(QStringLiteral("Default"));
}
