/*
 * Builds a folder that Eclipse can open as a project: libraries are copied first, then sources are
 * copied or linked, then the two project files are written. The interactive entry point asks for a
 * folder and hands it to exportTo, which can also be called directly. The loop over the sources
 * collects both the links for .project and the include paths for .cproject, so neither file can be
 * finished before it. Failed copies are gathered in a report shown at the end, while a project
 * file that cannot be written ends the export at once.
 */
#include "EclipseExport.h"

#include "ExportFiles.h"
#include "ExportReport.h"
#include "HalSourceMapping.h"
#include "Prompt.h"

#include <QDesktopServices>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("KRO");

void critical(QWidget* parent, const QString& text)
{
    qCritical().noquote() << Title << text;
    Prompt::critical(parent, Title, text);
}

// The text goes in as a text node, so the document escapes it when it is written out; callers pass
// it raw.
QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    return element;
}

// `locationTag` decides how the location is read: "locationURI" goes with paths that start at a
// variable such as PROJECT_LOC, "location" with a plain path in the file system.
void addLink(
    QDomDocument& doc, QDomElement& links, const QString& name, const QString& locationTag, const QString& location)
{
    QDomElement link = doc.createElement(QStringLiteral("link"));
    link.appendChild(textElement(doc, QStringLiteral("name"), name));
    link.appendChild(textElement(doc, QStringLiteral("type"), QStringLiteral("1")));
    link.appendChild(textElement(doc, locationTag, location));
    links.appendChild(link);
}

// `links` is an output: it becomes a handle to the still empty linkedResources element inside the
// returned document. Links the caller appends to it later therefore show up in that document.
QDomDocument projectDocument(const QString& projectName, QDomElement& links)
{
    QDomDocument doc(QStringLiteral("projectDescription"));
    QDomElement root = doc.createElement(QStringLiteral("projectDescription"));
    doc.appendChild(root);
    root.appendChild(textElement(doc, QStringLiteral("name"), projectName));
    QDomElement buildSpec = doc.createElement(QStringLiteral("buildSpec"));
    const QPair<QString, QString> builders[] = {
        {QStringLiteral("org.eclipse.cdt.managedbuilder.core.genmakebuilder"),
            QStringLiteral("clean,full,incremental,")},
        {QStringLiteral("org.eclipse.cdt.managedbuilder.core.ScannerConfigBuilder"),
            QStringLiteral("full,incremental,")},
    };
    for (const auto& builder : builders) {
        QDomElement command = doc.createElement(QStringLiteral("buildCommand"));
        command.appendChild(textElement(doc, QStringLiteral("name"), builder.first));
        command.appendChild(textElement(doc, QStringLiteral("triggers"), builder.second));
        buildSpec.appendChild(command);
    }
    root.appendChild(buildSpec);
    QDomElement natures = doc.createElement(QStringLiteral("natures"));
    for (const char* nature : {"org.eclipse.cdt.core.cnature", "org.eclipse.cdt.managedbuilder.core.managedBuildNature",
             "org.eclipse.cdt.managedbuilder.core.ScannerConfigNature"})
        natures.appendChild(textElement(doc, QStringLiteral("nature"), QLatin1String(nature)));
    root.appendChild(natures);
    links = doc.createElement(QStringLiteral("linkedResources"));
    root.appendChild(links);
    return doc;
}

// `path` with the folder `folder` at its start replaced by `replacement`
// (the folder itself gives the replacement alone); empty when the path
// does not lie inside the folder.
QString relativeTo(const QString& path, const QString& folder, const QString& replacement)
{
    // The closing slash keeps a neighbour with the same beginning out: "/work/app2/a.c" does not
    // lie in "/work/app".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (path == prefix || path + QLatin1Char('/') == prefix)
        return replacement;
    if (!path.startsWith(prefix))
        return QString();
    // For example "/work/app/src/a.h" in "/work/app" with the replacement "../.." gives
    // "../../src/a.h".
    return replacement + QLatin1Char('/') + path.mid(prefix.size());
}

} // namespace

// The provider is called anew for each export, so an export sees the project that is open at that
// time.
EclipseExport::EclipseExport(QWidget* dialogParent, ContextProvider context, QObject* parent)
    : QObject(parent)
    , m_DialogParent(dialogParent)
    , m_Context(std::move(context))
{ }

void EclipseExport::exportAsEclipseProject()
{
    const ExportContext context = m_Context();
    if (!context.hasProject()) {
        critical(m_DialogParent, tr("No project loaded"));
        return;
    }
    // The target is checked only here; a direct call of exportTo does not look at it.
    if (context.isMsvcTarget()) {
        Prompt::warning(
            m_DialogParent, Title, tr("Current project's build target is only exportable as MSVC project."));
        return;
    }
    const QString folder = Prompt::existingDirectory(m_DialogParent, QString(), QString());
    // An empty answer has to end here: passed on to exportTo, an empty path would mean an export
    // beside the project file.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QDir dir(folder);
    if (dir.exists(QStringLiteral(".cproject")) || dir.exists(QStringLiteral(".project"))) {
        critical(
            m_DialogParent, tr("Project already exported in this location. Please select an empty folder instead"));
        // Queued instead of called directly: this call returns first, so repeated wrong choices do
        // not nest, and the new attempt is dropped if the object is destroyed before it starts.
        QTimer::singleShot(0, this, &EclipseExport::exportAsEclipseProject);
        return;
    }
    exportTo(folder);
}

