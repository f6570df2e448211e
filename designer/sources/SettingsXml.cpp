/*
 * Resolves a settings file name against the settings folder, parses the file with Qt's DOM reader
 * and turns texts into booleans and integers. Nothing is kept between calls.
 */
#include "SettingsXml.h"

#include <QDebug>
#include <QFile>
#include <QtGlobal>

namespace SettingsXml {
QString settingsPath(const QString& fileName)
{
    // An unset variable reads as an empty string, which leaves the bare file name, looked up
    // relative to the working directory.
    return qEnvironmentVariable("KRO30_SETTINGS") + fileName;
}

bool readDocument(const QString& fileName, QDomDocument& document)
{
    const QString path = settingsPath(fileName);
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Settings file" << path << "cannot be read:" << file.errorString()
                             << "- its defaults are used";
        return false;
    }
    QString error;
    int line = 0;
    int column = 0;
    // Parsing goes into a local document, so a failure half way leaves the caller's document as it
    // was.
    QDomDocument parsed;
    if (!parsed.setContent(&file, false, &error, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Settings file %1 is not well-formed XML (line %2, column %3: %4)"
                                               " - its defaults are used")
                                    .arg(path)
                                    .arg(line)
                                    .arg(column)
                                    .arg(error);
        return false;
    }
    document = parsed;
    return true;
}

bool truthValue(const QString& text)
{
    return !(
        text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int integerValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A number beyond the range of int also clears ok, so "3000000000" gives 0 just as "12px"
    // does.
    return ok ? value : 0;
}
} // namespace SettingsXml
