#pragma once

#include "DataInputs.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What the declarations fix and the function bodies follow: the built-in
// slots of the document in order, which of them get a generated body and
// which are declared at all, the name of the widget container accessor, and
// the result helper functions declared ahead of the bodies, and the wire
// that feeds each data input (checked for duplicates on the way).
struct Declarations
{
    QStringList slotList;
    QSet<QString> bodySlots;
    QSet<QString> declaredSlots;
    // Empty when no node feeds the widget container.
    QString containerFunctionName;
    QSet<QString> returnHelpers;
    DataInputs dataInputs;
};
