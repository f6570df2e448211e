#pragma once

#include "designersources_export.h"

#include <BaseObject.h>

class MetaLibrary;

// A hand-written C source or header of the project. It carries no data of
// its own: its type name tells the source manager to parse the file and wrap
// its render functions.
class DESIGNERSOURCES_EXPORT SourceFile : public BaseObject
{
public:
    static const QString kTypeName;

    SourceFile(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~SourceFile() override;

    // Registers "_SourceFile" once; a second call leaves the first in place.
    static void registerMetaObjects(MetaLibrary* library);
};
