/*
 * Finds the widget-library directory from the environment and converts file names to and from a
 * form that holds a placeholder in its place. `expand` and `collapse` both go through
 * `directory()`, and both return their argument untouched when it yields nothing.
 */
#include "LibraryRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace {
const char* const kVariable = "KRO30_LIBRARIES";
}

QString LibraryRoot::placeholder()
{
    return QStringLiteral("%KRO30_LIBRARIES%");
}

QString LibraryRoot::directory()
{
    const QString value = qEnvironmentVariable(kVariable);
    if (value.isEmpty())
        return QString();
    const QDir dir(value);
    if (!dir.exists())
        return QString();
    return QDir::cleanPath(dir.absolutePath());
}

QString LibraryRoot::expand(const QString& name)
{
    if (!name.contains(placeholder()))
        return name;
    const QString lib = directory();
    if (lib.isEmpty())
        return name;
    QString result = name;
    result.replace(placeholder(), lib);
    return QDir::cleanPath(result);
}

QString LibraryRoot::collapse(const QString& absolutePath)
{
    const QString lib = directory();
    if (lib.isEmpty())
        return absolutePath;
    const QString path = QDir::cleanPath(absolutePath);
    if (path == lib)
        return placeholder();
    // The slash stops `/opt/lib` from matching `/opt/library/a.xml`. A directory that already ends
    // in one, such as `/`, must not get a second.
    const QString prefix = lib.endsWith(QLatin1Char('/')) ? lib : lib + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return absolutePath;
    return placeholder() + QLatin1Char('/') + path.mid(prefix.length());
}
