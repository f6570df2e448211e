/*
 * Exercises the set-up check at three levels: its functions against a fake checker,
 * SystemPrereqChecker against the real machine, and the built program as a child process without a
 * display. In the first group, Answer stands in for the user and Desktop for the page opener; both
 * hook themselves in when constructed and unhook when destroyed, so a test creates them before it
 * calls check() and keeps them in scope until it has looked at the records.
 */
#include "PrereqProbe.h"
#include "Prerequisite.h"
#include "PrereqChecker.h"
#include "Prompt.h"
#include "PromptResponder.h"
#include "SystemPrereqChecker.h"
#include "UrlRecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Everything is present except what a test names as absent (sonames, full
// paths, program names).
class FakeChecker : public PrereqChecker
{
public:
    // Entries are compared as whole strings, so "/opt/lw/bin/TinyCC" and "/opt/lw/bin/TinyCC/" are
    // two different items. A test has to spell an item exactly as the tested code asks for it.
    std::set<QString> absent;

    bool libraryLoads(const QString& fileName) const override { return !absent.count(fileName); }
    bool fileExists(const QString& path) const override { return !absent.count(path); }
    bool folderExists(const QString& path) const override { return !absent.count(path); }
    bool programFound(const QString& program) const override { return !absent.count(program); }
};

// Answers the question with one button and keeps what was asked.
class Answer : public PromptResponder
{
public:
    explicit Answer(QMessageBox::StandardButton button)
        : m_Button(button)
    {
        // The responder that was active before is kept so that the destructor can put it back,
        // which also lets these objects nest.
        m_Previous = Prompt::setResponder(this);
    }
    ~Answer() override { Prompt::setResponder(m_Previous); }

    PromptAnswer answer(const PromptRequest& request) override
    {
        // The request is stored by value, so a test can still inspect it after check() has
        // returned.
        asked.push_back(request);
        PromptAnswer result;
        result.button = m_Button;
        return result;
    }

    std::vector<PromptRequest> asked;

private:
    QMessageBox::StandardButton m_Button;
    PromptResponder* m_Previous = nullptr;
};

// Redirects the desktop's handling of file and web addresses.
class Desktop
{
public:
    Desktop()
    {
        // The default page is a file address and a configured one may be a web address, so all
        // three schemes are caught. The slot is given by name, which must match UrlRecorder::open.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    }
    ~Desktop()
    {
        // This body runs before the recorder member is destroyed, so no handler is left pointing
        // at a dead object.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    UrlRecorder recorder;
};

const QString kData = QStringLiteral("/opt/loomwright/bin/");
// Built from kData, so it must stay below it: constants in one file are initialised in the order
// of their definitions.
const QUrl kPage = QUrl::fromLocalFile(kData + QStringLiteral("Manual/Prerequisites.html"));

TEST(PrereqProbeTest, EverythingPresentEndsSilentlyWithZero)
{
    FakeChecker checker;
    // The prepared answer is Yes so that an unwanted question would also show up as an opened
    // page.
    Answer answer(QMessageBox::Yes);
    Desktop desktop;
    EXPECT_EQ(PrereqProbe::check(checker, kData, kPage), 0);
    EXPECT_TRUE(answer.asked.empty());
    EXPECT_TRUE(desktop.recorder.urls.isEmpty());
}

// Each missing piece alone leads to the question, naming its component and
// the piece; Yes opens the page, No opens nothing; both end with 0.
TEST(PrereqProbeTest, EachMissingPieceIsAskedAboutAndYesOpensThePage)
{
    struct Case
    {
        QString absent;
        QString item;
    };
    // The compiler has no row here, because a single absent program name does not make it missing;
    // either of its two names is enough.
    const std::vector<Case> cases = {
        {"libQt5Xml.so.5", "Qt 5 libraries (libQt5Xml.so.5)"},
        {"libQt5Core.so.5", "Qt 5 libraries (libQt5Core.so.5)"},
        {"libqscintilla2_qt5.so.15", "QScintilla for Qt 5 (libqscintilla2_qt5.so.15)"},
        {"libSDL2-2.0.so.0", "SDL2 (libSDL2-2.0.so.0)"},
        {kData + "TinyCC/", "TinyCC runtime of the data folder (TinyCC/)"},
        {kData + "TinyCC/include/", "TinyCC runtime of the data folder (TinyCC/include/)"},
        {kData + "TinyCC/libtcc1.a", "TinyCC runtime library of the data folder (TinyCC/libtcc1.a)"},
    };
    for (const Case& c : cases) {
        for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No}) {
            SCOPED_TRACE(c.absent.toStdString() + (button == QMessageBox::Yes ? " Yes" : " No"));
            // The fakes are made anew in every pass, so the responder and the address handlers are
            // restored before the next combination starts.
            FakeChecker checker;
            checker.absent.insert(c.absent);
            Answer answer(button);
            Desktop desktop;
            EXPECT_EQ(PrereqProbe::check(checker, kData, kPage), 0);
            // Stops the test here on a wrong count, because front() on an empty vector is
            // undefined.
            ASSERT_EQ(answer.asked.size(), 1u);
            const PromptRequest& question = answer.asked.front();
            EXPECT_EQ(question.kind, PromptRequest::Message);
            EXPECT_EQ(question.parent, nullptr);
            EXPECT_EQ(question.icon, QMessageBox::Warning);
            EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(question.title, "Setup - Loomwright");
            EXPECT_EQ(question.text,
                "Loomwright has the following dependant components seems to be missing in this "
                "PC.\n\t- "
                    + c.item + "\nWould you like to install it now?");
            if (button == QMessageBox::Yes)
                EXPECT_EQ(desktop.recorder.urls, QList<QUrl>{kPage});
            else
                EXPECT_TRUE(desktop.recorder.urls.isEmpty());
        }
    }
}

