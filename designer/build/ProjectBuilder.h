#pragma once

#include "BuildHooks.h"
#include "BuildOutputParser.h"
#include "BuildOutputView.h"
#include "ToolCommand.h"
#include "designerbuild_export.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <deque>

class ProblemLog;
class QProgressBar;
class QTextEdit;
class QWidget;
struct SettingsProgrammer;
struct SettingsToolchain;
struct ToolchainEntry;

// Builds the open project with an outside toolchain: a queue of steps run on
// the GUI thread, one compile step per source and compiler template, one link
// step per linker template, one upload step per programmer template, a final
// step, and for a desktop build that is to be run, a run step. Each process
// step starts one process and the next step is taken when it has ended.
//
// A step fails when its tool cannot be started, crashes or ends with a
// non-zero exit code. After a failed compile the other sources are still
// compiled (so all their diagnostics are seen), but nothing is linked,
// uploaded or run, and the final step shows "Failed". A tool that cannot be
// started at all skips every later process step. Each process step deletes
// its old output first, so a stale object or program can never stand in for
// one that failed to build.
class DESIGNERBUILD_EXPORT ProjectBuilder : public QObject
{
    Q_OBJECT

public:
    ProjectBuilder(const SettingsToolchain* toolchains, const SettingsProgrammer* programmers, ProblemLog* problems,
        QWidget* window, QObject* parent = nullptr);
    ~ProjectBuilder() override;

    void setHooks(const BuildHooks& hooks) { m_Hooks = hooks; }
    // The Build output view and the status bar's progress bar.
    void setOutputView(QTextEdit* view);
    void setProgressBar(QProgressBar* bar);

    // Build Executable (false) and Build and Upload to Hardware (true).
    void buildProject(bool upload);
    // Build > Browse to Executable: opens the Bin folder of the current
    // toolchain in the file manager.
    void browseToExecutable();

    // From the start of a build until its last step has ended.
    bool isBuilding() const { return m_Building; }

    // Folders of a build below the project folder.
    static QString buildFolder(const QString& projectFile, const QString& target, const QString& toolchain);
    // Whether the definitions call for a program that runs on this computer.
    static bool isDesktopBuild(const QString& definitionsText);
    // Copies `source` to `target` unless the target has the same size and is
    // not older; false when a needed copy failed.
    static bool copyWhenChanged(const QString& source, const QString& target);

signals:
    void buildStatusChanged(bool building);

private:
    struct Step
    {
        enum Kind {
            Compile,
            Link,
            Upload,
            Final,
            Run,
        };
        Kind kind = Final;
        int index = 0; // process steps of this build, from 0
        QString group; // problem-log group
        QString heading; // shown in the Build output view
        QString status; // status-bar message
        ToolCommand command;
        QProcessEnvironment environment;
        QString output; // deleted before the step runs
        bool outputPrefix = false; // also files named output + "." + anything
        QString folder; // Final: the Bin folder; Run: the program's folder
    };

    // What the compile and link steps of one build are made from.
    struct BuildPlan
    {
        QStringList sources;
        QStringList includes; // as the templates' $(IncludePaths) takes them
        QStringList definitions; // as $(Definitions) takes them
        QString objectFolder; // ends with "/"
        QString objectSuffix;
        QString programFile;
        QProcessEnvironment environment;
        bool outputPrefix = false;
    };

    bool compilersAndLinkersExist(const ToolchainEntry& toolchain, const QString& compilerTitle,
        const QString& linkerTitle, const QString& text) const;
    // Shows the compile command lines and queues the steps; the number of
    // steps queued.
    int queueCompileAndLink(const ToolchainEntry& toolchain, const BuildPlan& plan);
    void queueFinalAndStart(const QString& binFolder, int processSteps);
    void buildMicrocontroller(
        const BuildRequest& request, const ToolchainEntry& toolchain, const QStringList& definitions, bool upload);
    void buildDesktop(
        const BuildRequest& request, const ToolchainEntry& toolchain, const QStringList& definitions, bool run);
    void startBuild();
    QProcessEnvironment environmentWithPath(const QStringList& environmentPath) const;
    void queueNext();
    void runStep(const Step& step);
    void runProcessStep(const Step& step);
    void finishProcessStep(QProcess* process, const Step& step);
    void runFinalStep(const Step& step);
    void runRunStep(const Step& step);
    void removeOldOutput(const Step& step) const;
    void setBuilding(bool building);
    void showLine(const QString& line);
    void setStatus(const QString& message);
    void setProgress(int value);

    const SettingsToolchain* m_Toolchains;
    const SettingsProgrammer* m_Programmers;
    ProblemLog* m_Problems;
    QWidget* m_Window;
    BuildOutputView m_View;
    QPointer<QProgressBar> m_ProgressBar;
    BuildHooks m_Hooks;
    BuildOutputParser m_Parser;
    std::deque<Step> m_Queue;
    bool m_Running = false;
    bool m_InQueueNext = false;
    bool m_Building = false;
    bool m_Failed = false;
    bool m_ToolMissing = false;
};
