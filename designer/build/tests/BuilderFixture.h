#pragma once

#include "UrlRecorder.h"

#include <ProblemLog.h>
#include <ProjectBuilder.h>
#include <SettingsProgrammer.h>
#include <SettingsToolchain.h>

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(QStringLiteral(", ")).toStdString() << " }";
}

// A builder wired to a view, a progress bar, a problem log and recording
// hooks, with a project folder of its own.
class BuilderFixture : public ::testing::Test
{
protected:
    BuilderFixture();
    ~BuilderFixture() override;

    QString path(const QString& relative) const;
    static void writeText(const QString& path, const QByteArray& text);
    static QString readText(const QString& path);
    // An executable shell script.
    QString script(const QString& name, const QByteArray& body) const;
    // Starts a build and runs the event loop until it has ended.
    void build(bool upload = false);
    void waitForBuild();

    QStringList viewLines() const;
    // Entries of the problem log: group, type and message.
    struct Entry
    {
        QString group;
        int type;
        QString message;
    };
    QList<Entry> entries() const;

    QTemporaryDir dir;
    SettingsToolchain toolchains;
    SettingsProgrammer programmers;
    std::unique_ptr<ProblemLog> problems;
    std::unique_ptr<QTextEdit> view;
    std::unique_ptr<QProgressBar> progress;
    std::unique_ptr<ProjectBuilder> builder;
    UrlRecorder opened;
    BuildRequest request;
    int programmerIndex = 0;
    QString toolchainName = QStringLiteral("Tools");
    QList<bool> locks;
    QList<bool> statusChanges;
    QStringList statusMessages;
    QStringList started; // program and working folder of each run
    int progressMaximum = -1;
};
