/*
 * Starts a shell script in place of Eclipse and checks the environment that script reports, then
 * checks the message boxes shown when the start fails. The launcher finds the toolchain folder
 * through the VX50X_TOOLCHAIN variable and takes extra path entries from a callback, so each test
 * sets these before it calls launchEclipse(). A launched script answers through a report file that
 * the test polls, since it runs as a process of its own. Failures are read from the prompts the
 * fixture records.
 */
#include "EclipseLauncher.h"
#include "ExportFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Sets an environment variable for the life of a test.
class ScopedVariable
{
public:
    // The old value and whether there was one are both taken here, before the body overwrites the
    // variable.
    ScopedVariable(const char* name, const QString& value)
        : m_Name(name)
        , m_Old(qgetenv(name))
        , m_Had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable()
    {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so m_Had
        // decides between putting a value back and removing the variable.
        if (m_Had)
            qputenv(m_Name, m_Old);
        else
            qunsetenv(m_Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_Name;
    QByteArray m_Old;
    bool m_Had;
};

class EclipseLauncherTest : public ExportFixture
{
protected:
    QStringList entries;
    // The callback reads `entries` when it is called, so a test can fill the list after the
    // launcher is built.
    EclipseLauncher launcher{nullptr, [this] { return entries; }};

    // A stand-in for Eclipse that writes its search path, working folder and
    // arguments to `report`.
    QString fakeEclipse(const QString& toolchain, const QString& report)
    {
        // The script prints three lines: PATH, the working folder and the number of arguments.
        const QString program = write(toolchain + QStringLiteral("/eclipse/eclipse"),
            QByteArray("#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$PATH\" \"$(pwd)\" \"$#\" > \"") + report.toUtf8()
                + "\"\n");
        // A freshly written file has no execute permission, and without it the launcher would
        // treat the script as missing.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        return program;
    }
};

} // namespace

TEST_F(EclipseLauncherTest, StartsTheToolchainsEclipseWithItsFoldersFirstOnThePath)
{
    const QString report = path(QStringLiteral("report.txt"));
    fakeEclipse(QStringLiteral("VX50x"), report);
    ScopedVariable toolchain("VX50X_TOOLCHAIN", path(QStringLiteral("VX50x")));
    ScopedVariable first("LOOMWRIGHT_TEST_FIRST", QStringLiteral("/opt/first; rm -rf x"));
    // The first entry is expanded from the variable set above, and the empty one must leave no
    // trace in the resulting path.
    entries = QStringList{QStringLiteral("%LOOMWRIGHT_TEST_FIRST%"), QString(), QStringLiteral("/opt/second/bin")};
    const QString before = qEnvironmentVariable("PATH");

    ASSERT_TRUE(launcher.launchEclipse());
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(qEnvironmentVariable("PATH"), before); // the designer's own stays

    QDeadlineTimer deadline(30000);
    QStringList lines;
    while (!deadline.hasExpired()) {
        // While the report does not exist, read() gives an empty array, which splits into one
        // empty string, so the loop goes on.
        lines = QString::fromUtf8(read(report)).split(QLatin1Char('\n'));
        if (lines.size() >= 3)
            break;
        QThread::msleep(50);
    }
    ASSERT_GE(lines.size(), 3) << "the stand-in never ran";
    // The last entry first; the expansion taken as it stands, not run.
    EXPECT_EQ(lines[0], QStringLiteral("/opt/second/bin:/opt/first; rm -rf x:") + before);
    // Both sides are made canonical because the shell may report the same folder through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(lines[1]).canonicalFilePath(), QFileInfo(QDir::currentPath()).canonicalFilePath());
    EXPECT_EQ(lines[2], QStringLiteral("0"));
}

TEST_F(EclipseLauncherTest, SaysWhatIsMissing)
{
    const QString toolchainNotFound = QStringLiteral("VX5XX Toolchain was not found on this system");
    const QString eclipseNotFound = QStringLiteral("Eclipse for VX50x was not found on this system");
    {
        qunsetenv("VX50X_TOOLCHAIN");
        EXPECT_FALSE(launcher.launchEclipse());
        // With no toolchain folder to look in, Eclipse is not mentioned: there is one message, not
        // two.
        EXPECT_EQ(prompts.messages(), QStringList{toolchainNotFound});
        EXPECT_EQ(prompts.asked.last().title, QStringLiteral("VX5XX Toolchain not found"));
    }
    {
        prompts.asked.clear();
        // path() only composes a name, so this folder does not exist and holds no Eclipse.
        ScopedVariable toolchain("VX50X_TOOLCHAIN", path(QStringLiteral("Empty")));
        EXPECT_FALSE(launcher.launchEclipse());
        EXPECT_EQ(prompts.messages(), (QStringList{eclipseNotFound, toolchainNotFound}));
        EXPECT_EQ(prompts.asked.first().title, QStringLiteral("Eclipse not found"));
    }
    {
        // A file that cannot be run counts as missing.
        prompts.asked.clear();
        // write() sets no execute permission, which is the one thing fakeEclipse() adds
        // afterwards.
        write(QStringLiteral("Plain/eclipse/eclipse"), "not a program");
        ScopedVariable toolchain("VX50X_TOOLCHAIN", path(QStringLiteral("Plain")));
        EXPECT_FALSE(launcher.launchEclipse());
        EXPECT_EQ(prompts.messages(), (QStringList{eclipseNotFound, toolchainNotFound}));
    }
}
