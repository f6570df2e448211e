#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The storage of one property: the value shared by all build targets and the
// values of the build targets that have their own. An entry in `targets` may
// hold an invalid value, which reads as the property's default.
struct PropertyValue
{
    QVariant value;
    QMap<QString, QVariant> targets;

    // The value stored for a target: that target's own entry, else the
    // shared value.
    QVariant const& storedFor(QString const& target) const
    {
        // Most properties have no target of their own.
        if (targets.isEmpty())
            return value;
        auto it = targets.constFind(target);
        return it != targets.constEnd() ? it.value() : value;
    }
};
