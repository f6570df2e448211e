/*
 * Builds the temporary data folder and project that the export tests work on, and stands in for
 * the user and the desktop while they run. The constructor writes the files and records their
 * places in `context`, which the exporters under test receive through callbacks. Message boxes and
 * folder dialogs end in ExportPrompts::answer(), and opened file URLs end in the desktop recorder.
 * Both hooks are global to the process, so they are undone on destruction.
 */
#include "ExportFixture.h"

#include "Prompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The responder that was active before is kept and put back by the destructor, so these objects
// must be destroyed in the reverse order of their creation.
ExportPrompts::ExportPrompts()
    : m_Previous(Prompt::setResponder(this))
{ }

ExportPrompts::~ExportPrompts()
{
    Prompt::setResponder(m_Previous);
}

PromptAnswer ExportPrompts::answer(const PromptRequest& request)
{
    // Recorded before it is answered, so a cancelled dialog counts as well.
    asked.append(request);
    PromptAnswer answer;
    if (request.kind == PromptRequest::ExistingDirectory) {
        if (!folders.isEmpty())
            answer.paths = QStringList{folders.takeFirst()};
        // With no folder queued, `paths` stays empty and the dialog counts as cancelled; this also
        // ends a chain of repeated questions.
        answer.accepted = !answer.paths.isEmpty();
        return answer;
    }
    answer.button = QMessageBox::Ok;
    answer.accepted = true;
    return answer;
}

int ExportPrompts::folderDialogs() const
{
    int count = 0;
    // The comparison adds 1 for a folder dialog and 0 for a message.
    for (const PromptRequest& request : asked)
        count += request.kind == PromptRequest::ExistingDirectory;
    return count;
}

QStringList ExportPrompts::messages() const
{
    QStringList texts;
    for (const PromptRequest& request : asked)
        if (request.kind == PromptRequest::Message)
            texts.append(request.text);
    return texts;
}

ExportFixture::ExportFixture()
{
    // The handler is called by name, so `open` has to stay a slot of the recorder.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    // Libraries.
    write(QStringLiteral("Libraries/VX_Ixa_Hal/Lib/libhal.a"), "hal");
    write(QStringLiteral("Libraries/VX_Ixa_Hal/Bin/MSVC/hal.dll"), "dll");
    // The upper-case suffix checks that DLLs are found whatever their letter case; notes.txt
    // beside it checks that other files are told apart.
    write(QStringLiteral("Libraries/VX_Ixa_Hal/Bin/MSVC/extra.DLL"), "DLL");
    write(QStringLiteral("Libraries/VX_Ixa_Hal/Bin/MSVC/notes.txt"), "notes");
    write(QStringLiteral("Libraries/ThirdPartyLib/fatfs/ff.c"), "ff");
    write(QStringLiteral("Libraries/ThirdPartyLib/fatfs/ff.h"), "ffh");
    write(QStringLiteral("Libraries/Zorl_BSP/Lib/core/boot.s"), "boot");
    write(QStringLiteral("Libraries/Zorl_BSP/Includes/bsp.h"), "bsp");
    write(QStringLiteral("Libraries/Zorl_BSP/Includes/.hidden"), "hidden");
    context.librariesDir = path(QStringLiteral("Libraries")) + QLatin1Char('/');

    // Settings: the templates the program ships.
    QDir().mkpath(path(QStringLiteral("Settings")));
    // The macro must expand to a string literal, because QStringLiteral and the joining of names
    // depend on it.
    for (const char* name : {"Eclipse.cproject", "MSVC.sln", "MSVC.vcxproj", "MSVC.vcxproj.filters"})
        QFile::copy(QStringLiteral(LOOMWRIGHT_SHIPPED_SETTINGS) + QLatin1String(name),
            path(QStringLiteral("Settings/")) + QLatin1String(name));
    // The closing slash lets a file name be appended directly, as the test for missing templates
    // does.
    context.settingsDir = path(QStringLiteral("Settings")) + QLatin1Char('/');

    // The project, its sources and its converted data.
    context.projectFile = write(QStringLiteral("Proj/Demo.kro"), "<project/>");
    // The order of these sources matters: the MSVC test compares the project's file list as one
    // block of text.
    addSource(QStringLiteral("Proj/Generated/Default/Demo/Screen__Generated.c"), QStringLiteral("Demo"));
    addSource(QStringLiteral("Proj/Generated/Default/Demo/Screen.h"), QStringLiteral("Demo"));
    addSource(QStringLiteral("Proj/main.c"), QStringLiteral("Demo"));
    addSource(QStringLiteral("Proj/Upper.C"), QStringLiteral("Demo"));
    addSource(QStringLiteral("Proj/readme.txt"), QStringLiteral("Demo"));
    addSource(QStringLiteral("Libraries/VX_Ixa_Hal/Src/VX500/hal_vx500.c"), QStringLiteral("VX_Ixa_Hal"));
    addSource(QStringLiteral("Libraries/VX_Ixa_Hal/Hdr/VX500/hal_vx500.h"), QStringLiteral("VX_Ixa_Hal"));
    addSource(QStringLiteral("Libraries/VX_Ixa_Hal/Src/MSVC/hal_msvc.c"), QStringLiteral("VX_Ixa_Hal"));
    addSource(QStringLiteral("Libraries/VX_Ixa_Hal/Hdr/Simulation/sim.h"), QStringLiteral("VX_Ixa_Hal"));
    addSource(QStringLiteral("Libraries/VX_Ixa_Hal/Hdr/hal.h"), QStringLiteral("VX_Ixa_Hal"));
    write(QStringLiteral("Proj/Build/Default/Data/font.bin"), "font");
    context.buildDataDir = path(QStringLiteral("Proj/Build/Default/Data"));
    context.definitions = QStringList{QStringLiteral("VX500_BOARD"), QStringLiteral("DEBUG=(1)")};
}

ExportFixture::~ExportFixture()
{
    // This runs before the members are destroyed, so no URL can reach a recorder that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString ExportFixture::write(const QString& relative, const QByteArray& content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // Truncating means a second write to the same path replaces the content. The path is returned
    // even if the file could not be opened.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
    return file;
}

QByteArray ExportFixture::read(const QString& file)
{
    QFile in(file);
    // A file that is missing or unreadable reads as empty, so callers cannot tell it from an empty
    // file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void ExportFixture::addSource(const QString& relative, const QString& name)
{
    // Each source holds its own relative path as content, for example "Proj/main.c". The second
    // value of the pair is the folder name the source is exported under.
    context.sources.append({write(relative, relative.toUtf8()), name});
}
