/*
 * Collects during one export what could not be taken along and turns it into a single warning at
 * the end. Destinations already taken are remembered in the object, so the same one has to serve
 * the whole run for clashes to be found.
 */
#include "ExportReport.h"

#include "ExportFiles.h"
#include "Prompt.h"

#include <QDir>
#include <QObject>

bool ExportReport::claim(const QString& destination, const QString& source)
{
    const QString key = QDir::cleanPath(destination).toLower();
    const auto it = m_Claimed.constFind(key);
    if (it == m_Claimed.constEnd()) {
        m_Claimed.insert(key, source);
        return true;
    }
    // A source that claims the same destination twice is turned away silently; only a different
    // source counts as a clash.
    if (it.value() != source)
        m_Clashes.append(QObject::tr("%1 has the same name as %2 and was left out")
                             .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(it.value())));
    return false;
}

void ExportReport::dropUnsafeNames(QList<QPair<QString, QString>>& sources)
{
    // Backwards, so that removeAt never shifts an entry still to be checked; prepend then restores
    // the order of the list.
    for (int i = sources.size() - 1; i >= 0; --i) {
        if (ExportFiles::staysInside(sources[i].second))
            continue;
        m_Failures.prepend(QObject::tr("%1 was left out: its folder name %2 leads out of the export")
                               .arg(QDir::toNativeSeparators(sources[i].first), sources[i].second));
        sources.removeAt(i);
    }
}

void ExportReport::show(QWidget* parent) const
{
    if (isEmpty())
        return;
    QStringList lines = m_Clashes;
    lines += m_Failures;
    Prompt::warning(
        parent, QStringLiteral("KRO"), QObject::tr("The export is incomplete:\n%1").arg(lines.join(QLatin1Char('\n'))));
}
