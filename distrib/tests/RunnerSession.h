#pragma once

#include "DesktopProgram.h"

#include "TestHost.h"

#include <QProcess>
#include <QStringList>

#include <functional>

// The runner process driven the way the designer drives it: a local
// server, the message codec, frames read out of the runner's memory and
// answered.
class RunnerSession
{
public:
    ~RunnerSession();

    bool start();
    // Sends the files and builds; the final build status.
    int build(QStringList const& files);
    // The first frame from now on whose pixels satisfy the condition;
    // an empty frame when none came in time. Frames seen are dropped.
    Frame frameWhere(std::function<bool(Frame const&)> const& condition, int milliseconds = 60000);
    // After `count` more frames: the picture now, the last one that changed
    // or, when none did, the one before.
    Frame settle(Frame const& before, int count = 20);
    void touch(int x, int y);
    void release();
    // The runner's warnings and errors.
    QStringList errors() const;

    TestHost host;
    QProcess process;
};
