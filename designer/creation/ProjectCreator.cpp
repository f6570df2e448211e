#include "ProjectCreator.h"

#include "NewObject.h"
#include "TargetPresetStore.h"

#include <ApplicationDocument.h>
#include <Connection.h>
#include <ContainerObject.h>
#include <LibraryRoot.h>
#include <LogicDocument.h>
#include <MetaLibrary.h>
#include <ProjectFileLink.h>
#include <ProjectFolder.h>
#include <SettingsTarget.h>
#include <WidgetDocument.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kLink = QStringLiteral("_ProjectFileLink");

QSharedPointer<ContainerObject> containerOf(const QSharedPointer<BaseObject>& document, const QString& type)
{
    return document->findChildByType(type).dynamicCast<ContainerObject>();
}

} // namespace

const QStringList ProjectCreator::StarterFiles = {QStringLiteral("FirstPage.page"), QStringLiteral("AppScreen.page"),
    QStringLiteral("DefaultTheme.theme"), QStringLiteral("App.main")};

ProjectCreator::ProjectCreator(MetaLibrary* library, const SettingsTarget* targets, QSettings* settings)
    : m_Library(library)
    , m_Targets(targets)
    , m_Settings(settings)
{ }

QString ProjectCreator::projectFileFor(const QString& location)
{
    const QString folder = QDir::cleanPath(location);
    return folder + QLatin1Char('/') + QFileInfo(folder).baseName() + QStringLiteral(".kro");
}

QStringList ProjectCreator::definitionsFor(const QString& target) const
{
    // A user preset shadows a Target.config preset of the same name.
    bool found = false;
    const QStringList user = TargetPresetStore(m_Settings).definitions(target, &found);
    if (found)
        return user;
    if (m_Targets) {
        const auto it = m_Targets->presetsByName.constFind(target);
        if (it != m_Targets->presetsByName.constEnd())
            return it->Definitions;
    }
    return {};
}

QSharedPointer<ProjectFile> ProjectCreator::addLibraryLink(
    const MetaLibrary* library, QSharedPointer<ProjectFolder> folder, const QString& name)
{
    if (!folder)
        return {};
    auto link = library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    if (!link)
        return {};
    link->setProperty(QStringLiteral("fileName"),
        LibraryRoot::placeholder() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".kro"));
    folder->add(link);
    link->open();
    return link;
}

QSharedPointer<ProjectFileLink> ProjectCreator::create(
    const QString& projectFile, const QStringList& targets, const QStringList& libraries)
{
    auto link = m_Library->createObject(QStringLiteral("_ProjectRootLink")).dynamicCast<ProjectFileLink>();
    auto root = m_Library->createObject(QStringLiteral("_ProjectRoot")).dynamicCast<ProjectFolder>();
    if (!link || !root || targets.isEmpty())
        return {};
    link->setFileName(projectFile);
    link->setObject(root);

    QVariantList targetList;
    for (const QString& target : targets)
        targetList.append(target);
    root->setProperty(QStringLiteral("_targets"), targetList);
    link->setProperty(QStringLiteral("_target"), targets.first());

    for (const QString& target : targets) {
        bool found = false;
        TargetPresetStore(m_Settings).definitions(target, &found);
        const bool preset = m_Targets && m_Targets->presetsByName.contains(target);
        if (!found && !preset)
            continue;
        QVariantList definitions;
        for (const QString& definition : definitionsFor(target))
            definitions.append(definition);
        root->setPropertyTarget(QStringLiteral("definitions"), definitions, target);
    }

    QList<QSharedPointer<ProjectFile>> libraryLinks;
    for (const QString& name : libraries) {
        if (QSharedPointer<ProjectFile> libraryLink = addLibraryLink(m_Library, root, name))
            libraryLinks.append(libraryLink);
    }

    // Each library builds, for a project target, the first of its own
    // targets that the target's definitions ask for.
    for (const QString& target : targets) {
        QSet<QString> wanted;
        const QVariantList definitions = root->getPropertyTarget(QStringLiteral("definitions"), target).toList();
        for (const QVariant& definition : definitions) {
            if (!m_Targets)
                break;
            const auto it = m_Targets->definitionsByName.constFind(definition.toString());
            if (it == m_Targets->definitionsByName.constEnd())
                continue;
            for (const QString& libraryTarget : it->Targets)
                wanted.insert(libraryTarget);
        }
        for (const QSharedPointer<ProjectFile>& libraryLink : libraryLinks) {
            auto folder = libraryLink->getObject().dynamicCast<ProjectFolder>();
            if (!folder)
                continue;
            const QVariantList own = folder->getPropertyTarget(QStringLiteral("_targets"), target).toList();
            for (const QVariant& candidate : own) {
                if (wanted.contains(candidate.toString())) {
                    libraryLink->setPropertyTarget(QStringLiteral("_target"), candidate.toString(), target);
                    break;
                }
            }
        }
    }

    fillNewProject(root);
    link->save();
    return link;
}