bool EclipseExport::exportTo(const QString& folderPath)
{
    const ExportContext context = m_Context();
    if (!context.hasProject()) {
        critical(m_DialogParent, tr("No project loaded"));
        return false;
    }
    const QFileInfo projectInfo(context.projectFile);
    // Canonical, with symbolic links resolved, because it is compared with the canonical paths of
    // the sources further down.
    const QString projectFolder = projectInfo.absoluteDir().canonicalPath();
    // baseName() stops at the first dot, so "demo.v2.x" gives the project name "demo".
    const QString projectName = projectInfo.baseName();
    const bool inPlace = folderPath.isEmpty();
    // In place, the export goes one level below the project file. The "PARENT-1-PROJECT_LOC" and
    // "../.." prefixes used below for the project's folder depend on that depth.
    const QString rootFolder
        = inPlace ? QDir(projectFolder).filePath(QStringLiteral("Project")) : QDir(folderPath).absolutePath();
    QDir().mkpath(rootFolder);
    const QString root = rootFolder + QLatin1Char('/');
    // Without a libraries folder there is nothing to copy (never the file
    // system's root).
    const QString libraries = context.librariesDir.isEmpty() ? QString() : QDir::cleanPath(context.librariesDir);
    // Gives an empty path when there is no libraries folder, which copyFiles takes as nothing to
    // do.
    auto library = [&libraries](const QString& relative) {
        return libraries.isEmpty() ? QString() : libraries + QLatin1Char('/') + relative;
    };
    ExportReport report;

    if (!inPlace) {
        QDir().mkpath(root + QStringLiteral("VX_Ixa_Hal/Lib"));
        ExportFiles::copyFiles(
            library(QStringLiteral("VX_Ixa_Hal/Lib")), root + QStringLiteral("VX_Ixa_Hal/Lib"), {}, &report.failures());
    }
    QDir().mkpath(root + QStringLiteral("ThirdPartyLib/fatfs"));
    ExportFiles::copyFiles(library(QStringLiteral("ThirdPartyLib/fatfs")), root + QStringLiteral("ThirdPartyLib/fatfs"),
        {}, &report.failures());
    // copyDirectoryRecursively creates just the last level of its destination, so the folder above
    // both parts has to exist first.
    QDir().mkpath(root + QStringLiteral("Zorl_BSP"));
    for (const QString& part : {QStringLiteral("Zorl_BSP/Lib"), QStringLiteral("Zorl_BSP/Includes")}) {
        // Tested beforehand because copyDirectoryRecursively treats anything that is not a folder
        // as a file to copy, and a missing part would end up in the report as a failure.
        if (!libraries.isEmpty() && QFileInfo(library(part)).isDir())
            ExportFiles::copyDirectoryRecursively(library(part), root + part, &report.failures());
    }

    // Written only when complete; a folder that refuses it stops the export
    // before any source is copied.
    QSaveFile projectFile(root + QStringLiteral(".project"));
    if (!projectFile.open(QIODevice::WriteOnly)) {
        critical(m_DialogParent, tr("Cannot access or create Eclipse project file (3)"));
        return false;
    }

    // The mapping changes a local copy of the list. dropUnsafeNames follows it, so it sees the
    // names as the mapping left them, before they are used to build paths.
    QList<QPair<QString, QString>> sources = context.sources;
    HalSourceMapping::eclipse().apply(sources);
    report.dropUnsafeNames(sources);

    // Relative include paths start one level below the export's root: ".." is the root itself. The
    // set drops repeated entries.
    QSet<QString> includes
        = {QStringLiteral(".."), QStringLiteral("../ThirdPartyLib/fatfs"), QStringLiteral("../Zorl_BSP/Includes")};
    if (!inPlace) {
        // Many sources can share one name; the set absorbs the repeats, and mkdir() merely returns
        // false for a folder that is already there.
        for (const auto& pair : sources) {
            includes.insert(QStringLiteral("../") + pair.second);
            QDir().mkdir(root + pair.second);
        }
    }

    QDomElement links;
    QDomDocument doc = projectDocument(projectName, links);
    for (const auto& pair : sources) {
        const QFileInfo source(pair.first);
        const QString fileName = source.fileName();
        const QString linkName = pair.second + QLatin1Char('/') + fileName;
        // A source whose claim is refused is left out altogether, neither copied nor linked.
        if (!report.claim(root + linkName, pair.first))
            continue;
        if (!inPlace) {
            // For ("/src/main.c", "App") the file is copied to App/main.c below the root and
            // linked as "PROJECT_LOC/App/main.c". A failed copy goes into the report and does not
            // stop the loop.
            ExportFiles::copyFile(pair.first, root + linkName, &report.failures());
            addLink(doc, links, linkName, QStringLiteral("locationURI"), QStringLiteral("PROJECT_LOC/") + linkName);
            continue;
        }
        // Empty for a file that does not exist; relativeTo then finds it outside the project
        // folder, and the link uses the path as it was given.
        const QString canonical = source.canonicalFilePath();
        const QString inside = relativeTo(canonical, projectFolder, QStringLiteral("PARENT-1-PROJECT_LOC"));
        const bool header = fileName.endsWith(QLatin1String(".h"));
        // With the project folder "/work/app", the header "/work/app/src/a.h" is linked as
        // "PARENT-1-PROJECT_LOC/src/a.h" and adds the include path "../../src". Sources elsewhere
        // keep absolute paths.
        if (!inside.isEmpty()) {
            addLink(doc, links, linkName, QStringLiteral("locationURI"), inside);
            if (header)
                includes.insert(relativeTo(source.canonicalPath(), projectFolder, QStringLiteral("../..")));
        } else {
            addLink(doc, links, linkName, QStringLiteral("location"), pair.first);
            if (header)
                includes.insert(source.absolutePath());
        }
    }
    // Read from the export folder after copying, so the links name files that are really there.
    const QStringList fatfs
        = QDir(root + QStringLiteral("ThirdPartyLib/fatfs")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : fatfs)
        addLink(doc, links, QStringLiteral("ThirdPartyLib/fatfs/") + file, QStringLiteral("locationURI"),
            QStringLiteral("PROJECT_LOC/ThirdPartyLib/fatfs/") + file);

    projectFile.write(doc.toString(2).toUtf8());
    // commit() also fails when an earlier write did, so the result of write() needs no check of
    // its own. Until here no .project has appeared in the folder.
    if (!projectFile.commit()) {
        critical(m_DialogParent, tr("Cannot access or create Eclipse project file (3)"));
        return false;
    }
    if (!writeCProject(context, root, includes, inPlace))
        return false;

    if (!inPlace) {
        QDir().mkpath(root + QStringLiteral("Data"));
        ExportFiles::copyFiles(context.buildDataDir, root + QStringLiteral("Data"), {}, &report.failures());
    }
    // Copies that failed are shown here but do not change the result, which stays true.
    report.show(m_DialogParent);
    QDesktopServices::openUrl(QUrl::fromLocalFile(rootFolder));
    return true;
}

