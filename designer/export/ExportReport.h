#pragma once

#include "designerexport_export.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;

// What an export had to leave out: sources whose file name another source of
// the same folder already took, and copies that failed. Shown once, at the
// end, so that an export that lost files never passes for a complete one.
class DESIGNEREXPORT_EXPORT ExportReport
{
public:
    // Claims the destination for a source; false (and noted) when another
    // source took it already. Windows file names ignore letter case, so
    // neither does the check.
    bool claim(const QString& destination, const QString& source);

    // Leaves out (and notes) sources whose folder name would lead out of the
    // export folder.
    void dropUnsafeNames(QList<QPair<QString, QString>>& sources);

    QStringList& failures() { return m_Failures; }
    const QStringList& clashes() const { return m_Clashes; }
    bool isEmpty() const { return m_Clashes.isEmpty() && m_Failures.isEmpty(); }

    // A warning listing what was left out; nothing when all went well.
    void show(QWidget* parent) const;

private:
    QHash<QString, QString> m_Claimed;
    QStringList m_Clashes;
    QStringList m_Failures;
};
