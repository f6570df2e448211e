/*
 * Sets one environment variable for each row of a table, its value being the data folder joined
 * with the row's subfolder. names() reads the same table, so one new row serves both.
 */
#include "DataFolderEnvironment.h"

#include <QtGlobal>

namespace {

struct Variable
{
    const char* name;
    const char* subFolder;
};

const Variable kVariables[] = {
    {"KRO30_DIR", ""},
    {"KRO30_TINYCC", "TinyCC/"},
    {"KRO30_LIBRARIES", "Libraries/"},
    {"KRO30_SETTINGS", "Settings/"},
    {"KRO30_TOOLS", "Tools/"},
    {"KRO30_MANUAL", "Manual/"},
    {"KRO30_TEMPLATES", "Templates/"},
};

} // namespace

QStringList DataFolderEnvironment::names()
{
    QStringList result;
    for (const Variable& variable : kVariables)
        result.append(QLatin1String(variable.name));
    return result;
}

void DataFolderEnvironment::set(const QString& dataFolder)
{
    QString folder = dataFolder;
    // Both "/opt/data" and "/opt/data/" give "/opt/data/TinyCC/" for KRO30_TINYCC.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const Variable& variable : kVariables)
        qputenv(variable.name, (folder + QLatin1String(variable.subFolder)).toUtf8());
}
