/*
 * Keeps the connectors of a logic type in four maps by name, separate from the properties
 * inherited from MetaObject.
 */
#pragma once

#include "flowcore_export.h"
#include "MetaCallback.h"

#include <ListMap.h>
#include <MetaObject.h>
#include <MetaProperty.h>

// Description of a logic node type: its connectors beside its properties.
struct FLOWCORE_EXPORT MetaLogicObject : MetaObject
{
    MetaLogicObject();
    MetaLogicObject(const MetaLogicObject& other);
    ~MetaLogicObject() override;

    QString include;
    ListMap<QString, MetaCallback> slotCallbacks;
    ListMap<QString, MetaCallback> signalCallbacks;
    ListMap<QString, MetaVariable> outputVariables;
    ListMap<QString, MetaVariable> writerVariables;
    // A key of signalCallbacks, such as `then`; empty if the type names none.
    QString defaultSignal;
    bool callback = true;
    bool compactSlots = false;
    bool compact = false;
};
