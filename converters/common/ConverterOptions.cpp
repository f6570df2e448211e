/*
 * Turns the command line of a converter into a plain set of three folders and a name, and can tell
 * whether that name is fit to build file names from.
 */
#include "ConverterOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

ConverterOptions ConverterOptions::parse(QCoreApplication const& app)
{
    QCommandLineParser parser;
    QCommandLineOption const generated(QStringLiteral("generatedDir"), QString(), QStringLiteral("generatedDir"));
    QCommandLineOption const data(QStringLiteral("dataDir"), QString(), QStringLiteral("dataDir"));
    QCommandLineOption const cache(QStringLiteral("cacheDir"), QString(), QStringLiteral("cacheDir"));
    QCommandLineOption const name(QStringLiteral("name"), QString(), QStringLiteral("name"));
    parser.addOptions({generated, data, cache, name});
    // An unknown option or a missing value ends the whole program with code 1. An option left out
    // is no error and comes back empty.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", parser.errorText().toUtf8().constData());
        std::exit(1);
    }
    ConverterOptions o;
    o.generatedDir = parser.value(generated);
    o.dataDir = parser.value(data);
    o.cacheDir = parser.value(cache);
    o.name = parser.value(name);
    return o;
}

bool ConverterOptions::nameIsSafe() const
{
    // The name must be a single path component: "pic" passes, "a/b" and ".." do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}
