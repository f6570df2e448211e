/*
 * Reads the shell's switches by walking the root's child elements and matching their tag names;
 * unknown tags are skipped. When a switch is repeated the last one wins, while the types of
 * several HiddenTypes elements add up.
 */
#include "SettingsMain.h"

#include "SettingsXml.h"

void SettingsMain::load()
{
    // These two start afresh on each load. A switch not reset here also keeps its earlier value
    // when the file is readable but lacks its element.
    PortableSettings = false;
    HiddenTypes.clear();
    QDomDocument document;
    if (!SettingsXml::readDocument(QStringLiteral("Main.config"), document))
        return;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("PortableSettings"))
            PortableSettings = SettingsXml::truthValue(child.text());
        else if (tag == QLatin1String("MenuBarExport"))
            MenuBarExport = SettingsXml::truthValue(child.text());
        else if (tag == QLatin1String("SimplifiedExport"))
            SimplifiedExport = SettingsXml::truthValue(child.text());
        else if (tag == QLatin1String("EnableInspector"))
            EnableInspector = SettingsXml::truthValue(child.text());
        else if (tag == QLatin1String("ShowBitmapHandleUsage"))
            ShowBitmapHandleUsage = SettingsXml::truthValue(child.text());
        else if (tag == QLatin1String("HiddenTypes")) {
            for (QDomElement type = child.firstChildElement(QStringLiteral("Type")); !type.isNull();
                 type = type.nextSiblingElement(QStringLiteral("Type")))
                HiddenTypes.insert(type.text());
        }
    }
}
