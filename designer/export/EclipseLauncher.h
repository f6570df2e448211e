#pragma once

#include "designerexport_export.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Starts the Eclipse of the outside VX50x toolchain (the folder named by
// VX50X_TOOLCHAIN) detached, by its absolute path and without a shell, with
// the current toolchain's EnvironmentPath folders in front of PATH.
class DESIGNEREXPORT_EXPORT EclipseLauncher : public QObject
{
    Q_OBJECT

public:
    // The current toolchain's EnvironmentPath entries, as written in
    // Toolchain.config (they are expanded here).
    using PathProvider = std::function<QStringList()>;

    EclipseLauncher(QWidget* dialogParent, PathProvider environmentPaths, QObject* parent = nullptr);

    // The program below a toolchain folder.
    static QString programIn(const QString& toolchainDir);
    // `currentPath` with every expanded entry put in front, in turn (so the
    // last entry comes first); entries that expand to nothing are left out.
    static QString searchPath(const QStringList& entries, const QString& currentPath);

    // False when it could not be started (the user has been told why).
    bool launchEclipse();

private:
    void toolchainMissing();

    QWidget* m_DialogParent;
    PathProvider m_EnvironmentPaths;
};
