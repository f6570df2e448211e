/*
 * Checks what loading does to widget documents stored in older versions. Each test loads a fixture
 * file, at times with one piece of its text swapped to pose as another version or type, and then
 * looks up objects and connections by their fixture uuid. Since an upgrade may move, retype or
 * rewire an object, the uuid is the handle that holds from file to result. The same 30102 fixture
 * is also loaded as a current document, which shows the stored values that the upgrade tests
 * expect to see changed.
 */
#include "StagecoreFixture.h"

#include "WidgetDocument.h"

#include "Connection.h"
#include "ContainerObject.h"

namespace {

class WidgetUpgrades : public StagecoreFixture
{
protected:
    // `from` and `to` swap text in the fixture before it is loaded, so one file serves several
    // versions and types. The result is null when loading fails or yields another kind of
    // document, hence the ASSERT after each call.
    QSharedPointer<WidgetDocument> loadWidget(
        const QString& name, const QString& from = QString(), const QString& to = QString())
    {
        return loadFixture(name, from, to).dynamicCast<WidgetDocument>();
    }

    // Null when the uuid is missing or belongs to something other than a connection.
    static QSharedPointer<Connection> wire(const QSharedPointer<BaseObject>& document, int uuid)
    {
        return byUuid(document, fixtureUuid(uuid)).dynamicCast<Connection>();
    }

    static QSharedPointer<BaseObject> object(const QSharedPointer<BaseObject>& document, int uuid)
    {
        return byUuid(document, fixtureUuid(uuid));
    }
};

TEST_F(WidgetUpgrades, Before30101WrapsWidgetsAndReplacesGeometryInputs)
{
    QSharedPointer<WidgetDocument> document = loadWidget("widget-30100.xml");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getProperty("_version").toInt(), 40001);
    EXPECT_EQ(document->getProperty("purpose").toString(), "Widget");

    QSharedPointer<ContainerObject> widgets = document->getWidgetContainer();
    // One child is left at the top because the upgrade puts a new layout between the container and
    // its widgets. The size is checked first, as `begin()` on an empty list can't be dereferenced.
    ASSERT_EQ(widgets->getChildren().size(), 1);
    QSharedPointer<BaseObject> fixed = *widgets->getChildren().begin();
    EXPECT_EQ(fixed->getTypeName(), "Vx_Kro_Layout_Fixed");
    EXPECT_EQ(fixed->getName(), "Fixed Position");
    // Every widget, the one nested in a replaced widget included, now sits
    // directly in the layout with its geometry copied.
    EXPECT_EQ(childNames(fixed), QStringList({"Inner", "OK", "Panel"}));
    QSharedPointer<BaseObject> ok = object(document, 120);
    QSharedPointer<BaseObject> panel = object(document, 121);
    QSharedPointer<BaseObject> inner = object(document, 122);
    ASSERT_TRUE(ok && panel && inner);
    EXPECT_EQ(ok->getProperty("_widgetX").toInt(), 5);
    EXPECT_EQ(ok->getProperty("_widgetHeight").toInt(), 20);
    EXPECT_EQ(panel->getProperty("_widgetX").toInt(), 100);
    EXPECT_EQ(inner->getProperty("_widgetX").toInt(), 7);
    EXPECT_EQ(inner->getProperty("_widgetY").toInt(), 8);
    // The panel keeps its own type and can still hold children, although "Inner" has been moved
    // out of it and is now its sibling.
    EXPECT_TRUE(panel.dynamicCast<ContainerObject>());
    EXPECT_EQ(panel->getTypeName(), "Custom_Panel");
    // A widget document's depths are reversed once.
    EXPECT_EQ(ok->getProperty("_z").toDouble(), -1.0);
    // Reversing changes the sign: a stored -3 becomes 3, just as a stored 1 became -1 for "OK".
    // The page test below reads the stored values back.
    EXPECT_EQ(inner->getProperty("_z").toDouble(), 3.0);

    // The geometry inputs became one interface node; the input's default and
    // the variable's value set the design size.
    EXPECT_EQ(widgets->getProperty("x").toInt(), 10);
    EXPECT_EQ(widgets->getProperty("width").toInt(), 200);
    EXPECT_EQ(widgets->getProperty("height").toInt(), 300);
    // Nodes 110 and 111 are the inputs that were replaced, so their uuids must be gone. Node 112
    // is an ordinary node and has to survive with its connections.
    EXPECT_FALSE(object(document, 110));
    EXPECT_FALSE(object(document, 111));
    EXPECT_TRUE(object(document, 112));
    QSharedPointer<BaseObject> interface = document->getNodeContainer()->findChildByType("_WidgetInterface");
    ASSERT_TRUE(interface);
    EXPECT_EQ(interface->getX(), 40);
    EXPECT_EQ(interface->getY(), 20);