TEST(PrereqProbeTest, SeveralMissingComponentsAreListedInOrderInOneQuestion)
{
    FakeChecker checker;
    // The order of the names here has no effect: Network stands before Gui, yet the question lists
    // Gui first, following the table in standard(). Both compiler names have to be absent for that
    // component to appear, and then only gcc is named.
    checker.absent = {"libQt5Network.so.5", "libQt5Gui.so.5", "libSDL2-2.0.so.0", "/usr/bin/gcc", "gcc"};
    Answer answer(QMessageBox::No);
    EXPECT_EQ(PrereqProbe::check(checker, kData, kPage), 0);
    ASSERT_EQ(answer.asked.size(), 1u);
    EXPECT_EQ(answer.asked.front().text,
        "Loomwright has the following dependant components seems to be missing in this PC."
        "\n\t- Qt 5 libraries (libQt5Gui.so.5, libQt5Network.so.5)"
        "\n\t- SDL2 (libSDL2-2.0.so.0)"
        "\n\t- C compiler for builds (gcc)"
        "\nWould you like to install it now?");
}

TEST(PrereqProbeTest, TheCompilerCountsWhenEitherTheToolchainPathOrPathHasIt)
{
    const Prerequisite compiler = Prerequisite::standard().last();
    // last() relies on the compiler being the final table entry; this stops the test if another
    // kind of entry is added after it.
    ASSERT_EQ(compiler.kind, Prerequisite::Program);
    FakeChecker checker;
    checker.absent = {"/usr/bin/gcc"};
    EXPECT_TRUE(compiler.missingPieces(checker, kData).isEmpty());
    checker.absent = {"gcc"};
    EXPECT_TRUE(compiler.missingPieces(checker, kData).isEmpty());
    checker.absent = {"/usr/bin/gcc", "gcc"};
    EXPECT_EQ(compiler.missingPieces(checker, kData), QStringList{"gcc"});
}

TEST(PrereqProbeTest, TheDataFolderIsBesideTheProgramOrInTheInstallPrefix)
{
    FakeChecker checker;
    EXPECT_EQ(PrereqProbe::dataFolder("/opt/lw/bin", checker), "/opt/lw/bin/");
    // dataFolder() is steered by the path without a closing slash, while missingPieces() asks with
    // one. That is why the last case below lists the program's folder in both spellings.
    checker.absent = {"/opt/lw/bin/TinyCC"};
    EXPECT_EQ(PrereqProbe::dataFolder("/opt/lw/bin", checker), "/opt/lw/share/Loomwright/");
    // Neither: the program's folder, where the check then misses TinyCC/.
    checker.absent = {"/opt/lw/bin/TinyCC", "/opt/lw/share/Loomwright/TinyCC", "/opt/lw/bin/TinyCC/"};
    EXPECT_EQ(PrereqProbe::dataFolder("/opt/lw/bin", checker), "/opt/lw/bin/");
    // TinyCC/include/ and the runtime library are not in the absent set, so they still count as
    // present and one line with one piece remains.
    EXPECT_EQ(Prerequisite::missing(Prerequisite::standard(), checker, "/opt/lw/bin/"),
        QStringList{"TinyCC runtime of the data folder (TinyCC/)"});
}

