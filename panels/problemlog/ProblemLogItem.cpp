/*
 * Builds list rows from an icon and a text, and orders them by the number under TimeRole.
 */
#include "ProblemLogItem.h"

#include "ProblemLog.h"

ProblemLogItem::ProblemLogItem(const QIcon& icon, const QString& text)
    : QListWidgetItem(icon, text)
{ }

ProblemLogItem::~ProblemLogItem() = default;

bool ProblemLogItem::operator<(const QListWidgetItem& other) const
{
    return data(ProblemLog::TimeRole).toInt() < other.data(ProblemLog::TimeRole).toInt();
}