    // One row per connection. The target object is not compared, just the source, both connector
    // names and the type.
    struct Expected
    {
        int uuid;
        QUuid source;
        QString sourceConnector;
        QString targetConnector;
        Connection::ConnectionType type;
    };
    const QUuid label(fixtureUuid(112));
    // Wires 130 and 131 lost their source node and now start at the interface, with a connector
    // named after the value they carried. Wires 132 to 134 keep node 112 as source. Their types
    // differ by target: `_widgetX` is driven as a variable by an output, while `Text` stays an
    // output to an input.
    const Expected expected[] = {
        {130, interface->getUuid(), "_widgetGlobalX", "left", Connection::VariableInput},
        {131, interface->getUuid(), "_widgetGlobalWidth", "right", Connection::VariableInput},
        {132, label, "value", "_widgetX", Connection::OutputVariable},
        {133, label, "value", "_widgetActive", Connection::InputVariable},
        {134, label, "value", "Text", Connection::OutputInput},
    };
    for (const Expected& e : expected) {
        // Puts the wire's number into a failure message, since all rows share the same checks.
        SCOPED_TRACE(e.uuid);
        QSharedPointer<Connection> connection = wire(document, e.uuid);
        // ASSERT leaves the whole test, so a missing wire also ends the checks for the rows after
        // it.
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->getSourceObject(), e.source);
        EXPECT_EQ(connection->getSourceConnector(), e.sourceConnector);
        EXPECT_EQ(connection->getTargetConnector(), e.targetConnector);
        EXPECT_EQ(connection->getConnectionType(), e.type);
    }

    EXPECT_TRUE(isFixedPoint(document));
}

TEST_F(WidgetUpgrades, Before30101DepthOfPagesAndLayouts)
{
    // A page without layouts keeps its depths (reversed twice).
    QSharedPointer<WidgetDocument> page = loadWidget("widget-30100.xml", "_WidgetDocument", "_PageDocument");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getProperty("purpose").toString(), "Page");
    EXPECT_EQ(object(page, 120)->getProperty("_z").toDouble(), 1.0);
    EXPECT_EQ(object(page, 122)->getProperty("_z").toDouble(), -3.0);

    // A page that already has a layout is not wrapped: depths reverse once,
    // no geometry is copied, but the inputs still become the interface.
    QSharedPointer<WidgetDocument> layout = loadWidget("widget-30100.xml", "Custom_Panel", "Vx_Kro_Layout_Fixed");
    ASSERT_TRUE(layout);
    QSharedPointer<ContainerObject> widgets = layout->getWidgetContainer();
    EXPECT_EQ(childNames(widgets), QStringList({"OK", "Panel"}));
    EXPECT_EQ(object(layout, 120)->getProperty("_z").toDouble(), -1.0);
    // The default state is checked, not a number, because a copied position that happened to equal
    // the default would look the same by value.
    EXPECT_TRUE(object(layout, 120)->isPropertyDefault("_widgetX"));
    EXPECT_EQ(object(layout, 122)->getParent(), object(layout, 121));
    EXPECT_TRUE(layout->getNodeContainer()->findChildByType("_WidgetInterface"));
    // The connector is renamed even though no geometry was copied, so the two steps don't depend
    // on each other.
    EXPECT_EQ(wire(layout, 132)->getTargetConnector(), "_widgetX");
    EXPECT_TRUE(isFixedPoint(layout));
}

