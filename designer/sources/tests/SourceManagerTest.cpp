// The source manager on real project folders, with the real models, parser
// and generator and a host that records what it is handed.
#include "SourceManagerFixture.h"

#include <ConverterEntry.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFileSignals.h>
#include <ProjectFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class SourceManagerTest : public SourceManagerFixture
{
protected:
    // Fits a project named Demo that lies directly in the temporary folder: Counter.h for VX111 is
    // Generated/VX111/Demo/Counter.h.
    QString generated(const QString& name, const QString& target = QStringLiteral("Default")) const
    {
        return path(QStringLiteral("Generated/") + target + QStringLiteral("/Demo/") + name);
    }
};

TEST_F(SourceManagerTest, OpeningHandsOverEveryDocumentAndOutputsNewerThanTheDocumentAreNotWritten)
{
    auto project = newProject();
    auto link = addDocument(project, "Counter.logic");
    manager->setProject(project);
    settle();

    QString const source = generated("Counter__Generated.c");
    QString const header = generated("Counter.h");
    ASSERT_EQ(sink.updates.size(), 1);
    // The header comes first here, while getGeneratedSources() below gives the source first; both
    // orders are part of the comparison.
    EXPECT_EQ(sink.updates[0].added, QStringList({header, source}));
    EXPECT_TRUE(sink.updates[0].removed.isEmpty());
    EXPECT_EQ(sink.dataPaths, QStringList({path("Build/Default/Data") + "/"}));
    EXPECT_EQ(manager->getGeneratedSources(), QStringList({source, header}));
    EXPECT_TRUE(manager->hasGeneratedSources(link));

    // Outputs newer than their document are left alone, yet handed over.
    QDateTime const later = QDateTime::currentDateTime().addSecs(3600);
    // An hour ahead of the clock, the outputs are newer than the document beyond doubt. Writing
    // them again would reset their times, which the checks below would notice.
    setTime(source, later);
    setTime(header, later);
    emit link->getSignals()->fileChanged();
    settle();
    ASSERT_EQ(sink.updates.size(), 2);
    EXPECT_EQ(sink.updates[1].added, QStringList({header, source}));
    EXPECT_EQ(timeOf(source), later);
    EXPECT_EQ(timeOf(header), later);

    // A document saved after its outputs is generated again.
    writeText(source, "stale");
    // Set after the text, since writing the file renews its time. The age makes the source
    // outdated and the text shows whether it was replaced. The header stays an hour ahead, so one
    // outdated output is enough.
    setTime(source, QDateTime::currentDateTime().addSecs(-3600));
    emit link->getSignals()->fileChanged();
    settle();
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), QByteArray("stale"));
}

TEST_F(SourceManagerTest, ABurstOfTriggersGivesOneHandOver)
{
    auto project = newProject();
    auto link = addDocument(project, "Counter.logic");
    manager->setProject(project);
    settle();
    sink.updates.clear();

    // No events run between the signals. A settle() inside the loop would let each one be handled
    // by itself and the test would prove nothing about bursts.
    for (int i = 0; i < 5; ++i)
        emit link->getSignals()->fileChanged();
    settle();
    ASSERT_EQ(sink.updates.size(), 1);
    EXPECT_EQ(sink.updates[0].added.size(), 2);
}

TEST_F(SourceManagerTest, BuildTargetNamesTheFoldersAndSwitchingRewatchesEveryProxy)
{
    auto project = newProject();
    addDocument(project, "Counter.logic");
    manager->setProject(project);
    settle();
    EXPECT_EQ(manager->currentTarget(), "Default");
    EXPECT_TRUE(QFileInfo::exists(generated("Counter.h")));

    // The same name does nothing.
    sink.updates.clear();
    project->setProperty("_target", "Default");
    settle();
    EXPECT_TRUE(sink.updates.isEmpty());

    // One update carries both halves of the switch: the two files under VX111 as added and the two
    // under Default as removed.
    project->setProperty("_target", "VX111");
    settle();
    ASSERT_EQ(sink.updates.size(), 1);
    EXPECT_EQ(sink.updates[0].added,
        QStringList({generated("Counter.h", "VX111"), generated("Counter__Generated.c", "VX111")}));
    EXPECT_EQ(sink.updates[0].removed, QStringList({generated("Counter.h"), generated("Counter__Generated.c")}));

    // An empty target is the default one again.
    project->setProperty("_target", "");
    settle();
    EXPECT_EQ(manager->currentTarget(), "Default");
}

