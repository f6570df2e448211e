#pragma once

#include "problemlog_export.h"

#include <QListWidgetItem>

// One entry of the problem log. Everything it carries lives in the item data
// roles of ProblemLog (kind, time, group, message, plain text, user data,
// collapse count).
class PROBLEMLOG_EXPORT ProblemLogItem : public QListWidgetItem
{
public:
    ProblemLogItem(const QIcon& icon, const QString& text);
    ~ProblemLogItem() override;

    // Orders by time, read as 32-bit signed seconds.
    bool operator<(const QListWidgetItem& other) const override;
};
