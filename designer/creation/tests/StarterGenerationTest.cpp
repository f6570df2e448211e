/*
 * Runs the starter project from header parsing to generated C and fails on whatever error the
 * parser or the code generator logs. Parser, generator and project creator share one library, so
 * types read from the widget headers are known when the project is created and its documents are
 * generated. Both loggers write into one message list, checked once after the headers and again
 * after the documents. Each generated header is parsed back into that library before the next
 * document is taken, so the order of the documents matters.
 */
#include "CreationFixture.h"

#include <ProjectCreator.h>

#include <LogicCodesmith.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaParser.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SettingsTarget.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The theme resource of a new project as the theme converter declares it.
const char* const kThemeHeader = R"(#ifndef DefaultTheme__H
#define DefaultTheme__H
#ifndef KRO_FUNCTION
#define KRO_FUNCTION(name, ...)
#endif
#include "VX_DataTypes.h"
#include "Vx_Kro_Theme.h"
KRO_FUNCTION(DefaultTheme, Type = Vx_Kro_Theme *, Include = "DefaultTheme.h", Category = _GroupUserResources)
Vx_Kro_Theme *DefaultTheme();
#endif
)";

using StarterGenerationTest = CreationFixture;

// With the widget libraries' headers in the catalogue, the starter project's
// documents hold real widget and node types, and each generates without a
// problem, in the order the source manager takes them.
TEST_F(StarterGenerationTest, StarterDocumentsGenerateWithoutProblems)
{
    qputenv("KRO30_LIBRARIES", LOOMWRIGHT_LIBRARIES);
    QStringList messages;
    MetaParser parser(library.get());
    LogicCodesmith codesmith(library.get());
    // Both connections come before the first parse so that no error is missed. They capture the
    // list by reference, which holds because it is declared before the parser and the generator
    // and so outlives them.
    QObject::connect(&parser, &MetaParser::log,
        [&messages](const QString& file, ErrorType type, const QString& message, int line, int) {
            // Other kinds of message are dropped here, so a mere warning does not fail the test.
            if (type == ErrorTypeError)
                messages << QStringLiteral("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(message);
        });
    QObject::connect(
        &codesmith, &LogicCodesmith::log, [&messages](const QString& file, ErrorType type, const QString& message) {
            if (type == ErrorTypeError)
                messages << QFileInfo(file).fileName() + QStringLiteral(": ") + message;
        });
    // The framework headers go in before the widget headers, and sorting by name keeps the order
    // within a folder the same on each run.
    for (const char* folder : {"VX_Kro_Framework", "VX_Kro_Widgets"}) {
        const QDir dir(QDir(LOOMWRIGHT_LIBRARIES).filePath(folder));
        for (const QString& header : dir.entryList({"*.h"}, QDir::Files, QDir::Name))
            parser.parseFile(dir.filePath(header));
    }
    // The theme header has to be on disk before the next line, since the parser reads it by path.
    writeText(path("Fresh/DefaultTheme.h"), kThemeHeader);
    parser.parseFile(path("Fresh/DefaultTheme.h"));
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // A wrong library path would list no headers and log no error, so the empty message list alone
    // proves little; a known type must really be in the library.
    ASSERT_TRUE(library->get("Vx_Kro_Label"));

    SettingsTarget targets;
    auto link = ProjectCreator(library.get(), &targets, nullptr)
                    .create(path("Fresh/Fresh.kro"), {"Default"}, {"VX_Ixa_Hal", "VX_Kro_Framework", "VX_Kro_Widgets"});
    ASSERT_TRUE(link);
    auto root = link->getObject().dynamicCast<ProjectFolder>();
    for (const char* name : {"FirstPage", "AppScreen", "App"}) {
        // Gives "App.main" for App, and "FirstPage.page" and "AppScreen.page" for the other two.
        const QString suffix = QString(name) == "App" ? ".main" : ".page";
        auto documentLink = root->findChild(QString(name) + suffix).dynamicCast<ProjectFileLink>();
        ASSERT_TRUE(documentLink) << name;
        documentLink->open();
        auto document = documentLink->getObject().dynamicCast<LogicDocument>();
        ASSERT_TRUE(document) << name;
        const QString header = path(QStringLiteral("Fresh/%1.h").arg(name));
        codesmith.generate(document, name, path(QStringLiteral("Fresh/%1__Generated.c").arg(name)), header);
        // An expectation rather than an assertion, so one bad header does not hide the results of
        // the documents after it. The assertions above guard pointers that are used next.
        EXPECT_TRUE(parser.parseFile(header)) << name;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QByteArray app = readAll(path("Fresh/App__Generated.c"));
    EXPECT_TRUE(app.contains("Vx_Kro_Theme_SetCurrent")) << app.constData();
    EXPECT_TRUE(app.contains("DefaultTheme()")) << app.constData();
    const QByteArray firstPage = readAll(path("Fresh/FirstPage__Generated.c"));
    // The quotes are part of the searched text, so KRO inside an identifier does not count.
    EXPECT_TRUE(firstPage.contains("\"KRO\"")) << firstPage.constData();
}

} // namespace
