/*
 * Loads stored documents of several format versions through a catalogue, checks what the load made
 * of them, then saves and reads them back to see whether text and tree hold still. A document
 * passes from a fixture file into memory, from there into a temporary folder, and in most tests
 * back through the same catalogue. Upgrading belongs to the load, so the checks on properties and
 * wires run straight after it. The tests on newer documents cover the other direction: saving is
 * refused until the caller allows it, and the version changes only once a write has succeeded.
 */
#include "FlowcoreTestSupport.h"

#include <UuidLookup.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char* file;
    const char* type;
    bool upgrade;
};

// The expected flag flips between 30101 and 30106, going by the numbers in the file names. Two
// rows are thus older than 40001 and still load without the upgrade flag, so the flag must not be
// read as "older than current".
const VersionCase kCases[] = {
    {"logic-0.xml", "_LogicDocument", true},
    {"actor-30101.xml", "_ActorDocument", true},
    {"logic-30106.xml", "_LogicDocument", false},
    {"logic-30108.xml", "_LogicDocument", false},
    {"actor-40001.xml", "_ActorDocument", false},
};

// The tail has to be twelve hex digits, because it completes the last group of the uuid:
// "000000000102" becomes {00000000-0000-4000-8000-000000000102}. With another length QUuid does
// not parse the text and yields a null uuid.
QSharedPointer<BaseObject> object(const QSharedPointer<LogicDocument>& document, const char* uuidTail)
{
    return document->getUuidLookup()->get(QUuid(QString("{00000000-0000-4000-8000-%1}").arg(uuidTail)));
}

QStringList childNames(const QSharedPointer<ContainerObject>& container)
{
    QStringList names;
    for (const auto& child : container->getChildren())
        names.append(child->getName());
    // Sorting makes the comparisons independent of the order in which the container keeps its
    // children.
    names.sort();
    return names;
}

class DocumentVersion : public ::testing::Test
{
protected:
    QString save(const QSharedPointer<LogicDocument>& document, const QString& name)
    {
        const QString path = dir.filePath(name);
        // A function that returns a value cannot use ASSERT_TRUE, so a failed write is recorded
        // here and the path is still returned.
        EXPECT_TRUE(document->externaliseFile(path));
        return path;
    }

