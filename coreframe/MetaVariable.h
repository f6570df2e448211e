#pragma once

#include "BinaryPropertyValue.h"
#include "coreframe_export.h"

#include <QString>
#include <QVariant>

// The description of one named value, and the static helpers that turn type
// keywords into kinds and render values for the target's C code.
struct COREFRAME_EXPORT MetaVariable
{
    // How a value is stored in the target's C code.
    enum NativeType {
        NativeVoid = 0,
        NativeInt64 = 1,
        NativeInt32 = 2,
        NativeInt16 = 3,
        NativeInt8 = 4,
        NativeIntPtr = 5,
        NativeUInt64 = 6,
        NativeUInt32 = 7,
        NativeUInt16 = 8,
        NativeUInt8 = 9,
        NativeUIntPtr = 10,
        NativeDouble = 11,
        NativeFloat = 12,
        NativeChar = 13,
        NativeBool = 14,
        NativeUtf8 = 15,
        NativeLatin1 = 16,
        NativePointer = 17,
        NativeStruct = 18,
    };

    // How a value is edited and held in a QVariant.
    enum EditType {
        EditUnknown = 0,
        EditInteger = 1,
        EditReal = 2,
        EditBoolean = 3,
        EditString = 4,
        EditFixed = 5,
        EditColorArgb = 6,
        EditColorRgb = 7,
        EditLibrary = 8,
    };

    // Which member of a BinaryPropertyValue binaryValue wrote: the integer
    // types a value can be written as straight into the running program.
    enum BinaryKind {
        BinaryNone = 0,
        BinaryInt64 = 1,
        BinaryInt32 = 2,
        BinaryInt16 = 3,
        BinaryInt8 = 4,
        BinaryUInt64 = 5,
        BinaryUInt32 = 6,
        BinaryUInt16 = 7,
        BinaryUInt8 = 8,
    };

    QString displayName;
    QString description;
    // The C type as written in C, e.g. "char *".
    QString type;

    static NativeType nativeFromString(QString const& text);
    static EditType editFromString(QString const& text);
    static QVariant::Type editVariantType(EditType edit);
    static QString standardizeType(QString const& type);
    static QString standardizeSymbol(QString const& text);
    static int optimizeFixedPoint(double value, int bits);
    static QString literalValue(QVariant const& value, NativeType native, EditType edit, int fixedBits);
    static QString literalEnum(QVariant const& value, bool flags);
    // kind: a BinaryKind, BinaryNone for values without a binary form.
    static void binaryValue(
        int& kind, BinaryPropertyValue& out, QVariant value, NativeType native, EditType edit, int fixedBits);
};
