/*
 * Answers from strings fixed at compile time; a build that defines no LOOMWRIGHT_VERSION reports
 * 0.0.0.
 */
#include "VersionInfo.h"

#ifndef LOOMWRIGHT_VERSION
#define LOOMWRIGHT_VERSION "0.0.0"
#endif

QString VersionInfo::productName()
{
    return QStringLiteral("Loomwright");
}

QString VersionInfo::productVersion()
{
    return QStringLiteral(LOOMWRIGHT_VERSION);
}

QString VersionInfo::buildDate()
{
    return QStringLiteral(__DATE__);
}

QString VersionInfo::buildTime()
{
    return QStringLiteral(__TIME__);
}
