#pragma once

#include "designershell_export.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

class ProjectFile;
class QWidget;

// Keeps the set of project files with unsaved changes and asks the user
// about them before anything is discarded: before a project is closed or
// replaced, before the window closes, and before one file is closed.
// A save that fails is named to the user and stops what was about to
// discard the file's changes.
class DESIGNERSHELL_EXPORT ProjectCloser : public QObject
{
    Q_OBJECT

public:
    // Questions are asked with `dialogParent` as their parent.
    explicit ProjectCloser(QWidget* dialogParent, QObject* parent = nullptr);
    ~ProjectCloser() override;

    // The file's document or source became unsaved (true) or clean again.
    void setModified(const QSharedPointer<ProjectFile>& file, bool modified);
    // Forgets a file that left the project, and every file at once.
    void remove(const QSharedPointer<ProjectFile>& file);
    void clear();
    bool contains(const QSharedPointer<ProjectFile>& file) const;
    bool isEmpty() const { return m_Unsaved.isEmpty(); }
    QList<QSharedPointer<ProjectFile>> unsavedFiles() const;

    // Asks about every unsaved file: Save saves them all, Discard keeps
    // them unsaved; false when the user cancelled or a save failed.
    bool confirmSaveAll();
    // Asks about one file and closes it (at once when it has no unsaved
    // changes); the file stays open on Cancel and when its save failed.
    void confirmSave(const QSharedPointer<ProjectFile>& file);
    // Saves every unsaved file but `except`; false when any save failed
    // (the user has been told which).
    bool saveAll(const QSharedPointer<ProjectFile>& except = {});

signals:
    // The set changed; `any` tells whether it holds a file now.
    void unsavedChanged(bool any);

private:
    bool save(const QList<QSharedPointer<ProjectFile>>& files);
    static QString listedName(const QSharedPointer<ProjectFile>& file);

    QWidget* m_DialogParent;
    QSet<QSharedPointer<ProjectFile>> m_Unsaved;
};
