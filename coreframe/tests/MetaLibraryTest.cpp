/*
 * Exercises MetaLibrary, a catalogue in which sources register MetaObjects under names and the
 * newest registration answers get. The tests register through add, set or setInOrder, take back
 * through remove, and compare the lookups with the signals that LibraryEvents records: changed
 * objects, duplicate reports and cleared logs. A parameterised suite runs the same replacement
 * scenarios through both ways of replacing a source's group. The remaining tests cover creating
 * objects with a super type to fall back on, class ids, name lists, enum values, clones and icons.
 */
#include "TestCatalogue.h"

#include "MetaEnum.h"
#include "MetaType.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

namespace {

// Records what a catalogue announces.
struct LibraryEvents
{
    // Recording starts at construction, so a test that creates this after its setup sees later
    // events alone.
    explicit LibraryEvents(MetaLibrary* library)
    {
        QObject::connect(library, &MetaLibrary::metaObjectChanged, &context,
            [this](QString const& name, QSharedPointer<MetaObject const> current) {
                changed.append({name, current});
            });
        QObject::connect(library, &MetaLibrary::log, &context,
            [this](QString const& source, ErrorType type, QString const& message) {
                logs.append({source, message});
                // Duplicates are reported as errors; a log of another type fails the running test
                // from inside the handler.
                EXPECT_EQ(type, ErrorTypeError);
            });
        QObject::connect(
            library, &MetaLibrary::clearLog, &context, [this](QString const& source) { cleared.append(source); });
    }
    // Receiver of all three connections: Qt drops them when it is destroyed, so the library may
    // outlive the recorder.
    QObject context;
    // A null object beside a name means that nothing is registered under that name any more.
    QList<QPair<QString, QSharedPointer<MetaObject const>>> changed;
    QList<QPair<QString, QString>> logs;
    QStringList cleared;
};

// Makes a MetaObject that is not registered yet; the display name tells it apart from others under
// the same name.
QSharedPointer<MetaObject> meta(QString const& displayName)
{
    auto object = QSharedPointer<MetaObject>::create();
    object->displayName = displayName;
    return object;
}

TEST(MetaLibraryTest, NewestRegistrationWinsAndDuplicatesAreReported)
{
    MetaLibrary library;
    LibraryEvents events(&library);
    auto s1 = meta("S1");
    auto s2 = meta("S2");
    library.add("S1", "A", s1);
    library.add("S2", "A", s2);
    // s2 came last and answers, while s1 stays registered beneath it and returns when S2 is
    // removed.
    EXPECT_EQ(library.get("A"), s2);
    ASSERT_EQ(events.logs.size(), 1);
    EXPECT_EQ(events.logs.at(0).first, "MetaObject::A");
    EXPECT_EQ(events.logs.at(0).second, "Duplicate meta object 'A' (defined 2 times)");

    // The logs are deliberately left alone: their size is still 1 at the end, which shows that the
    // removal reported no duplicate.
    events.changed.clear();
    events.cleared.clear();
    library.remove("S2");
    EXPECT_EQ(library.get("A"), s1);
    EXPECT_TRUE(events.cleared.contains("MetaObject::A"));
    // The removal announces the name once, with the object that now answers, and not first as gone
    // and then as back.
    ASSERT_EQ(events.changed.size(), 1);
    EXPECT_EQ(events.changed.at(0).second, s1);
    EXPECT_EQ(events.logs.size(), 1);
}

TEST(MetaLibraryTest, SameNameTwiceInOneSourceKeepsTheFirstAfterTheSourceGoes)
{
    MetaLibrary library;
    LibraryEvents events(&library);
    auto first = meta("first");
    auto second = meta("second");
    library.add("S", "A", first);
    library.add("S", "A", second);
    // Two registrations from one source count as duplicates just as those from two sources do.
    EXPECT_EQ(events.logs.size(), 1);
    EXPECT_EQ(library.list("S").value("A"), second);
    // One call withdraws only the newer of the two registrations: the older one still answers
    // although it came from S too.
    library.remove("S");
    EXPECT_EQ(library.get("A"), first);
}

// The two ways of replacing the group of a source: by a table of names, and
// by a list in the order the objects were made.
struct SetWay
{
    // Ends up in the names of the generated tests, where GoogleTest accepts only letters, digits
    // and underscores, and each name once.
    char const* name;
    // A plain function pointer, so the lambdas given for it must not capture anything.
    void (*set)(MetaLibrary& library, QString const& source, MetaLibrary::ObjectList const& objects);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetWay. Without it, a failure would show the parameter as raw bytes.
void PrintTo(SetWay const& way, std::ostream* out)
{
    *out << way.name;
}

// Each TEST_P below runs once for each SetWay. The tests call set without knowing which way is in
// use, so they may check only what holds for both.
class MetaLibrarySetTest : public ::testing::TestWithParam<SetWay>
{
protected:
    void set(MetaLibrary& library, QString const& source, MetaLibrary::ObjectList const& objects)
    {
        GetParam().set(library, source, objects);
    }
};

TEST_P(MetaLibrarySetTest, AnnouncesVanishedNamesBeforeNewOnes)
{
    MetaLibrary library;
    set(library, "S", {{"B", meta("B")}, {"C", meta("C")}});
    // Created after the first group, so it records the replacement alone: C goes, A is new and B
    // gets another object.
    LibraryEvents events(&library);
    auto a = meta("A2");
    auto b = meta("B2");
    set(library, "S", {{"A", a}, {"B", b}});

    ASSERT_EQ(events.changed.size(), 3);
    EXPECT_EQ(events.changed.at(0).first, "C");
    EXPECT_FALSE(events.changed.at(0).second);
    // A table has no fixed order, so the two remaining names are sorted before the comparison;
    // only C coming first is guaranteed.
    QStringList later{events.changed.at(1).first, events.changed.at(2).first};
    later.sort();
    EXPECT_EQ(later, (QStringList{"A", "B"}));
    // The log of the source itself is cleared before that of any name.
    EXPECT_EQ(events.cleared.first(), "S");
    EXPECT_EQ(library.get("B"), b);
    EXPECT_FALSE(library.get("C"));
    QStringList names = library.list("S").keys();
    names.sort();
    EXPECT_EQ(names, (QStringList{"A", "B"}));
}

TEST_P(MetaLibrarySetTest, AgainReplacesItsOwnRegistrationsWhereverOthersStand)
{
    MetaLibrary library;
    auto oldest = meta("oldest");
    library.add("S1", "A", oldest);
    set(library, "S2", {{"A", meta("A1")}, {"B", meta("B1")}});
    LibraryEvents events(&library);

    // S2's registration of A is the newest: the new one takes its place.
    auto a2 = meta("A2");
    auto b2 = meta("B2");
    set(library, "S2", {{"A", a2}, {"B", b2}});
    EXPECT_EQ(library.get("A"), a2);
    EXPECT_EQ(library.get("B"), b2);
    ASSERT_EQ(events.changed.size(), 2);
    // The replaced object no longer counts: S1 and S2 hold one registration of A each, which makes
    // two and not three.
    ASSERT_EQ(events.logs.size(), 1);
    EXPECT_EQ(events.logs.at(0).second, "Duplicate meta object 'A' (defined 2 times)");
    EXPECT_TRUE(events.cleared.contains("MetaObject::B"));

    // A newer source stands before S2's registration: the new one still
    // goes in front, and the others keep their order.
    auto newer = meta("newer");
    library.add("S3", "A", newer);
    events.logs.clear();
    auto a3 = meta("A3");
    set(library, "S2", {{"A", a3}, {"B", b2}});
    EXPECT_EQ(library.get("A"), a3);
    // One registration each from S1, S2 and S3 makes three, reported once.
    ASSERT_EQ(events.logs.size(), 1);
    EXPECT_EQ(events.logs.at(0).second, "Duplicate meta object 'A' (defined 3 times)");

    // A name set to nothing drops S2's registration.
    events.changed.clear();
    set(library, "S2", {{"A", QSharedPointer<MetaObject>()}, {"B", b2}});
    // With S2's registration dropped, the next newest answers, which is S3's.
    EXPECT_EQ(library.get("A"), newer);
    EXPECT_EQ(events.changed.size(), 2);
    library.remove("S3");
    // The registration of S1 has kept its place beneath the others through all replacements and
    // shows again once they are gone.
    EXPECT_EQ(library.get("A"), oldest);
    set(library, "S2", {{"A", a2}});
    // The last set listed only A, so B had already left the group before S2 is removed.
    library.remove("S2");
    EXPECT_EQ(library.get("A"), oldest);
    EXPECT_FALSE(library.get("B"));
}

TEST_P(MetaLibrarySetTest, DuplicatesMadeByAListenerMeanwhileStayReported)
{
    MetaLibrary library;
    set(library, "S", {{"B", meta("B")}, {"C", meta("C")}});
    // Hearing that C is gone, a listener registers A elsewhere, while A is
    // arriving with the new group.
    QObject context;
    // Limits the listener to one registration, even if C should be announced again.
    bool added = false;
    QObject::connect(&library, &MetaLibrary::metaObjectChanged, &context,
        [&library, &added](QString const& name, QSharedPointer<MetaObject const>) {
            if (name == QLatin1String("C") && !added) {
                added = true;
                // This runs nested inside the library's own set call. The registration from S9
                // ends up as the newest, so the rest of that call must neither override it nor
                // wipe its duplicate report.
                library.add("S9", "A", meta("elsewhere"));
            }
        });
    // The last word on each name's duplicates.
    QMap<QString, QString> lastSaid;
    // Clearing and reporting write to the same map, so their order shows: a clearLog for A that
    // arrived after the report would leave an empty text here and fail the test.
    QObject::connect(&library, &MetaLibrary::clearLog, &context,
        [&lastSaid](QString const& source) { lastSaid[source] = QString(); });
    QObject::connect(&library, &MetaLibrary::log, &context,
        [&lastSaid](QString const& source, ErrorType, QString const& message) { lastSaid[source] = message; });

    set(library, "S", {{"A", meta("A")}, {"B", meta("B2")}});
    EXPECT_EQ(lastSaid.value("MetaObject::A"), "Duplicate meta object 'A' (defined 2 times)");
    EXPECT_EQ(library.get("A")->displayName, "elsewhere");
}

INSTANTIATE_TEST_SUITE_P(Ways, MetaLibrarySetTest,
    ::testing::Values(SetWay{"ByTable",
                          [](MetaLibrary& library, QString const& source, MetaLibrary::ObjectList const& objects) {
                              // A QHash keeps no order and one object per name, so what the list
                              // says about order is lost on this way.
                              QHash<QString, QSharedPointer<MetaObject>> table;
                              for (auto const& entry : objects)
                                  table.insert(entry.first, entry.second);
                              library.set(source, table);
                          }},
        SetWay{"InOrder",
            [](MetaLibrary& library, QString const& source, MetaLibrary::ObjectList const& objects) {
                library.setInOrder(source, objects);
            }}),
    [](::testing::TestParamInfo<SetWay> const& info) { return std::string(info.param.name); });

TEST(MetaLibraryTest, SetInOrderRegistersTheLastObjectListedUnderAName)
{
    MetaLibrary library;
    LibraryEvents events(&library);
    auto first = meta("first");
    auto last = meta("last");
    last->properties[QStringLiteral("w")].role = MetaProperty::RoleWidth;
    // A stands twice in one group, with another name between, so the last object has to win
    // without the two being neighbours.
    library.setInOrder("S", {{"A", first}, {"B", meta("B")}, {"A", last}});

    EXPECT_EQ(library.get("A"), last);
    EXPECT_EQ(library.list("S").size(), 2);
    EXPECT_EQ(library.list("S").value("A"), last);
    // Unlike two calls of add, a name repeated within one list is no duplicate. The earlier object
    // is never registered, which is why A is empty once S is removed.
    EXPECT_TRUE(events.logs.isEmpty());
    EXPECT_EQ(events.changed.size(), 2);
    ASSERT_TRUE(last->findEditRole(MetaProperty::RoleWidth));
    EXPECT_EQ(*last->findEditRole(MetaProperty::RoleWidth), QStringLiteral("w"));
    // findEditRole can answer without a cache too, so only this direct look shows that registering
    // the object filled it.
    EXPECT_EQ(last->editRoleCache.value(MetaProperty::RoleUuid), QStringLiteral("_uuid"));
    library.remove("S");
    EXPECT_FALSE(library.get("A"));
}

TEST(MetaLibraryTest, RemoveOneRegistrationRevealsTheOlderOne)
{
    MetaLibrary library;
    auto older = meta("older");
    library.add("S1", "A", older);
    library.add("S2", "A", meta("newer"));
    LibraryEvents events(&library);
    // Withdraws a single name of the source. A is announced once, with the older object, just as
    // when the whole source goes.
    library.remove("S2", "A");
    EXPECT_EQ(library.get("A"), older);
    ASSERT_EQ(events.changed.size(), 1);
    EXPECT_EQ(events.changed.at(0).second, older);
}

TEST(MetaLibraryTest, CreateObjectFallsBackThroughTheSuperType)
{
    TestCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    EXPECT_FALSE(library->createObject("Unknown"));

    // The class comes from _Container, but the object keeps the requested type name, so an object
    // of an unknown type does not lose its identity.
    auto viaSuper = library->createObjectEx("Unknown", "_Container");
    EXPECT_TRUE(viaSuper.dynamicCast<ContainerObject>());
    EXPECT_EQ(viaSuper->getTypeName(), "Unknown");
    EXPECT_EQ(viaSuper->getSuperTypeName(), "_Container");

    // With neither name registered, a plain object is still made and carries both names, whereas
    // createObject gave null above.
    auto plain = library->createObjectEx("Unknown", "Missing");
    EXPECT_FALSE(plain.dynamicCast<ContainerObject>());
    EXPECT_EQ(plain->getTypeName(), "Unknown");
    EXPECT_EQ(plain->getSuperTypeName(), "Missing");
}

TEST(MetaLibraryTest, ObjectsFromTheCatalogueRunTheirOwnInternalConnections)
{
    TestCatalogue catalogue;
    // A container made by the catalogue spreads locks (its own connection).
    auto container = catalogue.container();
    auto child = catalogue.node();
    container->add(child);
    container->setLocked(true);
    EXPECT_TRUE(child->isLocked());
}

TEST(MetaLibraryTest, ClassIdsAreTheStableStringHash)
{
    EXPECT_EQ(MetaLibrary::makeClassId(""), 0u);
    EXPECT_EQ(MetaLibrary::makeClassId("a"), 97u);
    // Each character multiplies the hash so far by 31 and adds its code: 97 * 31 + 98 = 3105.
    EXPECT_EQ(MetaLibrary::makeClassId("ab"), 3105u);
    // The explicit seed of 0 keeps the expected value free of the per-process seed that Qt's hash
    // containers use.
    EXPECT_EQ(MetaLibrary::makeClassId("_LogicDocument"), qHash(QStringLiteral("_LogicDocument"), 0));
}

TEST(MetaLibraryTest, ListEntersUnknownSourcesEmpty)
{
    MetaLibrary library;
    EXPECT_TRUE(library.list("nothing").isEmpty());
    QStringList names;
    // Having asked for an unknown source must not make any name appear in the listing.
    library.listNames(names, {});
    EXPECT_TRUE(names.isEmpty());
}

TEST(MetaLibraryTest, ListNamesOffersANameOncePerSourceAndEmptyFilterAcceptsAll)
{
    MetaLibrary library;
    library.add("S1", "A", meta("A"));
    library.add("S2", "A", meta("A"));
    library.add("S2", "B", meta("B"));
    QStringList all;
    library.listNames(all, {});
    all.sort();
    // A is listed twice, once for S1 and once for S2; a caller that wants distinct names has to
    // remove the repeats.
    EXPECT_EQ(all, (QStringList{"A", "A", "B"}));
    QStringList onlyB;
    library.listNames(onlyB, [](QString const& name, QSharedPointer<MetaObject const>) { return name == "B"; });
    EXPECT_EQ(onlyB, QStringList{"B"});
}

TEST(MetaLibraryTest, EnumValuesAndClones)
{
    TestCatalogue catalogue;
    MetaLibrary* library = catalogue.library();
    EXPECT_EQ(library->getEnum("Alignment"), (QStringList{"AlignLeft", "AlignRight"}));
    EXPECT_TRUE(library->getEnum("int").isEmpty());
    EXPECT_TRUE(library->getEnum("Missing").isEmpty());

    auto clone = library->clone("Alignment");
    // The clone is a plain MetaObject even when the source is an enum; what remains are the four
    // built-in properties.
    EXPECT_FALSE(clone.dynamicCast<MetaEnum>());
    EXPECT_EQ(clone->properties.size(), 4);
    auto nodeClone = library->clone("_Node");
    // The clone can be edited without the registered object changing, but it still has the
    // source's own properties, such as count.
    nodeClone->displayName = "Changed";
    EXPECT_EQ(library->get("_Node")->displayName, "Node");
    EXPECT_TRUE(nodeClone->properties.contains("count"));
}

TEST(MetaLibraryTest, RegistrationGivesTheDisabledIconItsLockedLook)
{
    QPixmap plain(16, 16);
    plain.fill(Qt::blue);
    auto object = meta("icon");
    object->icon = QIcon(plain);
    MetaLibrary library;
    library.add("S", "A", object);
    EXPECT_FALSE(library.get("A")->icon.pixmap(16, 16, QIcon::Disabled).isNull());

    // An object without an icon can be registered as well, and its icon must stay null instead of
    // becoming one with nothing to draw.
    auto empty = meta("empty");
    library.add("S", "B", empty);
    EXPECT_TRUE(library.get("B")->icon.isNull());
}

} // namespace
