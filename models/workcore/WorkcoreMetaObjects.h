#pragma once

#include "workcore_export.h"

class MetaLibrary;

// Registers every catalogue type of the project model: `_ProjectRoot`,
// `_ProjectFolder`, `_ProjectFile`, `_ProjectFileLink`, `_ProjectRootLink` and
// `_ProjectFileResource`. Types already registered are left alone. Call it
// before the logic and screen models register theirs.
WORKCORE_EXPORT void registerWorkcoreMetaObjects(MetaLibrary* library);
