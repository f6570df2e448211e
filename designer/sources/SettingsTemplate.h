#pragma once

#include "TemplateEntry.h"
#include "designersources_export.h"

#include <QDomElement>
#include <QList>
#include <QObject>

// Template.config: code templates inserted into sources and templates of
// whole new source files.
struct DESIGNERSOURCES_EXPORT SettingsTemplate
{
    Q_GADGET
public:
    QList<TemplateEntry> insertTemplates;
    QList<TemplateEntry> sourceTemplates;

    void load();
    void readTemplate(const QDomElement& element, TemplateEntry& entry);
    void readOption(const QDomElement& element, TemplateOptionEntry& entry);
};
