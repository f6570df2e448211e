/*
 * Builds the catalogue and the generator for each test, and collects Qt warnings while the test
 * runs. The constructor registers the document models first, then parses the framework headers in
 * name order and Gauge.h last, and only then creates the generator on the filled library. Qt's
 * message handler is a plain function, so it reaches the running fixture through a file-level
 * pointer; this allows one live fixture at a time. The destructor puts the previous handler back.
 */
#include "CodesmithFixture.h"

#include "TestProcess.h"

#include <ActorDocument.h>
#include <ApplicationDocument.h>
#include <LogicDocument.h>
#include <MetaParser.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFile>

namespace {

QStringList* currentWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void recordWarning(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    // A warning is kept for the test and not passed on; other message types still reach the
    // handler that was installed before.
    if (type == QtWarningMsg && currentWarnings) {
        currentWarnings->append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

CodesmithFixture::CodesmithFixture()
    : library(std::make_unique<MetaLibrary>())
{
    LogicDocument::registerMetaObjects(library.get());
    ActorDocument::registerMetaObjects(library.get());
    WidgetDocument::registerMetaObjects(library.get());
    ApplicationDocument::registerMetaObjects(library.get());

    MetaParser parser(library.get());
    QStringList problems;
    QObject::connect(&parser, &MetaParser::log,
        [&problems](QString const& file, ErrorType, QString const& message, int line, int column) {
            problems.append(QStringLiteral("%1:%2:%3: %4").arg(file).arg(line).arg(column).arg(message));
        });
    QStringList headers;
    for (QString const& name : QDir(frameworkDir()).entryList({"*.h"}, QDir::Files, QDir::Name))
        headers.append(QDir(frameworkDir()).filePath(name));
    headers.append(QDir(fixturesDir()).filePath("Gauge.h"));
    for (QString const& header : headers)
        parser.parseFile(header);
    // Problems are gathered over all headers and reported together, so one bad header does not
    // hide the next.
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    codesmith = std::make_unique<LogicCodesmith>(library.get());
    // Set before the handler goes in, and after parsing, so warnings from the setup itself are not
    // recorded.
    currentWarnings = &warnings;
    previousHandler = qInstallMessageHandler(recordWarning);
}

CodesmithFixture::~CodesmithFixture()
{
    // The handler goes first, so none of its calls can find the pointer to a fixture that is being
    // destroyed.
    qInstallMessageHandler(previousHandler);
    currentWarnings = nullptr;
}

QSharedPointer<BaseObject> CodesmithFixture::create(QString const& type)
{
    QSharedPointer<BaseObject> object = library->createObjectEx(type, QString());
    object->setName(QStringLiteral("Probe"));
    return object;
}

QString CodesmithFixture::writeFile(QString const& name, QString const& text)
{
    QString const path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
}

QString CodesmithFixture::run(QString const& program, QStringList const& arguments, int& exitCode)
{
    return TestProcess::run(program, arguments, exitCode);
}

QString CodesmithFixture::frameworkDir()
{
    return QStringLiteral(LOOMWRIGHT_FRAMEWORK_DIR);
}

QString CodesmithFixture::fixturesDir()
{
    return QStringLiteral(CODESMITH_FIXTURES);
}
