/*
 * Checks how widget documents order, hold and register their parts. The tests build objects by
 * hand through the fixture's `m_Library`, or write a small XML file and load it, and then read
 * back names, parents and types. Depth order is tested in a container alone and again through
 * repeated saves, because equal depths need a tie-break that gives the same result each time. The
 * registration test also fills a second library, where the order of the register calls matters.
 */
#include "StagecoreFixture.h"

#include "MetaRenderFunction.h"
#include "MetaWidgetObject.h"
#include "WidgetDocument.h"
#include "WidgetObject.h"
#include "ZSortedContainerObject.h"

#include "ActorDocument.h"
#include "LogicDocument.h"
#include "MetaObject.h"

#include <cmath>

namespace {

using WidgetDocuments = StagecoreFixture;

TEST_F(WidgetDocuments, DepthOrder)
{
    QSharedPointer<ZSortedContainerObject> container
        = m_Library->createObject("_WidgetContainer").dynamicCast<ZSortedContainerObject>();
    ASSERT_TRUE(container);
    // An invalid QVariant leaves `_z` unset, which is how "plain" differs from a widget given a
    // depth of 0. The small number becomes a fixed uuid, so ties in depth have a known outcome.
    auto widget = [&](const QString& name, const QVariant& z, int uuid) {
        QSharedPointer<BaseObject> w = m_Library->createObject("Vx_Kro_Button");
        w->setName(name);
        w->setUuid(QUuid(fixtureUuid(uuid)));
        if (z.isValid())
            w->setProperty("_z", z);
        container->add(w);
        return w;
    };
    // Added out of depth order on purpose, and "one-b" (uuid 5) goes in before "one-a" (uuid 4). A
    // container that kept insertion order would fail the check below.
    widget("low", -1, 1);
    widget("plain", QVariant(), 2);
    widget("top", 2.5, 3);
    widget("one-b", 1, 5);
    widget("one-a", 1, 4);
    // NaN compares false with every number, so a plain less-than on depths would not be a valid
    // sort order once this child is present.
    widget("nan", std::nan(""), 6);
    QSharedPointer<BaseObject> text = m_Library->createObjectEx("Unknown", "");
    text->setName("text");
    // The depth is a string here, as it would be in a file, and must still sort by its number. The
    // object's type is unknown to the library, so sorting can't depend on the child being a
    // widget.
    text->setProperty("_z", "0.5");
    container->add(text);

    QStringList order;
    for (const QSharedPointer<BaseObject>& child : container->recursive(true, false))
        order << child->getName();
    // Higher depths come first: 2.5, then the two at 1 with uuid 4 before uuid 5, then the text
    // "0.5". The unset depth and NaN both sit between 0.5 and -1, where a depth of 0 belongs, and
    // -1 is last.
    EXPECT_EQ(order, QStringList({"top", "one-a", "one-b", "text", "plain", "nan", "low"}));
}

// Widgets at one depth that only their place tells apart (a uuid that does
// not read, or one uuid for all) keep the document's order through saves.
TEST_F(WidgetDocuments, WidgetsAlikeInDepthAndUuidSaveInTheSameOrderEveryTime)
{
    for (const char* uuid : {"{bad}", "{00000000-0000-4000-8000-000000000999}"}) {
        QByteArray text = "<_WidgetDocument _uuid=\"{00000000-0000-4000-8000-000000000100}\" _version=\"30100\">"
                          "<_WidgetContainer _uuid=\"{00000000-0000-4000-8000-000000000104}\" _name=\"Widgets\">";
        // Six widgets share name, depth and uuid, so `X`, running from 0 to 5, is the one
        // attribute that shows whether two of them changed places.
        for (int i = 0; i < 6; ++i)
            text += QByteArray("<Vx_Kro_Button _uuid=\"") + uuid + "\" _name=\"OK\" X=\"" + QByteArray::number(i)
                + "\" _z=\"1\"/>";
        text += "</_WidgetContainer></_WidgetDocument>";
        const QString file = path(QStringLiteral("alike.xml"));
        writeFile(file, text);
        QSharedPointer<BaseObject> document = load(file);
        ASSERT_TRUE(document) << uuid;
        // Each round loads what the previous one wrote, so an order that flips on every save is
        // caught as well as one that changes once.
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(isFixedPoint(document)) << uuid << ", round " << round;
            ASSERT_TRUE(document->externaliseFile(file));
            document = load(file);
            ASSERT_TRUE(document) << uuid;
        }
    }
}

