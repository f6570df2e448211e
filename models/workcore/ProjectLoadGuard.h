#pragma once

#include <QSet>
#include <QString>

// Marks a file as being loaded for as long as the guard lives. Project files
// open the project links they contain while they load; a link back to a file
// that is still loading would recurse without end, so such a load is refused.
class ProjectLoadGuard
{
public:
    explicit ProjectLoadGuard(const QString& path);
    ~ProjectLoadGuard();

    ProjectLoadGuard(const ProjectLoadGuard&) = delete;
    ProjectLoadGuard& operator=(const ProjectLoadGuard&) = delete;

    // False when the file was already being loaded by an outer guard.
    bool entered() const;

private:
    static QSet<QString>& loading();
    static QString key(const QString& path);

    QString m_Key;
    bool m_Entered;
};
