/*
 * Sets up a ProjectBuilder whose surroundings record instead of act, and runs its builds to their
 * end. The hooks read the fixture's members at each call, so a test changes the request between
 * builds by assigning to it. Status messages, locks, program starts and opened folders pile up in
 * lists until a test clears them.
 */
#include "BuilderFixture.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

BuilderFixture::BuilderFixture()
    : problems(std::make_unique<ProblemLog>())
    , view(std::make_unique<QTextEdit>())
    , progress(std::make_unique<QProgressBar>())
{
    // The handler is registered for the whole process, so the destructor has to take it back
    // before the recorder is gone.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    builder = std::make_unique<ProjectBuilder>(&toolchains, &programmers, problems.get(), nullptr);
    builder->setOutputView(view.get());
    builder->setProgressBar(progress.get());
    request.projectFile = path(QStringLiteral("Demo.kro"));
    request.target = QStringLiteral("Default");
    BuildHooks hooks;
    hooks.request = [this] { return request; };
    hooks.toolchainName = [this] { return toolchainName; };
    hooks.programmerIndex = [this] { return programmerIndex; };
    hooks.buildTargetText = [] { return QStringLiteral("Board Target"); };
    hooks.toolchainText = [] { return QStringLiteral("Tools"); };
    hooks.lockUserInterface = [this](bool building) { locks.append(building); };
    hooks.statusMessage = [this](const QString& message) { statusMessages.append(message); };
    // Nothing is started. Returning true tells the builder that the start worked.
    hooks.startProgram = [this](const QString& program, const QString& folder) {
        started << program << folder;
        return true;
    };
    builder->setHooks(hooks);
    QObject::connect(
        builder.get(), &ProjectBuilder::buildStatusChanged, [this](bool building) { statusChanges.append(building); });
}

BuilderFixture::~BuilderFixture()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString BuilderFixture::path(const QString& relative) const
{
    // Cleaned, so that paths compare equal as text.
    return QDir::cleanPath(dir.filePath(relative));
}

void BuilderFixture::writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure here leaves this function only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

QString BuilderFixture::readText(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty text, which is how a log that no tool has written looks.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString BuilderFixture::script(const QString& name, const QByteArray& body) const
{
    const QString file = path(QStringLiteral("tools/") + name);
    writeText(file, "#!/bin/sh\n" + body);
    // Without the execute permission the system would refuse to start the script.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file;
}

void BuilderFixture::build(bool upload)
{
    builder->buildProject(upload);
    // Read before the event loop runs, so later steps cannot have changed it yet.
    progressMaximum = progress->maximum();
    waitForBuild();
}

void BuilderFixture::waitForBuild()
{
    QElapsedTimer timer;
    timer.start();
    // The steps advance through events, so the loop must keep handling them. The limit of two
    // minutes turns a hanging tool into a failed test.
    while (builder->isBuilding() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(builder->isBuilding()) << "the build did not end";
    // The finished processes are deleted through the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QStringList BuilderFixture::viewLines() const
{
    return view->toPlainText().split(QLatin1Char('\n'));
}

QList<BuilderFixture::Entry> BuilderFixture::entries() const
{
    QList<Entry> found;
    auto* list = problems->findChild<QListWidget*>();
    // Without a list widget the result is empty.
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        found.append({item->data(ProblemLog::GroupRole).toString(), item->data(ProblemLog::TypeRole).toInt(),
            item->data(ProblemLog::MessageRole).toString()});
    }
    return found;
}
