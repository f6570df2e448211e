#pragma once

#include "ConverterEntry.h"
#include "designersources_export.h"

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>

class MetaLibrary;

// Converter.config: the resource converters, each of which also registers
// the object type of the resources it converts.
struct DESIGNERSOURCES_EXPORT SettingsConverter
{
    Q_GADGET
public:
    QList<ConverterEntry> converters;
    // By type name; of equal types the later entry wins (copies).
    QMap<QString, ConverterEntry> convertersByMetaType;

    // Removes the types of the previous load, then reads the file and
    // registers one object type per converter that declares properties.
    void load(MetaLibrary* library);
    void readConverter(MetaLibrary* library, const QDomElement& element, ConverterEntry& entry);
    void registerConverterType(MetaLibrary* library, const QDomElement& properties, const ConverterEntry& entry);
};