TEST_F(WidgetUpgrades, From30102)
{
    QSharedPointer<WidgetDocument> document = loadWidget("widget-30102.xml");
    ASSERT_TRUE(document);
    // The loaded-as-current test below reads "Widget" from the same file, so "Layout" is worked
    // out by the upgrade.
    EXPECT_EQ(document->getProperty("purpose").toString(), "Layout");
    EXPECT_FALSE(document->getNodeContainer()->findChildByType("_WidgetInterface"));

    // Slider range.
    QSharedPointer<BaseObject> slider = object(document, 220);
    EXPECT_EQ(slider->getProperty("Max").toInt(), 80);
    // Wire 230 is stored with the target `Range` and must follow the slider's value to `Max`. Wire
    // 231 still has to read `Range` afterwards, so the rename can't be applied to every connector
    // of that name.
    EXPECT_EQ(wire(document, 230)->getTargetConnector(), "Max");
    EXPECT_EQ(wire(document, 231)->getTargetConnector(), "Range");

    // The active bitmap widget became an image in its place.
    QSharedPointer<BaseObject> logo = object(document, 222);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->getTypeName(), "Vx_Kro_Image");
    EXPECT_EQ(logo->getName(), "Logo");
    EXPECT_EQ(logo->getParent(), document->getWidgetContainer());
    EXPECT_EQ(logo->getProperty("_widgetX").toInt(), 3);
    EXPECT_EQ(logo->getProperty("_widgetY").toInt(), 4);
    EXPECT_EQ(logo->getProperty("Color").toString(), "#ff0000");
    EXPECT_EQ(logo->getProperty("BitmapCell").toInt(), 2);
    // The wires into the replaced widget need both a new connector name and a fitting type:
    // position takes an output into a variable, `Color` an input into a variable, and `BitmapCell`
    // an output into an input.
    EXPECT_EQ(wire(document, 232)->getTargetConnector(), "_widgetX");
    EXPECT_EQ(wire(document, 232)->getConnectionType(), Connection::OutputVariable);
    EXPECT_EQ(wire(document, 233)->getTargetConnector(), "Color");
    EXPECT_EQ(wire(document, 233)->getConnectionType(), Connection::InputVariable);
    EXPECT_EQ(wire(document, 234)->getTargetConnector(), "BitmapCell");
    EXPECT_EQ(wire(document, 234)->getConnectionType(), Connection::OutputInput);
    // The one switched off stays.
    EXPECT_EQ(object(document, 223)->getTypeName(), "Vx_Kro_Render_Bitmap");
    // Its wire keeps the lower-case `bitmapCell`, because the connector name goes with the type of
    // the target and object 223 was not converted.
    EXPECT_EQ(wire(document, 235)->getTargetConnector(), "bitmapCell");

    // Switch cells.
    EXPECT_EQ(object(document, 211)->getProperty("BitmapInfo").toString(), "cells_0");
    EXPECT_EQ(object(document, 212)->getProperty("BitmapInfo").toString(), "");
    EXPECT_EQ(wire(document, 234)->getSourceConnector(), "_return");
    EXPECT_EQ(wire(document, 235)->getSourceConnector(), "_return");

    // Depths reversed; a zero depth stays unset rather than becoming -0.
    EXPECT_EQ(slider->getProperty("_z").toDouble(), -1.0);
    // Checked as unset because -0.0 equals 0.0 in a comparison, so reading the number could not
    // tell the two apart.
    EXPECT_TRUE(object(document, 224)->isPropertyDefault("_z"));

    // Everything in the container its kind belongs to.
    QSharedPointer<BaseObject> stray = object(document, 213);
    // Being moved and being active are checked separately: 213 and 240 end up inactive in their
    // new container, while 241 is moved and stays active.
    EXPECT_EQ(stray->getParent(), document->getWidgetContainer());
    EXPECT_FALSE(stray->getProperty("_active").toBool());
    QSharedPointer<BaseObject> underline = object(document, 240);
    EXPECT_EQ(underline->getParent(), document->getNodeContainer());
    EXPECT_FALSE(underline->getProperty("_active").toBool());
    QSharedPointer<BaseObject> frame = object(document, 241);
    EXPECT_EQ(frame->getParent(), document->getNodeContainer());
    EXPECT_TRUE(frame->getProperty("_active").toBool());

    EXPECT_TRUE(isFixedPoint(document));
}

TEST_F(WidgetUpgrades, BitmapStepAloneMarksTheUpgrade)
{
    // At 30106 the bitmap conversion is the one step left that changes this file, so `_upgrade`
    // must come from it.
    QSharedPointer<WidgetDocument> active = loadWidget("widget-30102.xml", "_version=\"30102\"", "_version=\"30106\"");
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->getProperty("_upgrade").toBool());

    // Bitmap widgets that were all switched off leave the document alone.
    QByteArray text = readFile(fixturePath("widget-30102.xml"));
    text.replace("_version=\"30102\"", "_version=\"30106\"");
    // The match depends on the attribute order in the fixture, and `replace` does nothing when the
    // text is not found. Object 222 would then stay active and become an image, which the last
    // check would report.
    text.replace("bitmapCell=\"2\" _z=\"3\"", "bitmapCell=\"2\" _z=\"3\" _active=\"false\"");
    writeFile(path("inactive.xml"), text);
    QSharedPointer<BaseObject> untouched = load(path("inactive.xml"));
    ASSERT_TRUE(untouched);
    EXPECT_FALSE(untouched->getProperty("_upgrade").toBool());
    EXPECT_EQ(object(untouched, 222)->getTypeName(), "Vx_Kro_Render_Bitmap");
}

TEST_F(WidgetUpgrades, CurrentDocumentsOnlyGetRepairs)
{
    // Posing as the current version skips the upgrade steps, so the values below are those stored
    // in the file: depth 1, "cells" and `Range`.
    QSharedPointer<WidgetDocument> document
        = loadWidget("widget-30102.xml", "_version=\"30102\"", "_version=\"40001\"");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getProperty("purpose").toString(), "Widget");
    EXPECT_EQ(object(document, 222)->getTypeName(), "Vx_Kro_Render_Bitmap");
    EXPECT_EQ(object(document, 220)->getProperty("_z").toDouble(), 1.0);
    EXPECT_EQ(object(document, 211)->getProperty("BitmapInfo").toString(), "cells");
    EXPECT_EQ(wire(document, 230)->getTargetConnector(), "Range");
    // Objects are moved by the repairs checked below, yet that does not count as an upgrade.
    EXPECT_FALSE(document->getProperty("_upgrade").toBool());
    // The repairs still run.
    EXPECT_EQ(object(document, 240)->getParent(), document->getNodeContainer());
    EXPECT_EQ(object(document, 213)->getParent(), document->getWidgetContainer());
    EXPECT_TRUE(isFixedPoint(document));
}

} // namespace
