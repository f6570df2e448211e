#pragma once

#include "designercreation_export.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSettings;

// The user's own build target presets, kept in the settings store under
// "TargetPresets": a map from preset name to a map with "Name",
// "Description" and "Definitions". The whole map is read, changed and
// written back at each change.
class DESIGNERCREATION_EXPORT TargetPresetStore
{
public:
    static const QString Key;

    explicit TargetPresetStore(QSettings* settings);

    QVariantMap presets() const;
    // Stores `preset` under its "Name", replacing a preset of that name.
    void store(const QVariantMap& preset);
    void remove(const QString& name);

    // The definitions of the user preset `name`; `found` tells whether
    // there is one (its list may be empty).
    QStringList definitions(const QString& name, bool* found) const;

    // A definition as typed in the Add Target dialog: trimmed, and every
    // space and tab removed.
    static QString cleanDefinition(const QString& text);

private:
    QSettings* m_Settings;
};
