/*
 * Lets tests drive a real main window without a simulation runner and without touching the user's
 * own settings. ShellFixture first lays out a temporary settings folder and points the environment
 * at it, and only then does window() build the MainWindow on a FakeHost, on first use. From there
 * a test acts through the window's menus and widgets and reads what the FakeHost stored or
 * counted, or emits the host's signals itself. m_Host is null until window() has been called, so a
 * test has to ask for the window before it reads the host. The free functions make Qt strings
 * readable in failure messages and run the event loop while a test waits.
 */
#pragma once

#include <MainWindow.h>
#include <SimulationHost.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The items are joined without quotes, so a list holding the one item "a, b" prints the same as a
// list of "a" and "b".
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(", ").toStdString() << " }";
}

// Runs the event loop until the condition holds; false when it still does
// not after that many milliseconds.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events, even with a limit of 0.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // Handles what is pending for at most about 20 ms and returns at once when nothing is, so
        // the condition is polled often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Stands for the simulation host: tests emit its signals and count requests.
class FakeHost : public SimulationHost
{
public:
    void forceBuild() override { ++forcedBuilds; }
    void start() override { ++starts; }
    void setToolchainDefinitions(const QStringList& definitions) override
    {
        // Each call replaces the list, so it shows the last hand-over; the counter tells a
        // repeated send of equal definitions from none.
        toolchainDefinitions = definitions;
        ++toolchainSends;
    }
    void setProjectDefinitions(const QStringList& definitions) override { projectDefinitions = definitions; }
    void updateSourceFiles(const QStringList& added, const QStringList& removed) override
    {
        // These two lists grow over the test instead of being replaced; a test interested in one
        // step has to clear them first.
        addedFiles += added;
        removedFiles += removed;
    }
    void setDataPath(const QString& path) override { dataPath = path; }
    void stopAndEmpty() override { ++stops; }
    bool isConnected() const override { return connected; }

    int forcedBuilds = 0;
    int starts = 0;
    int toolchainSends = 0;
    int stops = 0;
    // A plain switch for the test: nothing in here sets it, so the window sees no runner unless a
    // test says so.
    bool connected = false;
    QStringList toolchainDefinitions;
    QStringList projectDefinitions;
    QStringList addedFiles;
    QStringList removedFiles;
    QString dataPath;
};

// A settings folder and a per-user settings store of the test's own.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        // Both folders have to exist before the files are written, because opening a QFile does
        // not create its folder.
        QDir(m_Dir.path()).mkpath("Settings");
        QDir(m_Dir.path()).mkpath("config");
        qputenv("KRO30_SETTINGS", (m_Dir.path() + "/Settings/").toUtf8());
        qputenv("KRO30_DIR", (m_Dir.path() + "/").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_Dir.path() + "/config").toUtf8());
        // Affects only QSettings objects created afterwards, which is one reason why the window
        // must not exist yet.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_Dir.path() + "/config");
        QCoreApplication::setOrganizationName("LoomwrightTests");
        QCoreApplication::setApplicationName("Loomwright");
        // Converter types the File menu offers, as the shipped file declares them.
        writeSettings("Converter.config",
            "<C><Converter Name=\"Theme\" MetaType=\"_ThemeDocument\"><Properties><ClearColor Type=\"int\"/>"
            "</Properties></Converter></C>");
        writeSettings("Toolchain.config",
            "<T><Toolchain Name=\"gcc\"><Definition>LINUX</Definition></Toolchain>"
            "<ToolchainTarget><Toolchain Name=\"gcc\"><IncludeTarget Name=\"*\"/></Toolchain></ToolchainTarget></T>");
        writeSettings("Programmer.config", "<P><Programmer Name=\"P1\"/><Programmer Name=\"P2\"/></P>");
        writeSettings("Template.config", "<T><SourceTemplate Name=\"a.c\" DisplayName=\"Render Function\"/></T>");
    }

    void writeSettings(const QString& name, const QByteArray& text)
    {
        // Opening for writing truncates, so a second call with the same name replaces the file;
        // the destructor of the QFile closes it, so the text is on disk when this returns.
        QFile file(m_Dir.path() + "/Settings/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void removeSettings(const QString& name) { QFile::remove(m_Dir.path() + "/Settings/" + name); }

    MainWindow& window()
    {
        // Built late so that a test or a derived SetUp can still rewrite or remove settings files
        // before the window comes to life.
        if (!m_Window) {
            m_Host = new FakeHost;
            m_Window = std::make_unique<MainWindow>(m_Host);
        }
        return *m_Window;
    }

    QString path(const QString& name) const { return m_Dir.path() + "/" + name; }

    static QStringList texts(const QList<QAction*>& actions, bool visibleOnly = true)
    {
        QStringList result;
        for (QAction* action : actions) {
            if (visibleOnly && !action->isVisible())
                continue;
            // Separators become "-", so one comparison checks the entries, their order and their
            // grouping.
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }

    QMenu* menu(const QString& title)
    {
        for (QAction* action : window().menuBar()->actions()) {
            // The text is compared exactly, so a mnemonic "&" in a title would have to be passed
            // too.
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        // The leading :: is needed: without it the name would find this member and call itself
        // without end.
        return ::waitFor(condition, milliseconds);
    }

    QTemporaryDir m_Dir;
    FakeHost* m_Host = nullptr;
    // Declared after m_Dir, so the window is destroyed first, while its settings folder still
    // exists.
    std::unique_ptr<MainWindow> m_Window;
};
