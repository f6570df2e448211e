#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

// One message of the designer to the runner with its fields decoded, in the
// order the designer's host link writes them. Only the fields of the
// message's type are filled; the rest keep their defaults. A body shorter
// than its type needs leaves the missing fields at zero or empty and
// `complete` false: the runner acts on what arrived, as it always has.
struct SimHostMessage
{
    qint32 type = 0;
    bool complete = true;

    QString path; // UpdateFile, RemoveFile, DataPath
    QString uuid; // Create, Destroy, ChangeProperty, ChangeSort
    QString typeName; // Create
    qint32 kind = 0; // Create
    QString parentUuid; // Create
    QStringList includes; // Create
    // Create: how many ChangeProperty messages of the new object follow it,
    // its values that differ from its type's defaults (a ChangeSort of its
    // depth may come right behind them, unannounced). An optional last
    // field: a body without it announces none.
    quint32 valuesFollowing = 0;
    QString property; // ChangeProperty
    QString cType; // ChangeProperty
    QString literal; // ChangeProperty
    qint32 binaryKind = 0; // ChangeProperty
    qint64 binaryValue = 0; // ChangeProperty
    qint32 x = 0; // TouchSetXY
    qint32 y = 0; // TouchSetXY
    qint32 value = 0; // ReqSyncInt, GlobalInt
    QString name; // GlobalInt
    QStringList definitions; // GlobalDefinitions
    float z = 0; // ChangeSort
    QRect rect; // RootGlobalRect

    static SimHostMessage decode(qint32 type, QByteArray const& body);
};
