/*
 * Tracks the files being loaded in one shared set of path keys, which a guard joins when built and
 * leaves when destroyed.
 */
#include "ProjectLoadGuard.h"

#include <QDir>
#include <QFileInfo>

ProjectLoadGuard::ProjectLoadGuard(const QString& path)
    : m_Key(key(path))
    , m_Entered(false)
{
    if (!loading().contains(m_Key)) {
        loading().insert(m_Key);
        m_Entered = true;
    }
}

ProjectLoadGuard::~ProjectLoadGuard()
{
    // A refused inner guard must not remove the key, or the file would look free while the outer
    // load still runs.
    if (m_Entered)
        loading().remove(m_Key);
}

bool ProjectLoadGuard::entered() const
{
    return m_Entered;
}

QSet<QString>& ProjectLoadGuard::loading()
{
    // The project tree lives on the GUI thread only.
    static QSet<QString> files;
    return files;
}

QString ProjectLoadGuard::key(const QString& path)
{
    // The canonical path makes different spellings and symbolic links of one file share a key. It
    // is empty for a missing file, hence the fallback.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    return QDir::cleanPath(info.absoluteFilePath());
}
