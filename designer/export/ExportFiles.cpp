#include "ExportFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

bool ExportFiles::copyFile(const QString& source, const QString& destination, QStringList* failures)
{
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath()
        && QFileInfo::exists(destination))
        return true;
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be replaced").arg(QDir::toNativeSeparators(destination)));
        return false;
    }
    if (!QFile::copy(source, destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be copied to %2")
                                 .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(destination)));
        return false;
    }
    return true;
}

void ExportFiles::copyFiles(const QString& sourceDir, const QString& destinationDir,
    const std::function<bool(const QString&)>& accept, QStringList* failures)
{
    if (sourceDir.isEmpty() || !QFileInfo(sourceDir).isDir())
        return;
    const QDir from(sourceDir);
    const QDir to(destinationDir);
    const QStringList names = from.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (accept && !accept(name))
            continue;
        copyFile(from.filePath(name), to.filePath(name), failures);
    }
}

bool ExportFiles::copyDirectoryRecursively(const QString& source, const QString& destination, QStringList* failures)
{
    const QFileInfo info(source);
    if (!info.isDir())
        return copyFile(source, destination, failures);
    if (!QFileInfo(destination).isDir() && !QDir().mkdir(destination)) {
        if (failures)
            failures->append(QObject::tr("%1 could not be created").arg(QDir::toNativeSeparators(destination)));
        return false;
    }
    const QDir from(source);
    const QStringList names
        = from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!copyDirectoryRecursively(from.filePath(name), destination + QLatin1Char('/') + name, failures))
            return false;
    }
    return true;
}

bool ExportFiles::readText(const QString& path, QString& text)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    text = stream.readAll();
    return true;
}

bool ExportFiles::writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ExportFiles::staysInside(const QString& folderName)
{
    QString name = folderName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QString ExportFiles::xmlEscaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

QString ExportFiles::replaced(
    const QString& text, const QList<QPair<QString, QString>>& placeholders, Qt::CaseSensitivity sensitivity)
{
    QString result;
    int from = 0;
    for (;;) {
        int at = -1;
        const QPair<QString, QString>* found = nullptr;
        for (const QPair<QString, QString>& placeholder : placeholders) {
            if (placeholder.first.isEmpty())
                continue;
            const int index = text.indexOf(placeholder.first, from, sensitivity);
            if (index >= 0 && (at < 0 || index < at)) {
                at = index;
                found = &placeholder;
            }
        }
        if (!found)
            break;
        result += text.midRef(from, at - from);
        result += found->second;
        from = at + found->first.size();
    }
    result += text.midRef(from);
    return result;
}
