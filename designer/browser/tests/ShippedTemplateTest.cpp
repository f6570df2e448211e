/*
 * Makes a source and header from every listed template, then passes the header to the meta parser
 * and the source to gcc. The list comes from the settings, while the template texts are found
 * through an environment variable, which has to be set before the first template is used.
 */
#include "CreationFixture.h"

#include <ProjectBrowserCommands.h>

#include <MetaLibrary.h>
#include <MetaParser.h>
#include <MetaRenderFunction.h>
#include <ProjectFileLink.h>
#include <ScriptedPrompts.h>
#include <SettingsTemplate.h>

#include <QProcess>

namespace {

using ShippedTemplateTest = CreationFixture;

// The data folder's source templates give a pair the designer reads as a
// render function named after the file, and a source that compiles cleanly.
TEST_F(ShippedTemplateTest, EachSourceTemplateMakesARenderFunctionThatCompiles)
{
    SettingsTemplate templates;
    templates.load();
    // With an empty list the loop would check nothing and the test would still pass.
    ASSERT_FALSE(templates.sourceTemplates.isEmpty());
    qputenv("KRO30_TEMPLATES", LOOMWRIGHT_TEMPLATES);
    ProjectBrowserCommands commands(library.get(), nullptr);
    commands.setProject(project);
    for (const TemplateEntry& entry : templates.sourceTemplates) {
        SCOPED_TRACE(entry.Name.toStdString());
        const QString source = path("Demo/" + entry.Name + "Made.c");
        const QString header = path("Demo/" + entry.Name + "Made.h");
        {
            ScriptedPrompts prompts;
            prompts.path(source);
            commands.newFromTemplate(entry);
            EXPECT_EQ(prompts.asked().size(), 1) << "only the save dialog";
        }
        MetaParser parser(library.get());
        EXPECT_TRUE(parser.parseFile(header));
        // The function takes its name from the file, so a template named X must declare XMade.
        const QString function = entry.Name + "Made";
        EXPECT_TRUE(library->get(function).dynamicCast<const MetaRenderFunction>()) << function.toStdString();

        QProcess gcc;
        // Warnings go to the error channel and leave the exit code at 0, so the channels are
        // merged and the output must be empty as well.
        gcc.setProcessChannelMode(QProcess::MergedChannels);
        gcc.start("gcc",
            {"-std=c11", "-Wall", "-Wextra", "-fsyntax-only", "-I", LOOMWRIGHT_FRAMEWORK_DIR, "-I", LOOMWRIGHT_HAL_DIR,
                source});
        ASSERT_TRUE(gcc.waitForFinished(60000));
        EXPECT_EQ(gcc.exitCode(), 0);
        EXPECT_EQ(gcc.readAll().toStdString(), "");
    }
    qunsetenv("KRO30_TEMPLATES");
}

} // namespace
