/*
 * Writes an MSVC solution for the loaded project beside copies of its sources, the HAL binaries
 * and the build data. The interactive entry checks the target, asks for a folder and hands over to
 * exportTo, which fetches the context anew and does the work. There the source list is remapped
 * and filtered first, then turned into folders, copies and XML fragments, which go into the
 * templates last. A template or project file that cannot be read or written ends the export at
 * once, while failed copies and name clashes gather in one report shown at the end.
 */
#include "MsvcExport.h"

#include "ExportFiles.h"
#include "ExportReport.h"
#include "HalSourceMapping.h"
#include "Prompt.h"

#include <QDesktopServices>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

const QString Title = QStringLiteral("KRO");
const QString Extensions = QStringLiteral("cpp;c;cc;cxx;h;hh;hpp;hxx");

void critical(QWidget* parent, const QString& text)
{
    qCritical().noquote() << Title << text;
    Prompt::critical(parent, Title, text);
}

enum class ItemKind {
    Compiled,
    Included,
    Other
};

// Decides how a file is listed in the project. The name is lowered first, so Upper.C counts as
// compiled. A file of kind Other, such as readme.txt, is still copied but gets no entry.
ItemKind itemKind(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".c")))
        return ItemKind::Compiled;
    if (lower.endsWith(QLatin1String(".h")))
        return ItemKind::Included;
    return ItemKind::Other;
}

// Built through the DOM so that the name is escaped, because the result goes into the templates as
// markup. Each call makes a new identifier, so the caller calls it once per folder name and puts
// the same text into both project files.
QString filterDefinition(const QString& name)
{
    QDomDocument doc;
    QDomElement filter = doc.createElement(QStringLiteral("Filter"));
    filter.setAttribute(QStringLiteral("Include"), name);
    QDomElement id = doc.createElement(QStringLiteral("UniqueIdentifier"));
    id.appendChild(doc.createTextNode(QUuid::createUuid().toString()));
    QDomElement extensions = doc.createElement(QStringLiteral("Extensions"));
    extensions.appendChild(doc.createTextNode(Extensions));
    filter.appendChild(id);
    filter.appendChild(extensions);
    doc.appendChild(filter);
    return doc.toString(2);
}

// A folder name of the project files (parts split by backslashes, as the
// HAL's remapped names are) with every part named for Windows.
QString windowsPath(const QString& name)
{
    QStringList parts = name.split(QLatin1Char('\\'));
    for (QString& part : parts)
        part = ExportFiles::windowsFileName(part);
    return parts.join(QLatin1Char('\\'));
}

QString itemGroup(const QString& entries)
{
    return QStringLiteral("  <ItemGroup>\n") + entries + QStringLiteral("  </ItemGroup>\n");
}

} // namespace

MsvcExport::MsvcExport(QWidget* dialogParent, ContextProvider context, QObject* parent)
    : QObject(parent)
    , m_DialogParent(dialogParent)
    , m_Context(std::move(context))
{ }

QString MsvcExport::definitionsText(const ExportContext& context)
{
    // The check for MSVC_EXPORT ignores letter case, so its replacement does too.
    return context.joinedDefinitions().replace(
               QLatin1String("MSVC_EXPORT"), QLatin1String("MSVC_PLATFORM"), Qt::CaseInsensitive)
        + QLatin1Char(';');
}

void MsvcExport::exportAsMSVCProject()
{
    const ExportContext context = m_Context();
    if (!context.hasProject()) {
        critical(m_DialogParent, tr("No project loaded"));
        return;
    }
    if (!context.isMsvcTarget()) {
        Prompt::warning(m_DialogParent, Title, tr("Current project's build target is not exportable as MSVC project."));
        return;
    }
    const QString folder = Prompt::existingDirectory(m_DialogParent, QString(), QString());
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A Project folder marks an earlier export; other content in the chosen folder is accepted.
    // exportTo has no such check and writes over what it finds.
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("Project"))).isDir()) {
        critical(
            m_DialogParent, tr("Project already exported in this location. Please select an empty folder instead"));
        // Queued, so this call returns before the next one asks again: repeated refusals do not
        // nest, and the context and build target are checked afresh.
        QTimer::singleShot(0, this, &MsvcExport::exportAsMSVCProject);
        return;
    }
    exportTo(folder);
}