TEST_F(WidgetDocuments, ContainersAndVisits)
{
    QSharedPointer<WidgetDocument> document = m_Library->createObject("_WidgetDocument").dynamicCast<WidgetDocument>();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getProperty("_version").toInt(), 40001);
    QSharedPointer<ContainerObject> widgets = document->getWidgetContainer();
    ASSERT_TRUE(widgets);
    // A second call must hand back the same container. A new one per call would lose the widgets
    // added through the first.
    EXPECT_EQ(document->getWidgetContainer(), widgets);
    EXPECT_EQ(widgets->getProperty("width").toInt(), 400);
    EXPECT_EQ(widgets->getProperty("height").toInt(), 300);
    EXPECT_TRUE(container(document, "_ActorContainer"));

    // A bare document gets its widget container on demand.
    WidgetDocument* bare = new WidgetDocument(m_Library.get(), "_WidgetDocument", QString());
    // The shared pointer is taken before anything else so that the object made with `new` has an
    // owner for the rest of the test, and so that the parent can be compared below.
    QSharedPointer<BaseObject> bareOwner = bare->getSharedPointer();
    // Asked through the general lookup, because `getWidgetContainer()` would create the container
    // and hide that it was absent.
    EXPECT_FALSE(bare->findChildByType("_WidgetContainer"));
    QSharedPointer<ContainerObject> created = bare->getWidgetContainer();
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->getChildren().isEmpty());
    EXPECT_EQ(created->getParent(), bareOwner);

    QSharedPointer<BaseObject> node = m_Library->createObject("_LogicBlockInput");
    node->setName("node");
    document->getNodeContainer()->add(node);
    QSharedPointer<BaseObject> actor = m_Library->createObject("Vx_Kro_Render_Line");
    actor->setName("actor");
    container(document, "_ActorContainer")->add(actor);
    QSharedPointer<BaseObject> layout = m_Library->createObject("Vx_Kro_Layout_Fixed");
    layout->setName("layout");
    widgets->add(layout);
    QSharedPointer<BaseObject> nested = m_Library->createObject("Vx_Kro_Button");
    nested->setName("nested");
    // The layout is itself a container, so "nested" lies one level deeper and shows that the visit
    // below goes down into children.
    layout.staticCast<ContainerObject>()->add(nested);

    QStringList visited;
    document->iterateNodes([&](QSharedPointer<BaseObject> object) { visited << object->getName(); });
    // Nodes come first, then actors, then widgets with a parent before its children. The
    // containers themselves are not reported.
    EXPECT_EQ(visited, QStringList({"node", "actor", "layout", "nested"}));
}

TEST_F(WidgetDocuments, Registration)
{
    // Both names lead to one shared meta object, yet an object created as `_PageDocument` keeps
    // that type name. Code that tells pages from widgets can therefore rely on the name, not on
    // the meta object.
    EXPECT_EQ(m_Library->get("_PageDocument"), m_Library->get("_WidgetDocument"));
    QSharedPointer<BaseObject> page = m_Library->createObject("_PageDocument");
    EXPECT_TRUE(page.dynamicCast<WidgetDocument>());
    EXPECT_EQ(page->getTypeName(), "_PageDocument");

    QSharedPointer<const MetaObject> widget = m_Library->get("_Widget");
    ASSERT_TRUE(widget.dynamicCast<const MetaWidgetObject>());
    EXPECT_TRUE(widget->superTypeName.isEmpty());
    EXPECT_EQ(MetaWidgetObject().superTypeName, "_Widget");
    EXPECT_TRUE(m_Library->createObject("Vx_Kro_Button").dynamicCast<WidgetObject>());

    // The same property is hidden for render functions and shown for widgets, so the widget meta
    // object has to override what it shares with them.
    EXPECT_TRUE(MetaRenderFunction().properties.value("_z").hidden);
    EXPECT_FALSE(MetaWidgetObject().properties.value("_z").hidden);
    EXPECT_TRUE(MetaWidgetObject().properties.value("_active").internal);
    EXPECT_EQ(m_Library->getEnum("_WidgetAllocation"), QStringList({"Static", "Lazy", "Lazy Persistent"}));
    EXPECT_EQ(m_Library->getEnum("_WidgetPurpose"), QStringList({"Widget", "Layout", "Page"}));
    EXPECT_EQ(m_Library->get("_WidgetDocument")->properties.value("purpose").defaultValue.toString(), "Widget");

    // With `_WidgetDocument` already registered, `_PageDocument` is not added.
    MetaLibrary other;
    // The logic and actor types go in first because the next step clones `_ActorDocument`, which
    // has to be in the library by then.
    LogicDocument::registerMetaObjects(&other);
    ActorDocument::registerMetaObjects(&other);
    other.add("_WidgetDocument", "_WidgetDocument", other.clone("_ActorDocument"));
    WidgetDocument::registerMetaObjects(&other);
    EXPECT_FALSE(other.get("_PageDocument"));
    // The early exit covers the document types alone: `_WidgetInterface` is still registered.
    EXPECT_TRUE(other.get("_WidgetInterface"));
}

} // namespace
