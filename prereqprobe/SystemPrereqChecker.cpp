#include "SystemPrereqChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

bool SystemPrereqChecker::libraryLoads(const QString& fileName) const
{
    // Loaded by soname through the loader's own search, as the designer's
    // link would find it; local and lazy, so nothing leaks into the probe.
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

bool SystemPrereqChecker::fileExists(const QString& path) const
{
    return QFileInfo(path).isFile();
}

bool SystemPrereqChecker::folderExists(const QString& path) const
{
    return QFileInfo(path).isDir();
}

bool SystemPrereqChecker::programFound(const QString& program) const
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}