bool MsvcExport::exportTo(const QString& folderPath)
{
    const ExportContext context = m_Context();
    if (!context.hasProject()) {
        critical(m_DialogParent, tr("No project loaded"));
        return false;
    }
    const QString rootFolder = QDir(folderPath).absolutePath();
    const QString root = rootFolder + QLatin1Char('/');
    // The solution's files and folders are named for Windows, and the
    // solution names them as they are written.
    const QString solutionName
        = ExportFiles::windowsFileName(QFileInfo(context.projectFile).baseName()) + QStringLiteral("_MSVC");
    // A project file with the base name Demo gives Project/Demo_MSVC/Demo_MSVC.sln, with the
    // project files one folder deeper in Project/Demo_MSVC/Demo_MSVC. The relative paths below
    // count on this depth: three levels up from the project, two from the solution.
    const QString solutionFolder = root + QStringLiteral("Project/") + solutionName + QLatin1Char('/');
    const QString projectFolder = solutionFolder + solutionName + QLatin1Char('/');
    const QString definitions = definitionsText(context);
    const QString guid = QUuid::createUuid().toString();
    const QString libraries = context.librariesDir.isEmpty() ? QString() : QDir::cleanPath(context.librariesDir);
    // Stays empty without a libraries folder; joining anyway would give a path from the file
    // system root, such as /VX_Ixa_Hal/Lib.
    auto library = [&libraries](const QString& relative) {
        return libraries.isEmpty() ? QString() : libraries + QLatin1Char('/') + relative;
    };
    // Likewise empty without a settings folder, since QDir would take an empty path as the current
    // directory and look for the templates there.
    auto settings = [&context](const QString& name) {
        return context.settingsDir.isEmpty() ? QString() : QDir(context.settingsDir).filePath(name);
    };
    ExportReport report;

    QDir().mkpath(root + QStringLiteral("VX_Ixa_Hal/Lib"));
    QDir().mkpath(root + QStringLiteral("VX_Ixa_Hal/Bin"));
    ExportFiles::copyFiles(
        library(QStringLiteral("VX_Ixa_Hal/Lib")), root + QStringLiteral("VX_Ixa_Hal/Lib"), {}, &report.failures());
    ExportFiles::copyFiles(library(QStringLiteral("VX_Ixa_Hal/Bin/MSVC")), root + QStringLiteral("VX_Ixa_Hal/Bin"), {},
        &report.failures());

    // The solution is a text format of its own, which quotes the name: a
    // name fit for Windows holds no double quote.
    QString solution;
    // Read before the Project folder is made: when this template is missing, a fresh folder does
    // not yet look like an earlier export and can be picked again.
    if (!ExportFiles::readText(settings(QStringLiteral("MSVC.sln")), solution)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC solution file (1)"));
        return false;
    }
    solution = ExportFiles::replaced(
        solution, {{QStringLiteral("${PROJECT_Name}"), solutionName}, {QStringLiteral("${PROJECT_GUID}"), guid}});
    QDir().mkpath(projectFolder);
    if (!ExportFiles::writeText(solutionFolder + solutionName + QStringLiteral(".sln"), solution)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC solution file (2)"));
        return false;
    }

    QList<QPair<QString, QString>> sources = context.sources;
    // The mapping runs first, so that the folder check and everything after it see the final
    // names.
    HalSourceMapping::msvc().apply(sources);
    report.dropUnsafeNames(sources);

    // Names as the project files write them (backslashes); on disk the
    // folders use "/". Filters keep the names as they are.
    QStringList names;
    QString filters;
    QString includeDirs;
    for (const auto& pair : sources) {
        if (names.contains(pair.second))
            continue;
        names.append(pair.second);
        QDir().mkpath(root + windowsPath(pair.second).replace(QLatin1Char('\\'), QLatin1Char('/')));
        filters += filterDefinition(pair.second);
        // SolutionDir ends in a backslash, so VX_Ixa_Hal\MSVC gives
        // $(SolutionDir)..\..\VX_Ixa_Hal\MSVC; which climbs from Project/Demo_MSVC to the root.
        // Nothing is escaped here, because the list goes into the template as text.
        includeDirs += QStringLiteral("$(SolutionDir)..\\..\\") + windowsPath(pair.second) + QLatin1Char(';');
    }

    QHash<QString, QStringList> pathsByName;
    for (const auto& pair : sources) {
        const QString path = windowsPath(pair.second) + QLatin1Char('\\')
            + ExportFiles::windowsFileName(QFileInfo(pair.first).fileName());
        const QString destination = root + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The claim is made on the cleaned name, so two files of a folder that differ only in
        // characters Windows refuses clash as well. A source turned away gets neither a copy nor a
        // project entry.
        if (!report.claim(destination, pair.first))
            continue;
        // Three levels up lead from the project folder to the root, as in ..\..\..\Demo\main.c.
        // Grouped by the unchanged name, which the filter entries must repeat exactly.
        pathsByName[pair.second].append(QStringLiteral("..\\..\\..\\") + path);
        ExportFiles::copyFile(pair.first, destination, &report.failures());
    }

    QString compiled;
    QString included;
    QString filterGroups;
    for (const QString& name : names) {
        QString entries;
        for (const QString& path : pathsByName.value(name)) {
            const QString escaped = ExportFiles::xmlEscaped(path);
            const ItemKind kind = itemKind(path);
            if (kind == ItemKind::Other)
                continue;
            const QString tag = kind == ItemKind::Compiled ? QStringLiteral("ClCompile") : QStringLiteral("ClInclude");
            (kind == ItemKind::Compiled ? compiled : included)
                += QStringLiteral("    <%1 Include = \"%2\"/>\n").arg(tag, escaped);
            // Escaped beforehand because these fragments are inserted as markup. The values go
            // into one arg call, so a %1 inside a path is left alone rather than replaced.
            entries += QStringLiteral("    <%1 Include = \"%2\">\n      <Filter>%3</Filter>\n    </%1>\n")
                           .arg(tag, escaped, ExportFiles::xmlEscaped(name));
        }
        filterGroups += itemGroup(entries);
    }
    const QString projectItems = itemGroup(compiled) + itemGroup(included);

    QString filterText;
    if (!ExportFiles::readText(settings(QStringLiteral("MSVC.vcxproj.filters")), filterText)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC Project Filter file (1)"));
        return false;
    }
    filterText = ExportFiles::replacedInXml(filterText,
        {{QStringLiteral("${PROJECT_Name}"), solutionName}, {QStringLiteral("${PROJECT_GUID}"), guid},
            {QStringLiteral("${PROJECT_Filter}"), filters, true},
            {QStringLiteral("${PROJECT_Item_Groups}"), filterGroups, true}});
    if (!ExportFiles::writeText(projectFolder + solutionName + QStringLiteral(".vcxproj.filters"), filterText)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC Project Filter file (2)"));
        return false;
    }

    QString projectText;
    if (!ExportFiles::readText(settings(QStringLiteral("MSVC.vcxproj")), projectText)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC Project file (1)"));
        return false;
    }
    // Definitions and include folders are plain text, so replacedInXml escapes them; the filters
    // and items are XML already and pass through unchanged.
    projectText = ExportFiles::replacedInXml(projectText,
        {{QStringLiteral("${PROJECT_Name}"), solutionName}, {QStringLiteral("${PROJECT_GUID}"), guid},
            {QStringLiteral("${PROJECT_DEFINITIONS}"), definitions},
            {QStringLiteral("${PROJECT_Include_Dirs}"), includeDirs},
            {QStringLiteral("${PROJECT_Filter}"), filters, true},
            {QStringLiteral("${PROJECT_Item_Group}"), projectItems, true}});
    if (!ExportFiles::writeText(projectFolder + solutionName + QStringLiteral(".vcxproj"), projectText)) {
        critical(m_DialogParent, tr("Cannot access or create MSVC Project file (2)"));
        return false;
    }

    QDir().mkpath(root + QStringLiteral("Data"));
    ExportFiles::copyFiles(context.buildDataDir, projectFolder, {}, &report.failures());
    ExportFiles::copyFiles(context.buildDataDir, root + QStringLiteral("Data"), {}, &report.failures());
    ExportFiles::copyFiles(
        library(QStringLiteral("VX_Ixa_Hal/Bin/MSVC")), projectFolder,
        [](const QString& name) { return name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive); },
        &report.failures());

    // Reached only when all three project files were written. Files left out are listed here but
    // do not turn the result to false.
    report.show(m_DialogParent);
    QDesktopServices::openUrl(QUrl::fromLocalFile(rootFolder));
    return true;
}
