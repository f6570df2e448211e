#pragma once

#include "ProgrammerEntry.h"
#include "designersources_export.h"

#include <QDomElement>
#include <QList>
#include <QObject>

// Programmer.config: the board programmers the upload can use.
struct DESIGNERSOURCES_EXPORT SettingsProgrammer
{
    Q_GADGET
public:
    QList<ProgrammerEntry> programmers;

    void load();
    void readProgrammer(const QDomElement& element, ProgrammerEntry& entry);
};
