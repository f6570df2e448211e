/*
 * Reads the preset map afresh from the settings for each query and change, so stores made over one
 * QSettings see each other's changes. With null settings, reads give an empty result and changes
 * do nothing.
 */
#include "TargetPresetStore.h"

#include <QSettings>

const QString TargetPresetStore::Key = QStringLiteral("TargetPresets");

TargetPresetStore::TargetPresetStore(QSettings* settings)
    : m_Settings(settings)
{ }

QVariantMap TargetPresetStore::presets() const
{
    return m_Settings ? m_Settings->value(Key).toMap() : QVariantMap();
}

void TargetPresetStore::store(const QVariantMap& preset)
{
    if (!m_Settings)
        return;
    QVariantMap all = presets();
    all.insert(preset.value(QStringLiteral("Name")).toString(), preset);
    m_Settings->setValue(Key, all);
}

void TargetPresetStore::remove(const QString& name)
{
    if (!m_Settings)
        return;
    QVariantMap all = presets();
    all.remove(name);
    m_Settings->setValue(Key, all);
}

QStringList TargetPresetStore::definitions(const QString& name, bool* found) const
{
    const QVariantMap all = presets();
    const auto it = all.constFind(name);
    // A missing preset and one without definitions both return an empty list, so only `found`
    // tells them apart; it may be null.
    if (found)
        *found = it != all.constEnd();
    if (it == all.constEnd())
        return {};
    return it->toMap().value(QStringLiteral("Definitions")).toStringList();
}

QString TargetPresetStore::cleanDefinition(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QLatin1Char('\t'));
    return cleaned;
}
