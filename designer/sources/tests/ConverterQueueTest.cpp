// The converter queue of the source manager, with converter programs that
// are small shell scripts in a temporary program folder, run as real
// processes on a temporary project.
#include "SourceManagerFixture.h"

#include <ContainerObject.h>
#include <ConverterEntry.h>
#include <ConverterQueue.h>
#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>
#include <MetaType.h>
#include <ProjectFileLink.h>
#include <ProjectFileResource.h>
#include <ProjectFolder.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <functional>

namespace {

// Writes a header and a data file, lists them, and notes its name and
// working folder in the run log.
const char* const kGoodConverter = R"sh(#!/bin/sh
while [ $# -gt 1 ]; do
  case "$1" in
    --generatedDir) gen="$2" ;;
    --dataDir) data="$2" ;;
    --cacheDir) cache="$2" ;;
    --name) name="$2" ;;
  esac
  shift 2
done
echo "$name $(pwd)" >> "@LOG@"
printf '/* %s */\n' "$name" > "$gen$name.h"
printf 'data' > "$data$name.bin"
printf '<Files>\n  <SourceFile>%s</SourceFile>\n  <DataFile>%s</DataFile>\n</Files>\n' \
  "$gen$name.h" "$data$name.bin" > "$cache$name.files"
)sh";

// Registers one converter type and backs it with a shell script, so a test starts real processes
// by adding pictures and calling setProject. Tests then observe three places: the run log for how
// often a converter ran, sink.updates for what was handed over, and the problem entries for
// failures.
class ConverterQueueTest : public SourceManagerFixture
{
protected:
    ConverterQueueTest()
    {
        // The log path has to be set before writeProgram, which puts it into the script in place
        // of @LOG@.
        log = tools.filePath(QStringLiteral("runs.log"));
        writeProgram(QStringLiteral("FakeConverter"), QString::fromLatin1(kGoodConverter));

        ConverterEntry entry;
        entry.Name = QStringLiteral("Picture");
        entry.Tool = QStringLiteral("FakeConverter");
        entry.MetaType = QStringLiteral("Test_Picture");
        QDomDocument properties;
        // The schema gives Format a default and CellNames none, so a picture that sets nothing
        // still has ARGB4 to convert with.
        properties.setContent(QStringLiteral("<Properties><Format Type=\"char *\" Default=\"ARGB4\"/>"
                                             "<CellNames Type=\"char *\" Array=\"true\"/></Properties>"));
        converters.registerConverterType(library.get(), properties.documentElement(), entry);
        // The failure test swaps the Tool of this first list entry to run other programs for the
        // same type.
        converters.converters.append(entry);
        manager->converterQueue()->setProgramFolder(tools.path());
    }

