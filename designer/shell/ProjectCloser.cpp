/*
 * Tracks files with unsaved changes in one set, which the questions and saves consult. The confirm
 * methods turn the user's answer into a result or a closed file, and together with saveAll() they
 * end in save(), which tries the given files and reports the failures in one message. save()
 * itself does not touch the set: a saved file leaves it through setModified(), remove() or
 * clear(). Changes to the set are announced through unsavedChanged().
 */
#include "ProjectCloser.h"

#include <ProjectFile.h>
#include <Prompt.h>

#include <QDebug>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

ProjectCloser::ProjectCloser(QWidget* dialogParent, QObject* parent)
    : QObject(parent)
    , m_DialogParent(dialogParent)
{ }

ProjectCloser::~ProjectCloser() = default;

void ProjectCloser::setModified(const QSharedPointer<ProjectFile>& file, bool modified)
{
    if (!file)
        return;
    if (modified)
        m_Unsaved.insert(file);
    else
        m_Unsaved.remove(file);
    // Sent even when the call left the set as it was, so receivers must cope with the same value
    // twice.
    emit unsavedChanged(!m_Unsaved.isEmpty());
}

void ProjectCloser::remove(const QSharedPointer<ProjectFile>& file)
{
    // QSet::remove() tells whether the file was held, so removing an unknown file stays silent.
    if (m_Unsaved.remove(file))
        emit unsavedChanged(!m_Unsaved.isEmpty());
}

void ProjectCloser::clear()
{
    m_Unsaved.clear();
    emit unsavedChanged(false);
}

bool ProjectCloser::contains(const QSharedPointer<ProjectFile>& file) const
{
    return m_Unsaved.contains(file);
}

QList<QSharedPointer<ProjectFile>> ProjectCloser::unsavedFiles() const
{
    // Sorted by name, so the question reads the same every time.
    QList<QSharedPointer<ProjectFile>> files = m_Unsaved.values();
    std::sort(
        files.begin(), files.end(), [](const QSharedPointer<ProjectFile>& a, const QSharedPointer<ProjectFile>& b) {
            // QString compares character codes here, so "Zoom" sorts before "alpha".
            return listedName(a) < listedName(b);
        });
    return files;
}

QString ProjectCloser::listedName(const QSharedPointer<ProjectFile>& file)
{
    return QFileInfo(file->getFileName()).fileName();
}

bool ProjectCloser::confirmSaveAll()
{
    if (m_Unsaved.isEmpty())
        return true;
    // The same list is shown and saved; a file that becomes unsaved while the question is open is
    // not added to it.
    const QList<QSharedPointer<ProjectFile>> files = unsavedFiles();
    QString list;
    for (const QSharedPointer<ProjectFile>& file : files)
        list += QStringLiteral("- ") + listedName(file) + QLatin1Char('\n');
    const QMessageBox::StandardButton answer = Prompt::warning(m_DialogParent, tr("Halvorn Loomwright"),
        tr("The following files have unsaved changes.\n") + list + QLatin1Char('\n')
            + tr("Do you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return save(files);
    // Cancel gives false. Discard gives true but leaves m_Unsaved filled.
    return answer == QMessageBox::Discard;
}

void ProjectCloser::confirmSave(const QSharedPointer<ProjectFile>& file)
{
    if (!file)
        return;
    if (!m_Unsaved.contains(file)) {
        file->close();
        return;
    }
    const QMessageBox::StandardButton answer = Prompt::warning(m_DialogParent, tr("Halvorn Loomwright"),
        tr("The following file has unsaved changes.\n") + QStringLiteral("- ") + listedName(file)
            + QStringLiteral("\n\n") + tr("Do you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save) {
        if (!save({file}))
            return;
    } else if (answer != QMessageBox::Discard) {
        return;
    }
    // A file closed unsaved is no longer unsaved: its changes are gone.
    remove(file);
    file->close();
}

bool ProjectCloser::saveAll(const QSharedPointer<ProjectFile>& except)
{
    QList<QSharedPointer<ProjectFile>> files = unsavedFiles();
    // The default null `except` removes nothing, because setModified() keeps null pointers out of
    // the set.
    files.removeAll(except);
    return save(files);
}

bool ProjectCloser::save(const QList<QSharedPointer<ProjectFile>>& files)
{
    QStringList failed;
    for (const QSharedPointer<ProjectFile>& file : files) {
        // A failure does not end the loop, so the remaining files still get their save.
        if (!file->save())
            failed.append(listedName(file));
    }
    if (failed.isEmpty())
        return true;
    qWarning().noquote() << "Cannot save" << failed.join(QStringLiteral(", "));
    Prompt::critical(m_DialogParent, QStringLiteral("KRO"),
        tr("The following files could not be saved; their changes are kept open.\n") + QStringLiteral("- ")
            + failed.join(QStringLiteral("\n- ")));
    return false;
}
