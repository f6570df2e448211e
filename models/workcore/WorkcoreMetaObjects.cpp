/*
 * Fills the catalogue in an order that matters: `_ProjectFile` must be present before
 * ProjectFileResource clones it.
 */
#include "WorkcoreMetaObjects.h"

#include "ProjectFile.h"
#include "ProjectFileLink.h"
#include "ProjectFileResource.h"
#include "ProjectFolder.h"

void registerWorkcoreMetaObjects(MetaLibrary* library)
{
    ProjectFolder::registerMetaObjects(library);
    ProjectFile::registerMetaObjects(library);
    ProjectFileLink::registerMetaObjects(library);
    ProjectFileResource::registerMetaObjects(library);
}