    void writeProgram(const QString& name, QString text)
    {
        QString const file = tools.filePath(name);
        writeText(file, text.replace(QStringLiteral("@LOG@"), log));
        // The queue starts the script as a process of its own, which needs the owner's execute
        // bit; a freshly written file does not have it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Creates the file on disk first, then opens the resource, gives it its object and adds it to
    // the root last. A manager already watching the project therefore meets a resource that has
    // its file and its properties.
    QSharedPointer<ProjectFileResource> addPicture(
        const QSharedPointer<ProjectFileLink>& project, const QString& fileName)
    {
        writeText(path(fileName), QStringLiteral("picture"));
        auto resource
            = library->createObject(QStringLiteral("_ProjectFileResource")).dynamicCast<ProjectFileResource>();
        resource->setFileName(rootOf(project), path(fileName));
        resource->open();
        resource->setObject(library->createObject(QStringLiteral("Test_Picture")));
        rootOf(project)->add(resource);
        return resource;
    }

    // Names of the converter runs so far, in order.
    QStringList runs() const
    {
        QFile file(log);
        // Before the first conversion there is no log file, which counts as no runs.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        // A log line is the name, a space and the working folder, so the text before the first
        // space is the name. Resource names in these tests must therefore hold no spaces.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names.append(line.section(QLatin1Char(' '), 0, 0));
        return names;
    }

    // Runs the event loop until the condition holds (generously bounded).
    static bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        // Process results and the manager's zero-delay timers arrive through this thread's event
        // loop, so the loop has to process events between checks; sleeping alone would never let
        // the condition become true. After 60 seconds it gives up and returns false, which callers
        // turn into a failed assertion.
        while (!condition()) {
            if (clock.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        settle();
        return true;
    }

    // The count is the total since the fixture was built, not the number of new hand-overs, so a
    // test that has already seen two waits for 3 or more next.
    bool waitForHandOvers(int count)
    {
        return waitFor([this, count]() { return sink.updates.size() >= count; });
    }

    // The owner is the name given to newProject and forms the last folder, so Logo.h of the usual
    // project is Generated/Default/Demo/Logo.h. An empty name gives the folder itself with a
    // trailing slash.
    QString generated(const QString& name, const QString& owner = QStringLiteral("Demo")) const
    {
        return path(QStringLiteral("Generated/Default/") + owner + QLatin1Char('/') + name);
    }
    QString cached(const QString& name, const QString& owner = QStringLiteral("Demo")) const
    {
        return path(QStringLiteral("Cache/Default/") + owner + QLatin1Char('/') + name);
    }

    // Holds the converter programs and the run log; the folder is deleted together with the
    // fixture.
    QTemporaryDir tools;
    QString log;
};

using Report = QPair<QString, int>;

TEST_F(ConverterQueueTest, OneConverterAtATimeInOrderAndNothingHandedOverMeanwhile)
{
    // A document using the first resource's type waits for its conversion.
    library->add("Alpha", "Alpha", QSharedPointer<MetaObject>(new MetaObject()));
    auto project = newProject();
    QStringList const names{"Alpha", "Beta", "Gamma", "Delta"};
    for (const QString& name : names)
        addPicture(project, name + ".png");
    // Splash uses the type named Alpha, the base name of Alpha.png, which ties the document to
    // that picture's conversion.
    addDocument(project, "Splash.logic", {"Alpha"});

    QList<Report> reports;
    int handedOverEarly = 0;
    QObject::connect(manager.get(), &SourceManager::convertingResources, [&](const QString& file, int remaining) {
        reports.append({file, remaining});
        // Adds the number of hand-overs seen at the time of each report, so a hand-over before the
        // last report would make the sum greater than zero.
        handedOverEarly += sink.updates.size();
    });
    manager->setProject(project);
    ASSERT_TRUE(waitForHandOvers(1));

    QStringList const order = runs();
    ASSERT_EQ(order.size(), 4);
    // Compared as sets because the test does not fix which picture is converted first; the order
    // read from the log is what the expected reports are built from.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()), QSet<QString>(names.begin(), names.end()));
    // The first conversion starts when it is the only one known, hence 1 and not 4. After it ends
    // three remain, giving an empty name with 3, then the second file with 3, and so on down to an
    // empty name with 0.
    QList<Report> expected{{path(order[0] + ".png"), 1}};
    for (int i = 1; i < 4; ++i) {
        expected.append({QString(), 4 - i});
        expected.append({path(order[i] + ".png"), 4 - i});
    }
    expected.append({QString(), 0});
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(handedOverEarly, 0);

    ASSERT_EQ(sink.updates.size(), 1);
    for (const QString& name : names)
        EXPECT_TRUE(sink.updates[0].added.contains(generated(name + ".h"))) << name.toStdString();
    // The waiting document is generated after its resource is converted, yet still lands in the
    // same single batch.
    EXPECT_TRUE(sink.updates[0].added.contains(generated("Splash.h")));
    EXPECT_TRUE(entries("SOURCESWAITING").isEmpty());
    EXPECT_EQ(sink.dataPaths.last(), path("Build/Default/Data") + "/");

    // Converters run in the cache folder, not among the user's files.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).startsWith(order[0] + " " + cached("")));
}

TEST_F(ConverterQueueTest, PropertiesAreWrittenForTheConverterAndCompared)
{
    auto project = newProject();
    auto picture = addPicture(project, "Logo.png");
    // Set before the project is opened, so the first conversion already writes these values. The
    // second one holds markup characters to exercise the escaping.
    picture->getHiddenObject()->setProperty("CellNames", QVariantList{"On", "Off <&>"});
    manager->setProject(project);
    ASSERT_TRUE(waitForHandOvers(1));

    QFile file(cached("Logo.properties"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString const text = QString::fromUtf8(file.readAll());
    // The whole text is compared, so element order and indentation count too. Format appears with
    // its default although nothing set it, a list becomes one li element per value, and of the
    // markup characters only the less-than sign and the ampersand are escaped.
    EXPECT_EQ(text,
        "<!DOCTYPE Properties>\n<Properties>\n"
        "  <ResourceFile>"
            + path("Logo.png")
            + "</ResourceFile>\n"
              "  <_name>Picture</_name>\n"
              "  <Format>ARGB4</Format>\n"
              "  <CellNames>\n    <li>On</li>\n    <li>Off &lt;&amp;></li>\n  </CellNames>\n"
              "</Properties>\n");

    // Unwatched, so that the edits below convert nothing.
    manager->setProject(QSharedPointer<BaseObject>());
    auto object = picture->getHiddenObject();
    // The file still describes the object as it was last converted, so the two are equal until a
    // property is edited.
    EXPECT_TRUE(ConverterQueue::compareProperties(object, cached("Logo.properties")));
    object->setProperty("CellNames", QVariantList{"On"});
    EXPECT_FALSE(ConverterQueue::compareProperties(object, cached("Logo.properties")));
    // An empty list is written as an empty element and compares equal to it.
    object->setProperty("CellNames", QVariantList{});
    // Written to a file of its own, so the comparison covers the empty list alone and
    // Logo.properties keeps the two names.
    ASSERT_TRUE(ConverterQueue::writeResourceProperties(object, cached("Empty.properties"), path("Logo.png")));
    EXPECT_TRUE(ConverterQueue::compareProperties(object, cached("Empty.properties")));
    // The parent folder does not exist and is not created by the call, so writing reports failure
    // through its result.
    EXPECT_FALSE(ConverterQueue::writeResourceProperties(object, path("no/such/folder/x.properties"), QString()));
}

TEST_F(ConverterQueueTest, ReconvertsOnAPropertyChangeOrANewerProgramButNotOnATouchedFile)
{
    auto project = newProject();
    auto picture = addPicture(project, "Logo.png");
    manager->setProject(project);
    ASSERT_TRUE(waitForHandOvers(1));
    ASSERT_EQ(runs().size(), 1);

    // A property edited in the browser, without saving.
    picture->getHiddenObject()->setProperty("Format", "RGB565");
    // The second hand-over comes from the property edit alone, as the project was neither saved
    // nor reopened.
    ASSERT_TRUE(waitForHandOvers(2));
    ASSERT_EQ(runs().size(), 2);
    EXPECT_TRUE(sink.updates[1].added.contains(generated("Logo.h")));

    // The resource file alone touched: its outputs are taken over as they are.
    setTime(path("Logo.png"), QDateTime::currentDateTime().addSecs(5));
    manager->setProject(QSharedPointer<BaseObject>());
    manager->setProject(project);
    // Closing and reopening are counted as two hand-overs, which takes the total from 2 to 4 here
    // and from 4 to 6 below.
    ASSERT_TRUE(waitForHandOvers(4));
    EXPECT_EQ(runs().size(), 2);
    EXPECT_TRUE(sink.updates.last().added.contains(generated("Logo.h")));

    // A newer converter program than the last conversion.
    QDateTime const past = QDateTime::currentDateTime().addSecs(-3600);
    // All outputs of the conversion are aged to one hour together, so none of them looks newer
    // than the program.
    for (const QString& name :
        {cached("Logo.properties"), cached("Logo.files"), generated("Logo.h"), path("Build/Default/Data/Logo.bin")})
        setTime(name, past);
    // The program becomes 59 minutes old, one minute newer than the outputs. The previous step
    // showed that the picture's own time starts no run, so the third run is due to the program.
    setTime(tools.filePath("FakeConverter"), past.addSecs(60));
    manager->setProject(QSharedPointer<BaseObject>());
    manager->setProject(project);
    ASSERT_TRUE(waitForHandOvers(6));
    EXPECT_EQ(runs().size(), 3);
    EXPECT_TRUE(entries("CONVERTER::" + path("Logo.png")).isEmpty());
}

// Each round opens a project with two pictures that share one broken program. The first must be
// reported with its own reason, and the report for the second proves that the queue moved on.
TEST_F(ConverterQueueTest, FailedConversionsAreReportedAndTheQueueGoesOn)
{
    // Dropping the line that writes the data file leaves a converter that still lists it, so the
    // list is readable but one of its outputs is absent.
    writeProgram(
        "MissingOutput", QString::fromLatin1(kGoodConverter).replace("printf 'data' > \"$data$name.bin\"", ""));
    writeProgram("Noisy", "#!/bin/sh\necho '<b>bold</b> & more'\necho '<i>oops</i>' >&2\nexit 1\n");
    writeProgram("NotExecutable", "#!/bin/sh\nexit 0\n");
    // Without the execute bit the program exists but cannot be started, which is a different
    // failure from a program that is not there.
    QFile::setPermissions(tools.filePath("NotExecutable"), QFile::ReadOwner | QFile::WriteOwner);
    // With exec the sleep takes over the shell's process, so stopping the converter ends the sleep
    // itself instead of leaving it behind as a child.
    writeProgram("Slow", "#!/bin/sh\nexec sleep 30\n");
    struct Case
    {
        const char* tool;
        const char* reason;
        const char* also;
    };
    QString const folder = tools.path();
    // The @ in a reason stands for the temporary program folder, which is known only at run time
    // and is filled in when the report is compared.
    const Case cases[] = {
        {"MissingOutput", "Output files missing or outdated", ""},
        {"Noisy", "Cache invalid",
            "<pre>&lt;b&gt;bold&lt;/b&gt; &amp; more\n</pre><br><pre>&lt;i&gt;oops&lt;/i&gt;\n</pre>"},
        {"NoSuchProgram", "The converter program '@/NoSuchProgram' does not exist", ""},
        {"NotExecutable", "Unable to start the converter program '@/NotExecutable'", ""},
        {"../FakeConverter", "The converter program name '../FakeConverter' is not a file name", ""},
        {"Slow", "The converter was stopped after 2 seconds", ""},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        converters.converters[0].Tool = c.tool;
        // Only the program that never ends is given a short time.
        bool const slow = QString(c.tool) == "Slow";
        manager->converterQueue()->setTimeout(slow ? 2000 : ConverterQueue::DefaultTimeoutMs);
        // A new owner per round (Case1, Case2 and so on) gives new file names and folders, so
        // reports and outputs of earlier rounds cannot satisfy the checks of this one.
        QString const owner = QStringLiteral("Case%1").arg(++round);
        auto project = newProject(owner);
        addPicture(project, owner + ".png");
        addPicture(project, owner + "Next.png");
        int const before = sink.updates.size();
        manager->setProject(project);
        // Both conditions are needed: the queue may be idle before the second picture is reported,
        // and that report may come while the other picture is still converting.
        ASSERT_TRUE(waitFor([&]() {
            return manager->converterQueue()->isIdle() && !entries("CONVERTER::" + path(owner + "Next.png")).isEmpty();
        }));

        QStringList const reports = entries("CONVERTER::" + path(owner + ".png"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith("Resource converter 'Picture' for '" + path(owner + ".png")
            + "' failed<br><b>Reason</b>: " + QString(c.reason).replace("@", folder)))
            << reports[0].toStdString();
        // Cases without extra output have an empty text here, which every string contains. For
        // Noisy it checks that both output streams are shown with their markup escaped.
        EXPECT_TRUE(reports[0].contains(c.also)) << reports[0].toStdString();
        // The second resource was still converted (and failed in its turn).
        EXPECT_EQ(entries("CONVERTER::" + path(owner + "Next.png")).size(), 1);
        // MissingOutput is left out because it does write its list; the other programs end without
        // writing one.
        if (c.tool != QString("MissingOutput")) {
            EXPECT_FALSE(QFileInfo::exists(cached(owner + ".files", owner)));
        }
        // Looks only at the hand-overs of this round. MissingOutput does write its header, so this
        // also checks that the finished part of a failed conversion is not passed on.
        for (const auto& update : sink.updates.mid(before))
            EXPECT_FALSE(update.added.contains(generated(owner + ".h", owner)));
        manager->setProject(QSharedPointer<BaseObject>());
    }
}

TEST_F(ConverterQueueTest, AResourceRemovedWhileWaitingIsDroppedAndItsNameCanComeBack)
{
    auto project = newProject();
    auto first = addPicture(project, "First.png");
    auto second = addPicture(project, "Second.png");
    manager->setProject(project);
    // The first conversion has started; the second waits for it.
    rootOf(project)->remove(second);
    ASSERT_TRUE(waitForHandOvers(1));
    QStringList const once = runs();
    ASSERT_EQ(once.size(), 1);
    EXPECT_TRUE(sink.updates[0].added.contains(generated(once[0] + ".h")));

    // Removed and added again while another one runs: the new proxy of the
    // same name is the one converted.
    manager->setProject(QSharedPointer<BaseObject>());
    QFile::remove(log);
    // Without the cache, First has to be converted again; otherwise its earlier outputs would be
    // taken over and no conversion would be running for Third to meet. The log is removed as well,
    // so the runs below count from zero.
    QDir(path("Cache")).removeRecursively();
    auto third = addPicture(project, "Third.png");
    manager->setProject(project);
    rootOf(project)->remove(third);
    auto again = addPicture(project, "Third.png");
    int const before = sink.updates.size();
    ASSERT_TRUE(waitFor([&]() { return sink.updates.size() > before; }));
    QStringList const twice = runs();
    // One run for First and one for Third: the removed proxy adds no run of its own, and the new
    // proxy is not lost with it.
    EXPECT_EQ(twice.size(), 2);
    EXPECT_TRUE(twice.contains("Third"));
    EXPECT_TRUE(sink.updates.last().added.contains(generated("Third.h")));
    EXPECT_TRUE(manager->converterQueue()->isIdle());
}

} // namespace

namespace {

// The designer's own bitmap converter behind the queue: a good image is
// converted and handed over, an empty one fails with the converter's message.
TEST_F(ConverterQueueTest, TheBitmapConverterRunsBehindTheQueue)
{
    ConverterEntry entry;
    entry.Name = QStringLiteral("Bitmap");
    entry.Tool = QStringLiteral("BitmapConverter");
    entry.MetaType = QStringLiteral("Test_Bitmap");
    QDomDocument properties;
    properties.setContent(QStringLiteral(
        "<Properties><Format Type=\"char *\" Default=\"RGB565\"/><Compressed Type=\"bool\" Default=\"true\"/>"
        "<CellHeight Type=\"uint32_t\" Default=\"0\"/><CellNames Type=\"char *\" Array=\"true\"/>"
        "<Persistent Type=\"bool\" Default=\"false\"/><Category Type=\"char *\" Default=\"_GroupUserResources\"/>"
        "</Properties>"));
    converters.registerConverterType(library.get(), properties.documentElement(), entry);
    // Replaces the scripted Picture converter in the list, leaving the bitmap converter as the
    // only entry.
    converters.converters = {entry};
    manager->converterQueue()->setProgramFolder(QStringLiteral(LOOMWRIGHT_CONVERTER_DIR));

    auto project = newProject();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(path("Logo.png")));
    // A file of zero bytes exists, so the converter is started and has to reject the contents
    // itself.
    writeText(path("Empty.png"), QString());
    // Repeats the steps of addPicture, which cannot be used here because it would overwrite the
    // images with plain text.
    for (const QString& name : {QStringLiteral("Logo.png"), QStringLiteral("Empty.png")}) {
        auto resource = library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
        resource->setFileName(rootOf(project), path(name));
        resource->open();
        resource->setObject(library->createObject("Test_Bitmap"));
        rootOf(project)->add(resource);
    }
    manager->setProject(project);
    // A single hand-over is enough, because nothing is handed over until both the good and the
    // failing conversion have ended.
    ASSERT_TRUE(waitForHandOvers(1));

    EXPECT_TRUE(entries("CONVERTER::" + path("Logo.png")).isEmpty());
    EXPECT_TRUE(sink.updates[0].added.contains(generated("Logo.h")));
    EXPECT_TRUE(sink.updates[0].added.contains(generated("Logo.c")));
    EXPECT_TRUE(QFileInfo(path("Build/Default/Data/Logo.bin")).size() > 0);
    QStringList const failed = entries("CONVERTER::" + path("Empty.png"));
    ASSERT_EQ(failed.size(), 1);
    // The report carries the queue's reason and, checked next, the text the converter itself
    // printed.
    EXPECT_TRUE(failed[0].contains("Reason</b>: Cache invalid")) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains("is empty")) << failed[0].toStdString();
    for (const QString& path : sink.updates[0].added)
        EXPECT_FALSE(path.contains("Empty")) << path.toStdString();
}

// The data folder's converter settings: every property type resolves
// against the framework's headers or is a choice the file declares, and
// every format the bitmap converter's choice offers converts a picture.
TEST_F(ConverterQueueTest, TheShippedConverterSettingsResolveAndEveryOfferedFormatConverts)
{
    const QByteArray settings = qgetenv("KRO30_SETTINGS");
    // The variable names the shipped settings only while load runs and is set back before the
    // first assertion, since a failing assertion leaves the test at once.
    qputenv("KRO30_SETTINGS", LOOMWRIGHT_SHIPPED_SETTINGS);
    converters.load(library.get());
    qputenv("KRO30_SETTINGS", settings);
    ASSERT_TRUE(converters.convertersByMetaType.contains("_BitmapResource"));
    for (const ConverterEntry& entry : qAsConst(converters.converters)) {
        auto type = library->get(entry.MetaType);
        ASSERT_TRUE(type) << entry.MetaType.toStdString();
        for (auto it = type->properties.cbegin(); it != type->properties.cend(); ++it) {
            if (it.key().startsWith(QLatin1Char('_')))
                continue;
            // An unresolved type gives a null pointer, and casting that gives null again, so it
            // fails the check with the property's name in the message.
            auto meta = library->get(it.value().type);
            EXPECT_TRUE(meta.dynamicCast<const MetaType>() || meta.dynamicCast<const MetaEnum>())
                << entry.Name.toStdString() << " " << it.key().toStdString() << ": " << it.value().type.toStdString();
        }
    }
    const QString formatType = library->get("_BitmapResource")->properties.value("Format").type;
    const QStringList formats = library->getEnum(formatType);
    // An empty list would let the loops below pass without converting anything.
    ASSERT_FALSE(formats.isEmpty());

    converters.converters = {converters.convertersByMetaType.value("_BitmapResource")};
    manager->converterQueue()->setProgramFolder(QStringLiteral(LOOMWRIGHT_CONVERTER_DIR));
    auto project = newProject();
    QImage image(20, 12, QImage::Format_ARGB32);
    image.fill(qRgba(40, 120, 200, 160));
    for (const QString& format : formats) {
        // Each format gets a picture named after it, so the generated files do not collide and a
        // failure names its format.
        ASSERT_TRUE(image.save(path(format + ".png")));
        auto resource = library->createObject("_ProjectFileResource").dynamicCast<ProjectFileResource>();
        resource->setFileName(rootOf(project), path(format + ".png"));
        resource->open();
        resource->setObject(library->createObject("_BitmapResource"));
        resource->getObject()->setProperty("Format", format);
        rootOf(project)->add(resource);
    }
    manager->setProject(project);
    // All formats are converted within this one wait, since the batch comes only after the last of
    // them.
    ASSERT_TRUE(waitForHandOvers(1));
    for (const QString& format : formats) {
        EXPECT_TRUE(entries("CONVERTER::" + path(format + ".png")).isEmpty()) << format.toStdString();
        EXPECT_TRUE(sink.updates[0].added.contains(generated(format + ".c"))) << format.toStdString();
    }
}

} // namespace