    // Outlives the documents of a test, which are locals of the test body and were built with a
    // raw pointer to this library.
    FlowcoreCatalogue catalogue;
    // Created anew for each test and deleted with its contents afterwards, so fixed file names
    // cannot collide between tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(DocumentVersion, EveryOlderVersionIsUpgradedAndSavedAsAFixedPoint)
{
    for (const VersionCase& c : kCases) {
        SCOPED_TRACE(c.file);
        auto document = catalogue.load(fixturePath(c.file));
        ASSERT_TRUE(document);
        EXPECT_EQ(document->getTypeName(), c.type);
        EXPECT_EQ(document->getProperty("_upgrade").toBool(), c.upgrade);
        EXPECT_FALSE(document->isNewerVersion());
        // The property already holds 40001 right after loading, before anything is saved, for the
        // rows without the upgrade flag as well.
        EXPECT_EQ(document->getProperty("_version"), QVariant(40001));
        EXPECT_TRUE(document->findChildByType("_ConnectionContainer"));

        // The prefixes keep both generations of a fixture apart in the folder; with one name the
        // second save would overwrite the first.
        const QString first = save(document, QString("first-") + c.file);
        const QString firstText = readFile(first);
        EXPECT_TRUE(firstText.contains("_version=\"40001\""));
        // The flag is true in memory for the upgraded rows but must stay out of the file, or the
        // reload below would see it again.
        EXPECT_FALSE(firstText.contains("_upgrade"));

        auto reloaded = catalogue.load(first);
        ASSERT_TRUE(reloaded);
        EXPECT_FALSE(reloaded->getProperty("_upgrade").toBool());
        EXPECT_TRUE(reloaded->equalsRecurse(document, true));
        // Comparing text on top of the tree also catches differences in order or formatting that
        // equalsRecurse might accept.
        EXPECT_EQ(readFile(save(reloaded, QString("second-") + c.file)), firstText);
    }
}

TEST_F(DocumentVersion, BitmapCellTypeLosesItsStarBelow30108Only)
{
    auto v0 = catalogue.load(fixturePath("logic-0.xml"));
    ASSERT_TRUE(v0);
    EXPECT_EQ(object(v0, "000000000102")->getProperty("_type"), QVariant("Vx_Kro_BitmapCell"));
    // Only the exact text, and only in the property that holds the type.
    EXPECT_EQ(object(v0, "000000000103")->getProperty("_type"), QVariant("Vx_Kro_BitmapCell*"));
    EXPECT_EQ(object(v0, "000000000104")->getProperty("_displayName"), QVariant("Vx_Kro_BitmapCell *"));
    EXPECT_EQ(v0->getProperty("displayName"), QVariant("Cell Picker"));

    auto v30106 = catalogue.load(fixturePath("logic-30106.xml"));
    // The star goes at 30106 although kCases expects no upgrade flag for that file, so this
    // conversion does not depend on the flag.
    EXPECT_EQ(object(v30106, "000000000302")->getProperty("_type"), QVariant("Vx_Kro_BitmapCell"));
    auto v30108 = catalogue.load(fixturePath("logic-30108.xml"));
    EXPECT_EQ(object(v30108, "000000000402")->getProperty("_type"), QVariant("Vx_Kro_BitmapCell *"));
}

TEST_F(DocumentVersion, OldActorDocumentsLoseTheirStartAndEndWires)
{
    // The cast gives null both for a failed load and for a document of another class, so one
    // assertion covers the two.
    auto document = catalogue.load(fixturePath("actor-30101.xml")).dynamicCast<ActorDocument>();
    ASSERT_TRUE(document);
    auto actors = document->findChildByType("_ActorContainer").dynamicCast<ContainerObject>();
    EXPECT_EQ(childNames(actors), QStringList({"blink", "pulse", "tick"}));
    EXPECT_EQ(object(document, "000000000203")->getProperty("_active"), QVariant(false));
    EXPECT_EQ(childNames(document->getNodeContainer()), QStringList({"begin", "steps"}));
    // Wires into other connectors of actors, into "Start" of plain nodes and
    // into ends that no longer exist stay.
    EXPECT_EQ(
        childNames(document->getConnectionContainer()), QStringList({"reset pulse", "start nothing", "start steps"}));
}

TEST_F(DocumentVersion, CurrentDocumentsLoadAsWritten)
{
    auto document = catalogue.load(fixturePath("actor-40001.xml"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getProperty("_revision").toInt(), 12);
    EXPECT_EQ(document->getProperty("defaultSignal"), QVariant("changed"));
    auto speed = object(document, "000000000502");
    EXPECT_EQ(speed->getProperty("value").toInt(), 3);
    // One property can hold a value per target: "Debug" reads 7 here while the plain value stays
    // 3.
    EXPECT_EQ(speed->getPropertyTarget("value", "Debug").toInt(), 7);
    // The entries are compared as strings, "1" and "2", not as numbers.
    EXPECT_EQ(object(document, "000000000503")->getProperty("cases"), QVariant(QVariantList{"1", "2"}));
    auto mystery = object(document, "000000000505");
    // A type the catalogue has not registered keeps its own type name when loaded instead of being
    // dropped.
    EXPECT_EQ(mystery->getTypeName(), "UnknownWidgetNode");
    EXPECT_EQ(childNames(document->getConnectionContainer()),
        QStringList({"go to choose", "speed to choose", "start pulse"}));

    QStringList visited;
    document->iterateNodes([&](QSharedPointer<BaseObject> node) { visited.append(node->getName()); });
    // The order matters here, unlike in childNames: the visit runs through the node container
    // first and ends with the actor.
    EXPECT_EQ(visited, QStringList({"go", "choose", "speed", "mystery", "pulse"}));
}

TEST_F(DocumentVersion, NewerDocumentsKeepTheirVersionAndAreNotOverwrittenUnasked)
{
    const QString path = dir.filePath("newer.xml");
    // The test overwrites its input further down, so it works on a copy and leaves the fixture
    // untouched.
    ASSERT_TRUE(QFile::copy(fixturePath("logic-40002.xml"), path));
    const QString original = readFile(path);

    auto document = catalogue.load(path);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isNewerVersion());
    EXPECT_TRUE(document->getProperty("_future").toBool());
    EXPECT_FALSE(document->getProperty("_upgrade").toBool());
    EXPECT_EQ(document->getProperty("_version").toInt(), 40002);

    QStringList errors;
    QObject::connect(document->getSignals(), &BaseObjectSignals::log,
        [&](QWeakPointer<BaseObject>, ErrorType type, const QString& message) {
            // Messages of other severities are let through uncounted, so the size check below
            // speaks of errors alone.
            if (type == ErrorTypeError)
                errors.append(message);
        });
    // The refused save must leave three things as they were: the bytes on disk, the version in
    // memory and the newer state. It reports exactly one error, which names the version.
    EXPECT_FALSE(document->externaliseFile(path));
    EXPECT_EQ(readFile(path), original);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("40002"));
    EXPECT_TRUE(document->isNewerVersion());

    // Only when the caller says so is the newer file replaced, and then in
    // this designer's format.
    document->setOverwriteNewerVersion(true);
    EXPECT_TRUE(document->externaliseFile(path));
    EXPECT_FALSE(document->isNewerVersion());
    const QString written = readFile(path);
    EXPECT_TRUE(written.contains("_version=\"40001\""));
    // What this format does not know is lost in the overwrite, which is why the caller has to ask
    // for it.
    EXPECT_FALSE(written.contains("newerSetting"));

    auto reloaded = catalogue.load(path);
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(reloaded->isNewerVersion());
    EXPECT_EQ(reloaded->getNodeContainer()->getChildren().size(), 1);
}

TEST_F(DocumentVersion, AFailedOverwriteKeepsTheNewerVersion)
{
    auto document = catalogue.load(fixturePath("logic-40002.xml"));
    ASSERT_TRUE(document);
    document->setOverwriteNewerVersion(true);
    // The parent folder does not exist, so the file cannot be opened for writing. If the version
    // were lowered before the write, this failure would leave a document that claims 40001 and
    // loses its protection on the next save.
    EXPECT_FALSE(document->externaliseFile(dir.filePath("missing-folder/newer.xml")));
    EXPECT_TRUE(document->isNewerVersion());
    EXPECT_EQ(document->getProperty("_version").toInt(), 40002);
}
