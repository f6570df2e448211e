/*
 * Rebuilds the list of programmers from the settings document, in file order. The list is emptied
 * before reading, so a document that cannot be read leaves no programmers.
 */
#include "SettingsProgrammer.h"

#include "SettingsXml.h"

void SettingsProgrammer::load()
{
    programmers.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Programmer.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(QStringLiteral("Programmer"));
         !child.isNull(); child = child.nextSiblingElement(QStringLiteral("Programmer"))) {
        ProgrammerEntry entry;
        readProgrammer(child, entry);
        programmers.append(entry);
    }
}

// Appends to the entry's lists, so the caller passes a new entry for each element. Repeated
// elements keep their order, and their texts are stored unexpanded.
void SettingsProgrammer::readProgrammer(const QDomElement& element, ProgrammerEntry& entry)
{
    entry.Name = element.attribute(QStringLiteral("Name"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("EnvironmentPath"))
            entry.EnvironmentPath.append(child.text());
        else if (child.tagName() == QLatin1String("ProgrammerCommand"))
            entry.ProgrammerCommand.append(child.text());
    }
}