// A target whose name would lead out of the project (or break its folder)
// never names a folder: the sources stay in the default target's folders
// and the problem log says why.
TEST_F(SourceManagerTest, TargetNamesThatCannotNameAFolderOfTheProjectAreRefused)
{
    // The project two folders down, so that a name that climbs would land
    // in this test's own folder.
    ASSERT_TRUE(QDir().mkpath(path("up/up")));
    auto project = newProject("up/up/Demo");
    addDocument(project, "Counter.logic");
    QString const group = "LogicCodesmith::" + path("up/up/Demo.kro");
    // Set before the manager gets the project, so this name is checked on opening and the later
    // ones on a change. Starting from up/up/Generated, it would lead to up/escaped, which the
    // folder listing further down would show.
    project->setProperty("_target", "../../escaped");
    manager->setProject(project);
    settle();
    for (QString const& name : {QStringLiteral("../../escaped"), QStringLiteral(".."), QStringLiteral("a/../../b"),
             QStringLiteral("sub/folder"), QStringLiteral("line\nbreak"), QStringLiteral(" spaced ")}) {
        // The first name is already in place, and setting it again would be no change.
        if (project->getProperty("_target").toString() != name) {
            project->setProperty("_target", name);
            settle();
        }
        EXPECT_EQ(manager->currentTarget(), "Default") << name.toStdString();
        QStringList const reported = entries(group);
        // Still one entry after several refused names: a new report takes the place of the one
        // before.
        ASSERT_EQ(reported.size(), 1) << name.toStdString();
        EXPECT_TRUE(reported.first().contains("cannot be used")) << reported.first().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path("up/up/Generated/Default/Demo/Counter.h")));
    for (QString const& data : qAsConst(sink.dataPaths))
        EXPECT_EQ(data, path("up/up/Build/Default/Data") + "/");
    // Nothing was made outside the project's own folders.
    QStringList outside;
    for (QString const& entry : QDir(path("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        outside << entry;
    for (QString const& entry : QDir(path("up")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        outside << "up/" + entry;
    outside.sort();
    // Counter.logic appears at the top because addDocument() places files relative to the
    // temporary folder, not to the project two folders down.
    EXPECT_EQ(outside, QStringList({"Counter.logic", "up", "up/up"}));
    // The number of folders with these three names equals the number of all folders, so the
    // project folder holds no other one.
    EXPECT_EQ(QDir(path("up/up")).entryList({"Generated", "Cache", "Build"}, QDir::Dirs).size(),
        QDir(path("up/up")).entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot).size());

    // A usable name is taken, and the report goes.
    project->setProperty("_target", "Release");
    settle();
    EXPECT_EQ(manager->currentTarget(), "Release");
    EXPECT_TRUE(entries(group).isEmpty());
}

TEST_F(SourceManagerTest, UndeclaredTypesAreReportedUntilTheDocumentGoes)
{
    auto project = newProject();
    addDocument(project, "Counter.logic");
    // No header declares this node type, so Dial.logic has to wait while Counter.logic can be
    // generated.
    auto waiting = addDocument(project, "Dial.logic", {"Mystery_Widget"});
    manager->setProject(project);
    settle();

    QStringList reports = entries("SOURCESWAITING");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Unable to generate source files for '" + path("Dial.logic") + "'"));
    EXPECT_TRUE(reports[0].contains("<li>Mystery_Widget</li>\n"));
    // Everything else is still handed over.
    ASSERT_EQ(sink.updates.size(), 1);
    // The two files are those of Counter; Dial adds none.
    EXPECT_EQ(sink.updates[0].added.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(generated("Dial.h")));

    rootOf(project)->remove(waiting);
    settle();
    EXPECT_TRUE(entries("SOURCESWAITING").isEmpty());
}

TEST_F(SourceManagerTest, RemovedProxyHandsOverItsFilesAndRequeuesItsDependants)
{
    auto project = newProject();
    // The KRO_TYPE line declares Lamp, so Panel.logic can be generated as long as this header
    // belongs to the project.
    auto drivers = addSource(project, "Lamp.h",
        "#include \"Vx_Kro_Types.h\"\n"
        "KRO_TYPE(Lamp, Native = pointer, Edit = library)\n"
        "typedef const void *Lamp;\n");
    addDocument(project, "Panel.logic", {"Lamp"});
    manager->setProject(project);
    settle();
    EXPECT_TRUE(entries("SOURCESWAITING").isEmpty());
    EXPECT_TRUE(allAdded().contains(generated("Panel.h")));
    sink.updates.clear();

    // Takes away the header and with it the type. Panel.logic must be looked at again although its
    // own file has not changed.
    rootOf(project)->remove(drivers);
    settle();
    EXPECT_TRUE(allRemoved().contains(path("Lamp.h")));
    // The document using the type waits for it now.
    QStringList reports = entries("SOURCESWAITING");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("<li>Lamp</li>"));
}

TEST_F(SourceManagerTest, DocumentsWaitForARunningConversionAndNothingIsHandedOverMeanwhile)
{
    ConverterEntry entry;
    entry.Name = "Bitmap";
    entry.MetaType = "Test_Bitmap";
    // Entered directly, without a Converter.config. Its MetaType is what ties the resource created
    // below to this converter.
    converters.converters.append(entry);
    QSharedPointer<MetaObject> meta(new MetaObject());
    // Lets createObject("Test_Bitmap") below produce an object that carries the type name of the
    // converter entry.
    meta->factory = [](const MetaLibrary* lib, const QString& type, const QString& super) {
        return (new ContainerObject(lib, type, super))->getSharedPointer();
    };
    library->add("Test_Bitmap", "Test_Bitmap", meta);
    // The resource's type as its converted header would declare it.
    library->add("Logo", "Logo", QSharedPointer<MetaObject>(new MetaObject()));

    auto project = newProject();
    writeText(path("Logo.png"), "png");
    auto resource = library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
    resource->setFileName(rootOf(project), path("Logo.png"));
    resource->open();
    resource->setObject(library->createObject("Test_Bitmap"));
    rootOf(project)->add(resource);
    addDocument(project, "Splash.logic", {"Logo"});

    // With this flag the test manager calls beginConversion() and goes no further, so the
    // conversion stays open until the test ends it. It has to be set before setProject(), which
    // sets the work going.
    manager->holdConversions = true;
    manager->setProject(project);
    settle();
    // Waiting for a conversion differs from waiting for a type: nothing is handed over or
    // generated, but nothing is reported either.
    EXPECT_TRUE(sink.updates.isEmpty());
    EXPECT_TRUE(entries("SOURCESWAITING").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(generated("Splash.h")));

    // Plays the part of the converter: the output is on disk before endConversion() names it. The
    // single update that follows holds this file and those of the document that waited.
    writeText(generated("Logo.h"), "/* converted */\n");
    manager->endConversion(resource, {generated("Logo.h")});
    settle();
    EXPECT_TRUE(entries("SOURCESWAITING").isEmpty());
    ASSERT_EQ(sink.updates.size(), 1);
    EXPECT_TRUE(sink.updates[0].added.contains(generated("Logo.h")));
    EXPECT_TRUE(sink.updates[0].added.contains(generated("Splash.h")));
}

TEST_F(SourceManagerTest, ClosingTheProjectHandsEverythingOverAsRemovedAndStops)
{
    auto project = newProject();
    addDocument(project, "Counter.logic");
    manager->setProject(project);
    settle();
    sink.updates.clear();

    manager->setProject({});
    // There is no settle() before this check: closing must hand over the removed files within the
    // setProject() call itself, not in a queued step.
    ASSERT_EQ(sink.updates.size(), 1);
    EXPECT_EQ(sink.updates[0].removed.size(), 2);
    EXPECT_EQ(sink.stops, 1);
    EXPECT_TRUE(manager->getGeneratedSources().isEmpty());
}

TEST_F(SourceManagerTest, BuildFolderKeepsOnlyTargetsThatHoldFiles)
{
    auto project = newProject();
    // Old holds just an empty Data folder and Bare nothing at all, so both must go when the
    // project opens. Kept has one file further down, which is enough for the whole folder to stay.
    QDir().mkpath(path("Build/Old/Data"));
    QDir().mkpath(path("Build/Bare"));
    writeText(path("Build/Kept/Data/image.bin"), "x");
    manager->setProject(project);
    settle();

    // The trailing slash is part of the returned path.
    EXPECT_EQ(manager->getBuildDataDir(), path("Build/Default/Data") + "/");
    EXPECT_FALSE(QFileInfo::exists(path("Build/Old")));
    EXPECT_FALSE(QFileInfo::exists(path("Build/Bare")));
    EXPECT_TRUE(QFileInfo::exists(path("Build/Kept/Data/image.bin")));
    EXPECT_TRUE(QFileInfo(path("Build/Default/Data")).isDir());
}

TEST_F(SourceManagerTest, OutputsThatCannotBeWrittenAreReportedAndNotHandedOver)
{
    // A file where the generated folder belongs: the folder cannot be made.
    auto project = newProject();
    addDocument(project, "Counter.logic");
    writeText(path("Generated"), "in the way");
    manager->setProject(project);
    settle();
    QString const source = generated("Counter__Generated.c");
    // Neither of the two outputs can be written, yet there is one entry, filed under the path of
    // the source.
    EXPECT_EQ(entries("LogicCodesmith::" + source).size(), 1);
    EXPECT_TRUE(allAdded().isEmpty());
    // Closes the first project before the obstacle is changed and a project of the same name is
    // saved again.
    manager->setProject({});

    // A folder where the header belongs: that file cannot be written.
    QFile::remove(path("Generated"));
    // Makes a folder named Counter.h, so that path cannot be opened as a file, while the source
    // beside it can still be written.
    QDir().mkpath(generated("Counter.h"));
    auto again = newProject();
    addDocument(again, "Counter.logic");
    sink.updates.clear();
    manager->setProject(again);
    settle();
    QStringList const errors = entries("LogicCodesmith::" + source);
    // The entry is filed under the source's path again, though the file its text names is the
    // header.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(generated("Counter.h")));
    // One failed output does not hold back the other: the source is handed over alone.
    EXPECT_EQ(allAdded(), QStringList({source}));
}

} // namespace

namespace {

TEST_F(SourceManagerTest, EditingAnOpenDocumentHandsOverItsTwoFiles)
{
    auto project = newProject();
    auto link = addDocument(project, "Counter.logic");
    manager->setProject(project);
    settle();
    link->open();
    settle();
    // Cleared after opening has settled, so updates that opening may cause are not counted below.
    sink.updates.clear();

    // The document is not saved here: changing the property of the open object must be enough for
    // one update with header and source.
    link->getObject()->setProperty("_name", "Renamed");
    settle();
    ASSERT_EQ(sink.updates.size(), 1);
    EXPECT_EQ(sink.updates[0].added.size(), 2);
}

// A document's proxy can join the tree before its document is set and
// saved (as New does): the manager must not remember it as having none.
TEST_F(SourceManagerTest, AProxyAddedBeforeItsDocumentIsGeneratedOnceTheDocumentComes)
{
    auto project = newProject();
    // The manager takes over a project that is still empty, so the link below reaches it as a
    // change to the tree.
    manager->setProject(project);
    settle();
    sink.updates.clear();

    auto link = library->createObject("_ProjectFileLink").dynamicCast<ProjectFileLink>();
    link->setFileName(rootOf(project), path("Later.logic"));
    rootOf(project)->add(link);
    // This step makes the case: the manager meets a link that has neither a document nor a file
    // yet. Without it, link, document and file would be seen together and the later arrival would
    // go untested.
    settle();
    link->setObject(library->createObject("_LogicDocument"));
    ASSERT_TRUE(link->save());
    settle();

    EXPECT_TRUE(allAdded().contains(path("Generated/Default/Demo/Later__Generated.c")))
        << allAdded().join(" ").toStdString();
    EXPECT_TRUE(allAdded().contains(path("Generated/Default/Demo/Later.h"))) << allAdded().join(" ").toStdString();
}

} // namespace