TEST(PrereqProbeTest, TheInstallPageIsTheDataFoldersPageOrTheSetting)
{
    // Three cases: no setting gives the data folder's page, a setting with a scheme is used as it
    // stands, and a plain path becomes a file address.
    EXPECT_EQ(PrereqProbe::installPage(kData, QString()), kPage);
    EXPECT_EQ(PrereqProbe::installPage(kData, "https://example.org/loomwright/install"),
        QUrl("https://example.org/loomwright/install"));
    EXPECT_EQ(PrereqProbe::installPage(kData, "/usr/share/doc/loomwright/install.html"),
        QUrl::fromLocalFile("/usr/share/doc/loomwright/install.html"));

    // The page we ship is where the question's Yes leads.
    EXPECT_TRUE(QFile::exists(QFileInfo(PREREQPROBE).absolutePath() + "/Manual/Prerequisites.html"));
}

TEST(PrereqProbeTest, AnUnopenablePageStillEndsWithZero)
{
    FakeChecker checker;
    // Something has to be missing, or the question would not come up and the page would not be
    // tried at all.
    checker.absent = {"libSDL2-2.0.so.0"};
    Answer answer(QMessageBox::Yes);
    Desktop desktop;
    // A page setting that is no valid address.
    const QUrl page = PrereqProbe::installPage(kData, "http://[bad");
    EXPECT_FALSE(page.isValid());
    EXPECT_EQ(PrereqProbe::check(checker, kData, page), 0);
    EXPECT_EQ(answer.asked.size(), 1u);
    EXPECT_TRUE(desktop.recorder.urls.isEmpty());
}

TEST(SystemPrereqCheckerTest, AsksTheLoaderTheFileSystemAndPath)
{
    const SystemPrereqChecker checker;
    EXPECT_TRUE(checker.libraryLoads("libQt5Core.so.5"));
    EXPECT_FALSE(checker.libraryLoads("libloomwright-no-such-library.so.9"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("libtcc1.a"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its existence and type are tested.
    file.close();
    EXPECT_TRUE(checker.fileExists(file.fileName()));
    // Each test must also refuse the other type: a folder is no file, and below a file is no
    // folder.
    EXPECT_FALSE(checker.fileExists(dir.path()));
    EXPECT_TRUE(checker.folderExists(dir.path()));
    EXPECT_FALSE(checker.folderExists(file.fileName()));
    // An absolute path is judged by the file itself and a bare name by a search of PATH, so both
    // routes are tried.
    EXPECT_TRUE(checker.programFound("/bin/sh"));
    EXPECT_TRUE(checker.programFound("sh"));
    // The file exists but was created without execute permission, which shows that existence alone
    // is not enough.
    EXPECT_FALSE(checker.programFound(file.fileName())) << "not executable";
    EXPECT_FALSE(checker.programFound("loomwright-no-such-program"));
}

// The program itself, without a display: it must never need one when all is
// there, and says so (exit 1) when it would have to ask but cannot.
QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run set to a platform such as offscreen would otherwise let
    // the child start its GUI without a display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

int runProbe(const QString& program, QByteArray& output)
{
    QProcess process;
    QProcessEnvironment environment = headless();
    // A copy elsewhere still finds our libraries in the build's folder.
    environment.insert("LD_LIBRARY_PATH", QFileInfo(PREREQPROBE).absolutePath());
    process.setProcessEnvironment(environment);
    process.start(program, QStringList());
    // Waits up to a minute. A timeout, a failed start and a crash all give -1, which cannot be
    // confused with the program's own 0 and 1; on this early return the output is left untouched.
    if (!process.waitForFinished(60000))
        return -1;
    output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(PrereqProbeProgramTest, InTheBuildEverythingIsPresentAndNothingIsShown)
{
    QByteArray output;
    // Depends on the real machine: every component in the table must be installed where the tests
    // run.
    EXPECT_EQ(runProbe(PREREQPROBE, output), 0);
    EXPECT_TRUE(output.isEmpty()) << output.constData();
}

TEST(PrereqProbeProgramTest, AQuestionWithoutADisplayIsAStartUpFailure)
{
    // A copy away from the data folder misses TinyCC/.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("PrereqProbe");
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(PREREQPROBE, copy));
    QByteArray output;
    // The missing folder makes a question necessary, the question needs a GUI, and without a
    // display that start-up fails with 1.
    EXPECT_EQ(runProbe(copy, output), 1);
    EXPECT_EQ(output, QByteArray("Fatal Error: GUI initialization failed\n"));
}

} // namespace
