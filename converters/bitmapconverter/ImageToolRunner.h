#pragma once

#include <QString>
#include <QStringList>

// Starts one of our image tools by its absolute path and waits for it. The
// tool is looked for only in the configured tool folders: the folder named
// by KRO30_TOOLS (when it is an absolute path) and the Tools/ folder beside
// this program; never through PATH or the current folder.
class ImageToolRunner
{
public:
    static constexpr int TimeoutMs = 30000;

    // The absolute path of the tool, or empty when no folder holds it.
    static QString find(QString const& tool);
    static QStringList folders();

    // Runs the tool in workDir, forwarding its output to ours. False, with
    // the reason in error, when it cannot start, runs too long, crashes or
    // exits with a code other than 0.
    static bool run(QString const& tool, QStringList const& arguments, QString const& workDir, QString* error);
};