void ProjectCreator::fillNewProject(QSharedPointer<ProjectFolder> root)
{
    if (!root)
        return;
    QSharedPointer<ProxyObject> rootProxy = root->getRootProxy();
    auto projectLink = rootProxy.dynamicCast<ProjectFile>();
    if (!projectLink)
        return;
    const QDir folder = QFileInfo(projectLink->getFileName()).absoluteDir();
    const bool framework = !root->findChild(QStringLiteral("VX_Kro_Framework.kro")).isNull();
    const bool widgets = !root->findChild(QStringLiteral("VX_Kro_Widgets.kro")).isNull();

    auto make = [&](const QString& name, const QString& type) -> QSharedPointer<ProjectFileLink> {
        auto link = newObject(nullptr, root, kLink, type, QString(), QString(), folder.filePath(name), false)
                        .dynamicCast<ProjectFileLink>();
        if (link)
            link->open();
        return link;
    };
    auto widget = [this](const QString& type, const QString& name) {
        QSharedPointer<BaseObject> object = m_Library->createObjectEx(type, QStringLiteral("_Widget"));
        object->setName(name);
        return object;
    };

    if (auto link = make(QStringLiteral("FirstPage.page"), QStringLiteral("_WidgetDocument"))) {
        if (auto page = link->getObject().dynamicCast<WidgetDocument>()) {
            page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
            if (framework) {
                QSharedPointer<BaseObject> fixed
                    = widget(QStringLiteral("Vx_Kro_Layout_Fixed"), QStringLiteral("Fixed Position"));
                page->getWidgetContainer()->add(fixed);
                if (widgets) {
                    QSharedPointer<BaseObject> label
                        = widget(QStringLiteral("Vx_Kro_Label"), QStringLiteral("KRO Label"));
                    label->setProperty(QStringLiteral("Text"), QStringLiteral("KRO"));
                    label->setProperty(QStringLiteral("X"), 6);
                    label->setProperty(QStringLiteral("Y"), 0);
                    label->setProperty(QStringLiteral("Font"), 31);
                    if (auto container = fixed.dynamicCast<ContainerObject>())
                        container->add(label);
                }
            }
        }
        link->save();
    }

    if (auto link = make(QStringLiteral("AppScreen.page"), QStringLiteral("_WidgetDocument"))) {
        if (auto page = link->getObject().dynamicCast<WidgetDocument>()) {
            page->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
            if (framework) {
                QSharedPointer<BaseObject> switcher
                    = widget(QStringLiteral("Vx_Kro_Layout_Switch"), QStringLiteral("Switch Page"));
                page->getWidgetContainer()->add(switcher);
                QSharedPointer<BaseObject> first = widget(QStringLiteral("FirstPage"), QStringLiteral("Main Page"));
                first->setX(300);
                if (auto container = switcher.dynamicCast<ContainerObject>())
                    container->add(first);
            }
        }
        link->save();
    }

    if (widgets) {
        if (auto link = make(QStringLiteral("DefaultTheme.theme"), QStringLiteral("_ThemeDocument")))
            link->save();
    }

    if (auto link = make(QStringLiteral("App.main"), QStringLiteral("_ApplicationDocument"))) {
        if (auto app = link->getObject().dynamicCast<ApplicationDocument>()) {
            if (!containerOf(app, QStringLiteral("_PageContainer")))
                app->validate();
            QSharedPointer<ContainerObject> nodes = app->getNodeContainer();
            QHash<QString, QSharedPointer<BaseObject>> slotNodes;
            const std::pair<const char*, int> slotPlaces[]
                = {{"Start", -1}, {"Update", 50}, {"Render", 100}, {"Idle", 150}, {"End", 200}};
            for (const auto& place : slotPlaces) {
                QSharedPointer<BaseObject> slot = m_Library->createObject(QStringLiteral("_LogicBlockSlot"));
                if (!slot)
                    continue;
                slot->setName(QLatin1String(place.first));
                if (place.second >= 0)
                    slot->setY(place.second);
                nodes->add(slot);
                slotNodes.insert(QLatin1String(place.first), slot);
            }
            QSharedPointer<BaseObject> setTheme
                = m_Library->createObjectEx(QStringLiteral("Vx_Kro_Theme_SetCurrent"), QString());
            setTheme->setName(QStringLiteral("Set Default Theme"));
            setTheme->setX(300);
            setTheme->setY(100);
            setTheme->setProperty(QStringLiteral("theme"), QStringLiteral("DefaultTheme"));
            nodes->add(setTheme);

            QSharedPointer<BaseObject> screen = widget(QStringLiteral("AppScreen"), QStringLiteral("App Screen"));
            screen->setX(300);
            if (QSharedPointer<ContainerObject> pages = containerOf(app, QStringLiteral("_PageContainer")))
                pages->add(screen);

            QSharedPointer<ContainerObject> connections = app->getConnectionContainer();
            for (const char* source : {"Render", "Start"}) {
                auto connection = m_Library->createObject(QStringLiteral("_Connection")).dynamicCast<Connection>();
                QSharedPointer<BaseObject> slot = slotNodes.value(QLatin1String(source));
                if (!connection || !slot)
                    continue;
                connection->setName(QLatin1String(source) + QStringLiteral(" Set Default Theme"));
                // The generator calls a slot only along a signal-to-slot wire.
                connection->setConnectionType(Connection::SignalSlot);
                connection->setSourceObject(slot->getUuid());
                connection->setSourceConnector(QStringLiteral("signal"));
                connection->setTargetObject(setTheme->getUuid());
                connection->setTargetConnector(QStringLiteral("_call"));
                connections->add(connection);
            }
            screen->setProperty(QStringLiteral("_allocation"), QStringLiteral("Static"));
        }
        link->save();
    }
}
