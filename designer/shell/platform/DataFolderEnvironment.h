#pragma once

#include "designershell_export.h"

#include <QString>
#include <QStringList>

// Publishes the data folder's locations to the designer and every child
// process it starts. Each value ends in "/".
class DESIGNERSHELL_EXPORT DataFolderEnvironment
{
public:
    // The variable names in the order they are set.
    static QStringList names();
    static void set(const QString& dataFolder);
};
