#pragma once

#include "flowcore_export.h"

#include <QObject>

// Carries the wire kinds into Qt's meta-object system, so that a kind can
// be turned into the key name that documents store, and back.
class FLOWCORE_EXPORT ConnectionTypeReg : public QObject
{
    Q_OBJECT
public:
    enum ConnectionType {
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
