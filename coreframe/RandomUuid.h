#pragma once

#include "coreframe_export.h"

#include <QUuid>

// Fresh random (version 4) uuids for new objects. QUuid::createUuid asks the
// operating system for every uuid, which costs a system call per object; this
// draws them from a generator seeded once per thread from the system's source.
class COREFRAME_EXPORT RandomUuid
{
public:
    static QUuid create();
};