bool EclipseExport::writeCProject(
    const ExportContext& context, const QString& root, const QSet<QString>& includes, bool inPlace)
{
    QString text;
    // An empty settings folder must give an empty path, which readText refuses; QDir would take
    // the empty name for the working folder and look for the template there.
    const QString templatePath = context.settingsDir.isEmpty()
        ? QString()
        : QDir(context.settingsDir).filePath(QStringLiteral("Eclipse.cproject"));
    if (!ExportFiles::readText(templatePath, text)) {
        critical(m_DialogParent, tr("Cannot access or create Eclipse project file (1)"));
        return false;
    }
    const QString indent(9, QLatin1Char('\t'));
    // A set has no fixed order; sorting makes the same project give the same file each time.
    QStringList sorted = includes.values();
    std::sort(sorted.begin(), sorted.end());
    QString includeLines;
    // The path is enclosed in quotes that belong to the value, written as entities because the
    // attribute has its own: "../App" becomes value="&quot;../App&quot;".
    for (const QString& include : sorted)
        includeLines += indent + QStringLiteral("<listOptionValue builtIn=\"false\" value=\"&quot;")
            + ExportFiles::xmlEscaped(include) + QStringLiteral("&quot;\"/>\n");
    // Definitions are attribute text too: escaped like the include paths.
    QString definitionLines;
    for (const QString& definition : context.definitions)
        definitionLines += indent + QStringLiteral("<listOptionValue builtIn=\"false\" value=\"")
            + ExportFiles::xmlEscaped(definition) + QStringLiteral("\"/>\n");
    // The name replaced below includes the slash after the brace, so the value has to bring its
    // own: "${KRO30_LIBRARIES}/Lib" becomes "../Lib".
    const QString libraries = inPlace ? context.librariesDir : QStringLiteral("../");
    // The two lists are marked as markup and go in unchanged, since their values were escaped
    // above; a second escaping would turn their tags into text. The libraries path is escaped to
    // suit the place where it stands.
    text = ExportFiles::replacedInXml(text,
        {{QStringLiteral("${KRO30_LIBRARIES}/"), libraries},
            {QStringLiteral("${PROJECT_INCLUDE_XML}"), includeLines, true},
            {QStringLiteral("${PROJECT_DEFINITIONS}"), definitionLines, true}});
    if (!ExportFiles::writeText(root + QStringLiteral(".cproject"), text)) {
        critical(m_DialogParent, tr("Cannot access or create Eclipse project file (2)"));
        return false;
    }
    return true;
}
