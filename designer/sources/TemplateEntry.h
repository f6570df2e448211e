#pragma once

#include "TemplateOptionEntry.h"

#include <QList>
#include <QString>

// One code template of Template.config.
struct TemplateEntry
{
    // The template's file name in the Templates/ folder.
    QString Name;
    QString DisplayName;
    QList<TemplateOptionEntry> Options;
};
