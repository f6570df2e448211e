#pragma once

#include <QString>

class QCoreApplication;

// The four options every converter takes: the folders of the generated
// sources, the data files and the cache, and the resource's name.
struct ConverterOptions
{
    QString generatedDir;
    QString dataDir;
    QString cacheDir;
    QString name;

    // Parses the application's arguments; an unknown option ends the
    // program with the parser's message and exit code 1.
    static ConverterOptions parse(QCoreApplication const& app);

    // A name used for files and C identifiers may hold no folder part.
    bool nameIsSafe() const;

    QString propertiesPath() const { return cacheDir + QStringLiteral("/") + name + QStringLiteral(".properties"); }
    QString filesPath() const { return cacheDir + QStringLiteral("/") + name + QStringLiteral(".files"); }
    QString generated(QString const& suffix) const { return generatedDir + QStringLiteral("/") + name + suffix; }
    QString data(QString const& suffix) const { return dataDir + QStringLiteral("/") + name + suffix; }
};
