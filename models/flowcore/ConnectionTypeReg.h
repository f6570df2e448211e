#pragma once

#include "flowcore_export.h"

#include <QMetaType>

// The wire kinds, the one list of them. Registered with Qt's meta-object
// system so that a kind can be turned into the key name that documents
// store, and back; Connection inherits them, so they read as
// Connection::SignalSlot and so on. The underlying type is fixed, so that
// every int is a value of it.
struct FLOWCORE_EXPORT ConnectionTypeReg
{
    Q_GADGET
public:
    enum ConnectionType : int {
        InvalidConnection = 0,
        SignalSlot = 1,
        SlotSlot = 2,
        OutputInput = 3,
        InputInput = 4,
        VariableInput = 5,
        WriterVariable = 6,
        OutputVariable = 7,
        InputVariable = 8,
        VariableVariable = 9,
    };
    Q_ENUM(ConnectionType)
};
