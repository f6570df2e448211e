#pragma once

#include "designereditors_export.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>

class BaseObject;
class MetaObject;

// Which catalogue entries the Library dock lists for the kind of document a
// tab shows: each kind sees the types its graph can hold, its own methods
// (those whose owner type is `baseName`, the file's identifier-safe base
// name) and plain functions. Names in `hidden` are never listed; a tab that
// shows no logic document lists nothing.
DESIGNEREDITORS_EXPORT std::function<bool(const QString&, const MetaObject*)> libraryFilterFor(
    const QSharedPointer<BaseObject>& shown, const QString& baseName, const QSet<QString>& hidden);
