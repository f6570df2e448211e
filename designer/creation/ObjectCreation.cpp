#include "ObjectCreation.h"

#include "MethodStubEditor.h"
#include "NewObject.h"

#include <CommandAddObject.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <MetaLogicObject.h>
#include <MetaVariable.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>
#include <Prompt.h>
#include <SettingsConverter.h>
#include <SourceFile.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUndoStack>

#include <cstdio>
#include <stdexcept>

MethodStubEditor::~MethodStubEditor() = default;

namespace {

struct AddType
{
    const char* proxy;
    const char* document;
};

const QHash<QString, AddType>& addTypes()
{
    static const QHash<QString, AddType> table = {
        {QStringLiteral("actor"), {"_ProjectFileLink", "_ActorDocument"}},
        {QStringLiteral("logic"), {"_ProjectFileLink", "_LogicDocument"}},
        {QStringLiteral("main"), {"_ProjectFileLink", "_ApplicationDocument"}},
        {QStringLiteral("page"), {"_ProjectFileLink", "_PageDocument"}},
        {QStringLiteral("theme"), {"_ProjectFileLink", "_ThemeDocument"}},
        {QStringLiteral("widget"), {"_ProjectFileLink", "_WidgetDocument"}},
        {QStringLiteral("c"), {"_ProjectFileResource", "_SourceFile"}},
        {QStringLiteral("h"), {"_ProjectFileResource", "_SourceFile"}},
        {QStringLiteral("jpg"), {"_ProjectFileResource", "_BitmapResource"}},
        {QStringLiteral("jpeg"), {"_ProjectFileResource", "_BitmapResource"}},
        {QStringLiteral("png"), {"_ProjectFileResource", "_BitmapResource"}},
    };
    return table;
}

void criticalBox(QWidget* parent, const QString& title, const QString& text)
{
    qCritical().noquote() << text;
    Prompt::critical(parent, title, text);
}

QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

// Patterns within one filter are separated by spaces: Qt's file dialog (and
// the desktop's) split on nothing else.
const QString ObjectCreation::AddFilter
    = QObject::tr("All (*.actor *.c *.h *.jpg *.jpeg *.logic *.page *.png *.theme *.widget);;\t\tActor (*.actor);;"
                  "C source file (*.c);;C header file (*.h);;\t\tLogic (*.logic);;PNG file (*.png);;JPG file (*.jpg);;"
                  "JPEG file (*.jpeg);;\t\tPage (*.page);;Theme file (*.theme);;Widget (*.widget)");

ObjectCreation::ObjectCreation(MetaLibrary* library, const SettingsConverter* converters, QWidget* window)
    : QObject(window)
    , m_Library(library)
    , m_Converters(converters)
    , m_Window(window)
{ }

void ObjectCreation::setProject(QSharedPointer<ProjectFileLink> project)
{
    m_Project = project;
}

QSharedPointer<ProjectFolder> ObjectCreation::root() const
{
    QSharedPointer<ProjectFileLink> link = project();
    return link ? link->getObject().dynamicCast<ProjectFolder>() : QSharedPointer<ProjectFolder>();
}

QString ObjectCreation::projectFolder() const
{
    QSharedPointer<ProjectFileLink> link = project();
    return link ? QFileInfo(link->getFileName()).absolutePath() : QString();
}

bool ObjectCreation::isAddName(const QString& baseName)
{
    // The refusal message promises at most 30 characters; the rule keeps it.
    static const QRegularExpression rule(QStringLiteral("\\A[_a-zA-Z][ _a-zA-Z0-9]{0,29}\\z"));
    return rule.match(baseName).hasMatch();
}

QSharedPointer<ProjectFile> ObjectCreation::newDocument(
    const QString& proxyType, const QString& documentType, const QString& title, const QString& filter)
{
    if (!root())
        return {};
    return newObject(m_Window, root(), proxyType, documentType, title, filter, QString(), false);
}

void ObjectCreation::newLogicDocument(const QString& filter)
{
    if (!root())
        return;
    auto proxy = newObject(m_Window, root(), QStringLiteral("_ProjectFileLink"), QStringLiteral("_LogicDocument"),
        tr("New Logic"), filter, QString(), false)
                     .dynamicCast<ProjectFileLink>();
    if (!proxy)
        return;
    proxy->open();
    QSharedPointer<BaseObject> document = proxy->getObject();
    auto nodes = document ? document->findChildByType(QStringLiteral("_NodeContainer")).dynamicCast<ContainerObject>()
                          : QSharedPointer<ContainerObject>();
    if (!nodes)
        return;
    struct Place
    {
        const char* type;
        int x;
        int y;
    };
    const Place made[] = {{"_LogicBlockSignal", -887, -1025}, {"_LogicBlockInput", -1178, -985},
        {"_LogicBlockOutput", -887, -947}, {"_LogicBlockSlot", -1175, -884}, {"_LogicBlockWriter", -887, -867}};
    QHash<QString, QSharedPointer<BaseObject>> byType;
    for (const Place& place : made) {
        QSharedPointer<BaseObject> node = m_Library->createObject(QLatin1String(place.type));
        if (!node)
            continue;
        node->setX(place.x);
        node->setY(place.y);
        byType.insert(QLatin1String(place.type), node);
    }
    for (const char* type :
        {"_LogicBlockSlot", "_LogicBlockSignal", "_LogicBlockInput", "_LogicBlockOutput", "_LogicBlockWriter"}) {
        if (QSharedPointer<BaseObject> node = byType.value(QLatin1String(type)))
            nodes->add(node);
    }
    proxy->save();
}

void ObjectCreation::addExistingObjectsAllType()
{
    if (!root())
        return;
    if (m_LastAddFolder.isEmpty())
        m_LastAddFolder = projectFolder();

    QStringList accepted;
    while (true) {
        const QStringList chosen
            = Prompt::openFileNames(m_Window, tr("Add Existing File(s)"), m_LastAddFolder, AddFilter);
        if (chosen.isEmpty())
            return;
        m_LastAddFolder = QFileInfo(chosen.first()).absolutePath();
        accepted.clear();
        QSet<QString> seen;
        bool refused = false;
        for (const QString& path : chosen) {
            const QFileInfo info(path);
            const QString suffix = info.suffix().trimmed().toLower();
            const QString base = info.baseName().trimmed();
            const QString lower = base.toLower();
            const bool source = suffix == QLatin1String("h") || suffix == QLatin1String("c");
            if (!info.exists()) {
                criticalBox(
                    m_Window, tr("File does not exist"), tr("The file [%1] does not exist").arg(info.fileName()));
            } else if (!source && (m_Library->get(base) || m_Library->get(base + QStringLiteral("_0")))) {
                criticalBox(m_Window, tr("Object name already exists"),
                    tr("The file [%1]'s object type with the same name already exists").arg(base));
            } else if (!source && seen.contains(lower)) {
                criticalBox(m_Window, tr("Same Object names found"),
                    tr("Could not support more two or more files with same basename [%1], please rename the "
                       "files.")
                        .arg(lower));
            } else if (seen.contains(lower)) {
                criticalBox(m_Window, tr("Same File name found"),
                    tr("Could not support more two or more files with same basename [%1], please rename the "
                       "file.")
                        .arg(lower));
            } else {
                accepted.append(path);
                seen.insert(lower);
                continue;
            }
            refused = true;
        }
        if (!refused)
            break;
    }

    for (const QString& path : accepted) {
        const QFileInfo info(path);
        const QString suffix = info.suffix().trimmed().toLower();
        const auto type = addTypes().constFind(suffix);
        if (suffix.isEmpty() || type == addTypes().constEnd()) {
            qCritical().noquote() << QStringLiteral("File: [%1] can't be added to project.").arg(path);
            continue;
        }
        const QString documentType = QLatin1String(type->document);
        const QString folderName
            = m_Converters ? m_Converters->convertersByMetaType.value(documentType).Folder : QString();
        if (!isAddName(info.baseName().trimmed().toLower())) {
            qWarning().noquote() << QStringLiteral(
                "File [%1] fail to add to project, due to its Regex [_a-zA-Z][ _a-zA-Z0-9]{0,29} "
                "checks fails.")
                                        .arg(path);
            Prompt::warning(m_Window, tr("Add File fails"),
                tr("Name can only contains alphanumeric, '_' and space characters(a max 30 characters "
                   "and numeric only allowed from 2nd characters onwards)."));
            continue;
        }
        const QString used = copyFileToProjectFolder(path, folderName);
        if (!isInsideFolder(used, projectFolder())) {
            // Kept outside (a failed copy, or the user kept the file the
            // project already has): never added under an outside path.
            qWarning().noquote() << QStringLiteral("File [%1] was not added to the project.").arg(path);
            continue;
        }
        addExistingFile(used, QLatin1String(type->proxy), documentType);
    }
}

QString ObjectCreation::copyFileToProjectFolder(const QString& file, const QString& folderName)
{
    const QString folder = projectFolder();
    if (folder.isEmpty())
        return file;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    if (!canonicalFolder.isEmpty() && canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return file;

    QDir project(folder);
    if (!folderName.isEmpty() && !project.exists(folderName))
        project.mkdir(folderName);
    const QString fileName = QFileInfo(file).fileName();
    const QString target = folderName.isEmpty() ? project.filePath(fileName)
                                                : project.filePath(folderName + QLatin1Char('/') + fileName);
    auto failed = [&file, &target](const QString& why) {
        qCritical().noquote()
            << QStringLiteral("File: [%1] can't be copied to project folder [%2]. %3").arg(file, target, why);
        return file;
    };
    if (QFileInfo::exists(target)) {
        const auto answer = Prompt::question(m_Window, tr("Replace File"),
            tr("The project folder already has a file [%1]. Replace it with the file you chose?").arg(target),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return file;
    }
    // Copied beside the target first, so that the file the project has is
    // replaced only by a complete copy.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(file, part)) {
        QFile::remove(part);
        return failed(QString());
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return failed(QString());
    }
    return target;
}

void ObjectCreation::addExistingFile(const QString& path, const QString& proxyType, const QString& documentType)
{
    QSharedPointer<ProjectFolder> base = root();
    if (!base)
        return;
    QSharedPointer<ProjectFolder> folder;
    try {
        folder = base->buildFolder(QFileInfo(path).absolutePath());
    } catch (const std::exception&) {
        folder.reset();
    }
    if (!folder)
        return;
    const QString fileName = QFileInfo(path).fileName();
    if (folder->findChild(fileName)) {
        // The project holds the file already; a second proxy of it would
        // make its generated sources twice.
        qWarning().noquote() << QStringLiteral("File [%1] is already part of the project.").arg(path);
        return;
    }
    auto proxy = m_Library->createObject(proxyType).dynamicCast<ProjectFile>();
    if (!proxy) {
        qCritical().noquote() << QStringLiteral("File: [%1] can't be added to project.").arg(path);
        return;
    }
    proxy->setFileName(folder, path);
    proxy->open(path);
    if (proxyType == QLatin1String("_ProjectFileResource")) {
        if (QSharedPointer<BaseObject> document = m_Library->createObject(documentType))
            proxy->setObject(document);
    }
    folder->add(proxy);
    if (QSharedPointer<ProjectFileLink> link = project())
        link->save();
}

bool ObjectCreation::isMethodConnected(QSharedPointer<LogicDocument> document, QSharedPointer<BaseObject> object,
    const QString& signal, const QList<QSharedPointer<BaseObject>>& candidates, const QString& slot)
{
    if (!document || !object)
        return false;
    QSet<QUuid> targets;
    for (const QSharedPointer<BaseObject>& candidate : candidates)
        targets.insert(candidate->getUuid());
    QSharedPointer<ContainerObject> connections = document->getConnectionContainer();
    if (!connections)
        return false;
    for (const QSharedPointer<BaseObject>& child : connections->getChildren()) {
        auto connection = child.dynamicCast<Connection>();
        if (connection && connection->getSourceObject() == object->getUuid()
            && connection->getSourceConnector() == signal && targets.contains(connection->getTargetObject())
            && connection->getTargetConnector() == slot)
            return true;
    }
    return false;
}

void ObjectCreation::connectMethod(QSharedPointer<BaseObject> object)
{
    QSharedPointer<ProjectFileLink> link = project();
    if (!object || !link)
        return;
    auto meta = object->getSafeType().dynamicCast<const MetaLogicObject>();
    if (!meta || meta->defaultSignal.isEmpty())
        return;
    auto document = object->getRoot().dynamicCast<LogicDocument>();
    auto documentProxy = document ? document->getParent().dynamicCast<ProjectFile>() : QSharedPointer<ProjectFile>();
    if (!documentProxy)
        return;

    const QString signal = meta->defaultSignal;
    const QString method = documentProxy->getBaseName() + QLatin1Char('_')
        + MetaVariable::standardizeSymbol(object->getName()) + QLatin1Char('_') + capitalised(signal);
    const QList<QSharedPointer<BaseObject>> candidates = findObjectsOfType(document, method);
    if (!isMethodConnected(document, object, signal, candidates, QStringLiteral("_call"))) {
        QUndoStack* stack = documentProxy->getUndoStack();
        QSharedPointer<BaseObject> node = m_Library->createObjectEx(method, QString());
        node->setName(object->getName() + QLatin1Char(' ') + capitalised(signal));
        node->setX(object->getX() + 250);
        node->setY(object->getY() + 50);
        auto connection = m_Library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
        if (stack && connection) {
            connection->setConnectionType(Connection::SignalSlot);
            connection->setSourceObject(object->getUuid());
            connection->setSourceConnector(signal);
            connection->setTargetObject(node->getUuid());
            connection->setTargetConnector(QStringLiteral("_call"));
            stack->beginMacro(tr("Connect method"));
            stack->push(new CommandAddObject(document->getNodeContainer(), node, nullptr));
            stack->push(new CommandAddObject(document->getConnectionContainer(), connection, nullptr));
            stack->endMacro();
        }
    }

    const QString sourceName = QFileInfo(documentProxy->getFileName()).baseName() + QStringLiteral(".c");
    auto source = findOrCreateSourceFile(link, sourceName).dynamicCast<ProjectFileResource>();
    if (!source)
        return;
    source->open();
    auto sourceObject = source->getObject().dynamicCast<SourceFile>();
    if (!sourceObject)
        return;
    // The source's editor is made while its proxy opens; the stub waits
    // until the event that called this has been handled.
    const QString baseName = documentProxy->getBaseName();
    QPointer<ObjectCreation> self(this);
    QWeakPointer<BaseObject> weakSource = sourceObject;
    QTimer::singleShot(0, this, [self, weakSource, baseName, method] {
        QSharedPointer<BaseObject> alive = weakSource.toStrongRef();
        if (!self || !alive || !self->stubEditor)
            return;
        MethodStubEditor* editor = self->stubEditor(alive);
        if (!editor)
            return;
        editor->bringToFront();
        writeMethodStub(editor, baseName, method);
    });
}

void ObjectCreation::writeMethodStub(MethodStubEditor* editor, const QString& baseName, const QString& method)
{
    if (editor->text().isEmpty())
        editor->insertAtCursor(
            QStringLiteral("#include \"Vx_Kro.h\"\n#include \"") + baseName + QStringLiteral(".h\"\n"));
    // The whole source is searched: a definition above the cursor is one too.
    if (!editor->text().contains(method)) {
        editor->appendAtEnd(QStringLiteral("\nKRO_METHOD(") + method + QStringLiteral(", Context = ") + baseName
            + QStringLiteral(")\nvoid ") + method + QStringLiteral("(") + baseName
            + QStringLiteral(" *context)\n{\n\t// ...\n}\n"));
    }
    const QString text = editor->text();
    int at = text.indexOf(QStringLiteral("void ") + method + QLatin1Char('('));
    at = at >= 0 ? at + 5 : text.indexOf(method);
    if (at >= 0)
        editor->select(at, method.size());
}

QSharedPointer<ProjectFile> ObjectCreation::findOrCreateSourceFile(
    QSharedPointer<ProjectFile> projectLink, const QString& fileName)
{
    if (!projectLink)
        return {};
    QSharedPointer<ProjectFile> found;
    projectLink->recurse(
        [&found, &fileName](QSharedPointer<BaseObject> object) {
            auto file = object.dynamicCast<ProjectFile>();
            if (file && file->getObjectTypeName() == SourceFile::kTypeName
                && QFileInfo(file->getFileName()).fileName() == fileName) {
                found = file;
                return false;
            }
            return true;
        },
        true);
    if (found)
        return found;
    auto folder = projectLink->getObject().dynamicCast<ProjectFolder>();
    if (!folder)
        return {};
    return newObject(nullptr, folder, QStringLiteral("_ProjectFileResource"), SourceFile::kTypeName, QString(),
        QString(), QFileInfo(projectLink->getFileName()).absolutePath() + QLatin1Char('/') + fileName, false);
}
