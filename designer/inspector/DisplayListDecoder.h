#pragma once

#include "designerinspector_export.h"

#include <QString>
#include <QtGlobal>

// Turns one display-list word into one line of text, the way the emulator
// reads it in a chip generation. Interfaces are numbered by generation:
// 0 the VX100, 1 the VX110 and VX111, 2 the QB215.
class DESIGNERINSPECTOR_EXPORT DisplayListDecoder
{
public:
    enum Interface {
        FirstGeneration = 0,
        SecondGeneration = 1,
        ThirdGeneration = 2,
        InterfaceCount = 3
    };

    // The interface of a chip mode; only the low 8 bits count. Modes the
    // emulator does not know decode as the newest generation.
    static int interfaceForChipMode(quint16 chipMode);

    // "NAME(field=value, ...)"; invalid and skipped words say so.
    static QString toString(int interface, quint32 word);
};
