#pragma once

#include "designershell_export.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class BaseObject;
class ProjectFile;
class QWidget;

// Brings the documents of a project written by an older version up to date,
// and warns once about documents written by a newer one. Loaded documents
// are reported one by one as they arrive; the upgrade and the warning run
// after the loading has finished, once per burst of documents.
class DESIGNERSHELL_EXPORT ProjectUpgrade : public QObject
{
    Q_OBJECT

public:
    // `project` gives the current project link when the deferred steps run.
    ProjectUpgrade(
        QWidget* dialogParent, std::function<QSharedPointer<ProjectFile>()> project, QObject* parent = nullptr);
    ~ProjectUpgrade() override;

    // A document has been loaded: acts on its `_future` and `_upgrade` flags.
    void documentLoaded(const QSharedPointer<BaseObject>& document);

    // Writes every document of the project in the current format and,
    // after asking, renames the framework's old member in the project's C
    // sources (keeping a ".bak" copy of each file it changes); then saves
    // the project file.
    void upgradeProject();

    // Replaces whole occurrences of `from` (not parts of longer names).
    static QString replaceTokens(const QString& text, const QString& from, const QString& to, int* count = nullptr);

    bool upgradeRunning() const { return m_UpgradeRunning; }

private:
    void runPendingUpgrade();
    void showNewerVersionWarning();
    void upgradeSources(const QStringList& paths);

    QWidget* m_DialogParent;
    std::function<QSharedPointer<ProjectFile>()> m_Project;
    bool m_UpgradePending = false;
    bool m_UpgradeRunning = false;
    bool m_NewerVersionPending = false;
    bool m_NewerVersionShowing = false;
};
