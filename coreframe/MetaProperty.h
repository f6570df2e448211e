#pragma once

#include "ListMap.h"
#include "MetaVariable.h"
#include "coreframe_export.h"

#include <QString>
#include <QVariant>

// The description of one property of an object type.
struct COREFRAME_EXPORT MetaProperty : public MetaVariable
{
    // What a property stands for, so that editors and the generator find the
    // property holding a position, a size or a type whatever its name.
    enum PropertyRole {
        RoleNone = 0,
        RoleUuid = 1,
        RoleX = 2,
        RoleY = 3,
        RoleWidth = 4,
        RoleHeight = 5,
        RoleX1 = 6,
        RoleY1 = 7,
        RoleBitmap = 8,
        RoleSort = 9,
        RoleValue = 10,
        RoleType = 11,
        RoleEditRole = 12,
        RoleMin = 13,
        RoleMax = 14,
        RoleSingleStep = 15,
        RoleActive = 18,
        RoleAllocation = 19,
        RoleTarget = 20,
        RoleTargets = 21,
        RoleRevision = 22,
        RoleLibrary = 23,
        RoleCategory = 24,
    };

    int role = RoleNone;
    QVariant defaultValue;
    QVariant minimum;
    QVariant maximum;
    QVariant singleStep;
    // The value is a list of QVariant.
    bool array = false;
    // Declared as a variable member rather than as a parameter.
    bool variable = false;
    bool hidden = false;
    bool readOnly = false;
    // Never written to or read from documents.
    bool internal = false;
    bool isStatic = false;
    // Written as an XML attribute, one value for all build targets.
    bool attribute = false;
    bool advanced = false;
    // Edits are committed only when editing is finished.
    bool waitFinished = false;
    // For an array property, the companion array whose elements pair with
    // this one's; empty when there is none.
    QString pairedArray;

    static PropertyRole getPropertyRoleFromString(QString const& text);
    static QString getPropertyRoleAsString(PropertyRole role);
};

// Most meta objects of a kind describe the same built-in properties: their
// property lists share the descriptions until one object changes its own.
template <>
struct ListMapSharesValues<MetaProperty> : std::true_type
{ };
