#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// A property value as the designer sent it: C type and C literal, and the
// binary form when there is one (kind 0: none).
struct RecordedProperty
{
    QString cType;
    QString literal;
    qint32 binaryKind = 0;
    qint64 binaryValue = 0;
};

// What the runner knows of an object the designer announced for preview.
struct ObjectRecord
{
    QString typeName;
    QStringList includes;
    QMap<QString, RecordedProperty> properties;
    QSet<QString> pendingProperties;
};

// One live instance of a previewed object inside the compiled program,
// made and driven through the program's generated per-type functions.
struct PreviewInstance
{
    using CreateFunction = void* (*)();
    using ContextFunction = void (*)(void*);

    float z = 0;
    QString parentUuid;
    qint32 kind = 0; // 0 not a widget, 1 nested widget, 2 top-level widget
    void* context = nullptr;
    CreateFunction create = nullptr;
    ContextFunction destroy = nullptr;
    ContextFunction start = nullptr;
    ContextFunction update = nullptr;
    ContextFunction render = nullptr;
    ContextFunction idle = nullptr;
    ContextFunction end = nullptr;
    qint16 rectX = 0;
    qint16 rectY = 0;
    qint16 rectWidth = 0;
    qint16 rectHeight = 0;

    bool isWidget() const { return kind == 1 || kind == 2; }
};
