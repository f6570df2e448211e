#pragma once

#include "BuildRequest.h"

#include <QString>

#include <functional>

// The few things of the main window a build uses, handed to the builder so
// that it never reaches into the window itself. Unset hooks do nothing.
struct BuildHooks
{
    // The open project; projectFile empty when there is none.
    std::function<BuildRequest()> request;
    // The toolchain name kept with the project's local state.
    std::function<QString()> toolchainName;
    // The Programmer selector's current index (-1 when it has no item).
    std::function<int()> programmerIndex;
    // The selectors' texts, for the message that refuses a build.
    std::function<QString()> buildTargetText;
    std::function<QString()> toolchainText;
    // true when a build starts: the Build output is shown and the commands
    // that start or change a build are disabled; false when it has ended.
    std::function<void(bool building)> lockUserInterface;
    std::function<void(const QString& message)> statusMessage;
    // Starts the built program on its own (not watched); false when it
    // cannot be started. Unset: a detached process.
    std::function<bool(const QString& program, const QString& workingFolder)> startProgram;
};
