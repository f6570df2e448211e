// Edits in the property browser's rows become undoable changes of the model,
// and every change of the model comes back into the rows.
#include "PropertyBrowserFixture.h"

#include "IntegerSpinBox.h"
#include "LogicDocument.h"
#include "MetaType.h"
#include "ProjectFileLink.h"
#include "ProjectFolder.h"
#include "ProxyObject.h"
#include "PropertyGridView.h"
#include "ScriptedPrompts.h"
#include "UndoInspector.h"

#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <cfloat>
#include <limits>

namespace {

// Puts two nodes into one logic document. Edits are made on one of them, while the other mainly
// serves as a sibling whose name is already taken; the document's undo stack tells how many steps
// an edit cost.
class PropertyBrowserEdit : public PropertyBrowserFixture
{
protected:
    void SetUp() override
    {
        PropertyBrowserFixture::SetUp();
        docs = std::make_unique<PanelDocuments>(catalogue.library());
        logic = docs->logic();
        node = PanelDocuments::addNode(logic, "TestAllKinds", "Node");
        other = PanelDocuments::addNode(logic, "TestAllKinds", "Other");
        stack = PanelDocuments::undoStackOf(node);
        // A fatal failure in SetUp() makes the test framework skip the test body, so the tests can
        // use the stack without checking it.
        ASSERT_NE(stack, nullptr);
        // Starts the tests from an empty stack, so that a count of 1 means exactly the edit under
        // test.
        stack->clear();
    }

    // Opens the row's context menu and picks `choice` (empty: picks
    // nothing); returns the entries offered, or "(none)" without a menu.
    QStringList contextMenu(QtVariantProperty* row, const QString& choice = QString())
    {
        // The row is chosen by making its item current; the event further down is sent to the same
        // position whichever row is meant.
        browser->setCurrentItem(browser->items(row).value(0));
        QStringList offered{QStringLiteral("(none)")};
        // Has to be queued before the event is sent: exec() does not return until the menu is
        // closed, so this runs inside the menu's own event loop. If no menu opens, the placeholder
        // "(none)" is left in the list.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered.clear();
            QAction* pick = nullptr;
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == choice)
                    pick = action;
            }
            if (pick) {
                // Chosen as a user chooses: the menu's exec returns it.
                menu->setActiveAction(pick);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            } else {
                // Without this the menu would stay open and exec() would never return to the test.
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), browser->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(browser.get(), &event);
        settle();
        return offered;
    }

    std::unique_ptr<PanelDocuments> docs;
    QSharedPointer<LogicDocument> logic;
    QSharedPointer<BaseObject> node;
    QSharedPointer<BaseObject> other;
    // Borrowed from the document, which the fixture keeps alive through its nodes' owner.
    QUndoStack* stack = nullptr;
};

TEST_F(PropertyBrowserEdit, AnEditIsOneCommandAndUndoRestoresTheRow)
{
    browser->setCurrentObject(node);
    QtVariantProperty* ratio = browser->propertyRow("ratio");
    // Setting a row's value takes the same way as an edit by the user: the command changes the
    // node, and the node's report then updates the row.
    ratio->setValue(0.75);
    EXPECT_EQ(node->getProperty("ratio").toDouble(), 0.75);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(UndoInspector(stack).lastChildClasses(), QStringList{"CommandSetProperty"});
    EXPECT_FALSE(ratio->isPropertyDefault());
    stack->undo();
    // 0.5 is the property's default, so undoing brings back the default mark as well as the
    // number.
    EXPECT_EQ(ratio->value().toDouble(), 0.5);
    EXPECT_TRUE(ratio->isPropertyDefault());

    // Enumeration and flag rows store text.
    browser->propertyRow("align")->setValue(2);
    EXPECT_EQ(node->getProperty("align").toString(), QString("TestAlignRight"));
    // 6 is 2 + 4, two bits set, and is stored as the two flag names joined by " | ".
    browser->propertyRow("style")->setValue(6);
    EXPECT_EQ(node->getProperty("style").toString(), QString("TestFlagBold | TestFlagItalic"));

    // A change from elsewhere reaches the row and pushes nothing, not even
    // when the row can only show it within its limits (0..100).
    const int before = stack->count();
    node->setProperty("count", 40);
    EXPECT_EQ(browser->propertyRow("count")->value().toInt(), 40);
    // The row clamps 150 to its maximum of 100 and reports a changed value of its own. Taking that
    // report for an edit would overwrite the model with 100, so the model is checked for 150 and
    // the stack for its old count.
    node->setProperty("count", 150);
    EXPECT_EQ(browser->propertyRow("count")->value().toInt(), 100);
    EXPECT_EQ(node->getProperty("count").toInt(), 150);
    EXPECT_EQ(stack->count(), before);
}

TEST_F(PropertyBrowserEdit, CountRowsResizeBothListsInOneStep)
{
    node->setProperty("labels", QVariantList{"a", "b", "c"});
    node->setProperty("values", QVariantList{1, 2, 3});
    // Removes whatever the preparation left behind, so that the count below covers the resize
    // alone.
    stack->clear();
    browser->setCurrentObject(node);
    QtVariantProperty* count = browser->propertyRow("labels");
    ASSERT_EQ(count->value().toInt(), 3);

    // The row shown under "labels" stands for both lists. Going from 3 to 5 appends two entries to
    // each, and the new ones are invalid variants.
    count->setValue(5);
    EXPECT_EQ(node->getProperty("labels").toList().size(), 5);
    EXPECT_FALSE(node->getProperty("labels").toList().at(4).isValid());
    EXPECT_EQ(node->getProperty("values").toList().size(), 5);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(UndoInspector(stack).lastText(), QString("Set Property"));
    // One child command for each list under a single parent, which is why one undo shrinks both.
    EXPECT_EQ(UndoInspector(stack).lastChildCount(), 2);
    settle();
    // Five entries in two lists make ten element rows. The count row is fetched again because the
    // rebuild has deleted the old one.
    EXPECT_EQ(browser->propertyRow("labels")->subProperties().size(), 10);

    stack->undo();
    settle();
    EXPECT_EQ(node->getProperty("values").toList().size(), 3);
    EXPECT_EQ(browser->propertyRow("labels")->subProperties().size(), 6);

    // An element row replaces its entry only.
    auto* element = static_cast<QtVariantProperty*>(browser->propertyRow("labels")->subProperties().at(2));
    element->setValue(QStringLiteral("B"));
    EXPECT_EQ(node->getProperty("labels").toList(), (QVariantList{"a", "B", "c"}));
    auto* pairElement = static_cast<QtVariantProperty*>(browser->propertyRow("labels")->subProperties().at(3));
    pairElement->setValue(20);
    EXPECT_EQ(node->getProperty("values").toList(), (QVariantList{1, 20, 3}));
}

TEST_F(PropertyBrowserEdit, ACountBeyondTheCapIsRefusedWithAMessage)
{
    // The cap holds for growing a list; a longer list from a file is shown
    // as it is and may shrink.
    struct Case
    {
        // The length of the list before the edit; the next field is the count entered in the row.
        int entries;
        int typed;
        bool accepted;
    };
    // From 3 entries, 1024 is exactly the cap and passes, while 1025 is refused. From 2000
    // entries, 1999 passes although it is above the cap, because the list shrinks; 2001 would grow
    // it and is refused.
    const Case cases[] = {
        {3, 1024, true},
        {3, 1025, false},
        {3, 2147483647, false},
        {2000, 1999, true},
        {2000, 2001, false},
    };
    QSharedPointer<BaseObject> object = rowsObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QVariantList entries;
        for (int i = 0; i < c.entries; ++i)
            entries << i;
        object->setProperty("list", entries);
        // Dropping the object first makes the browser build the rows for this case anew instead of
        // carrying over those of the last one.
        browser->setCurrentObject(QSharedPointer<BaseObject>());
        browser->setCurrentObject(object);
        ASSERT_EQ(browser->propertyRow("list")->value().toInt(), c.entries);
        // Lives for one case only, so the number of messages starts from zero each time.
        ScriptedPrompts prompts;
        browser->propertyRow("list")->setValue(c.typed);
        settle();
        // A refused count must leave the model, the count row and the element rows at the old
        // length, so all three are compared with one number.
        const int expected = c.accepted ? c.typed : c.entries;
        EXPECT_EQ(object->getProperty("list").toList().size(), expected);
        EXPECT_EQ(browser->propertyRow("list")->value().toInt(), expected);
        EXPECT_EQ(browser->propertyRow("list")->subProperties().size(), expected);
        if (c.accepted) {
            EXPECT_TRUE(prompts.asked().isEmpty());
        } else {
            EXPECT_EQ(prompts.asked().size(), 1);
            // Looping instead of taking the first entry keeps the test from reading an empty list
            // when no message came.
            for (const PromptRequest& box : prompts.asked()) {
                EXPECT_EQ(box.title, QStringLiteral("Too many entries"));
                EXPECT_EQ(box.text, QStringLiteral("A list can have at most 1024 entries."));
            }
        }
    }
}

// Each whole-number or decimal row edits the full range of its C type and
// nothing beyond it.
TEST_F(PropertyBrowserEdit, RowsHoldTheRangeOfTheirCType)
{
    MetaLibrary* library = catalogue.library();
    using V = MetaVariable;
    // Only whole-number types are registered here. Each name serves both as the type's name and as
    // the name of the property that uses it.
    const struct
    {
        const char* name;
        int native;
        int edit;
    } types[] = {
        {"uint8_t", V::NativeUInt8, V::EditInteger},
        {"int8_t", V::NativeInt8, V::EditInteger},
        {"uint32_t", V::NativeUInt32, V::EditInteger},
        {"int64_t", V::NativeInt64, V::EditInteger},
        {"uint64_t", V::NativeUInt64, V::EditInteger},
    };
    auto widths = QSharedPointer<MetaObject>::create();
    widths->displayName = QStringLiteral("Widths");
    for (const auto& t : types) {
        auto type = QSharedPointer<MetaType>::create();
        type->nativeType = t.native;
        type->editType = t.edit;
        library->add(QStringLiteral("test"), QString::fromLatin1(t.name), type);
        // The [] operator creates the entry, and the reference lets it be filled in place.
        MetaProperty& p = widths->properties[QString::fromLatin1(t.name)];
        p.displayName = QString::fromLatin1(t.name);
        p.type = QString::fromLatin1(t.name);
        p.defaultValue = 0;
    }
    // For these two only the properties are made, with a decimal default; no MetaType is
    // registered for them here.
    for (const char* name : {"vx_fixed16_t", "float"}) {
        MetaProperty& p = widths->properties[QString::fromLatin1(name)];
        p.displayName = QString::fromLatin1(name);
        p.type = QString::fromLatin1(name);
        p.defaultValue = 0.0;
    }
    library->add(QStringLiteral("test"), QStringLiteral("TestWidths"), widths);
    QSharedPointer<BaseObject> object = library->createObject(QStringLiteral("TestWidths"));

    struct Case
    {
        const char* name;
        QVariant stored;
        // The text the row shows for the stored value. The two limits are read from the row's
        // attributes, and the last field is the model's value after one step down in the editor.
        QString shown;
        QVariant minimum;
        QVariant maximum;
        QString afterStepDown;
    };
    // The values sit where a narrower type would fail: 4000000000 does not fit a signed 32-bit
    // number, and the 64-bit maxima would be rounded in a double. Stepping down from -128 stays at
    // -128, the minimum. The upper limit 2147483647 / 65536 is just under 32768.
    const Case cases[] = {
        {"uint8_t", 7, "7", 0, 255, "6"},
        {"int8_t", -128, "-128", -128, 127, "-128"},
        {"uint32_t", qlonglong(4000000000LL), "4000000000", 0, qlonglong(4294967295LL), "3999999999"},
        {"int64_t", std::numeric_limits<qlonglong>::max(), "9223372036854775807", std::numeric_limits<qlonglong>::min(),
            std::numeric_limits<qlonglong>::max(), "9223372036854775806"},
        {"uint64_t", std::numeric_limits<qulonglong>::max(), "18446744073709551615", 0,
            std::numeric_limits<qulonglong>::max(), "18446744073709551614"},
        {"vx_fixed16_t", 1.5, "1.5", -32768.0, 2147483647.0 / 65536.0, "0.5"},
        {"float", 2.0, "2", -double(FLT_MAX), double(FLT_MAX), "1"},
    };
    // Doubles are compared as numbers. Everything else is compared as text, so that an int 0
    // equals an unsigned 64-bit 0 and large integers are not rounded on the way.
    auto same = [](const QVariant& a, const QVariant& b) {
        return b.userType() == QMetaType::Double ? a.toDouble() == b.toDouble() : a.toString() == b.toString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->setProperty(QString::fromLatin1(c.name), c.stored);
        browser->setCurrentObject(QSharedPointer<BaseObject>());
        browser->setCurrentObject(object);
        ASSERT_TRUE(HeadlessRules::showActive(browser.get()));
        QtVariantProperty* row = browser->propertyRow(QString::fromLatin1(c.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->valueText(), c.shown);
        EXPECT_TRUE(same(row->attributeValue("minimum"), c.minimum))
            << qPrintable(row->attributeValue("minimum").toString());
        EXPECT_TRUE(same(row->attributeValue("maximum"), c.maximum))
            << qPrintable(row->attributeValue("maximum").toString());
        ASSERT_TRUE(browser->editItem(browser->items(row).value(0)));
        // The common base class is asked for because whole-number and decimal rows may use
        // different spin boxes; stepping and text are all that is needed here.
        auto* spin = qobject_cast<QAbstractSpinBox*>(browser->treeView()->openEditor());
        ASSERT_NE(spin, nullptr);
        spin->stepDown();
        EXPECT_EQ(object->getProperty(QString::fromLatin1(c.name)).toString(), c.afterStepDown);
        settle();
    }

    // What the type cannot hold cannot be typed, and is never stored.
    auto type = [&](const char* name, const QString& keys) {
        // Rebuilds the rows so that the editor opens on the value now in the model, then types the
        // keys one by one and returns the text as it stood before Enter.
        browser->setCurrentObject(QSharedPointer<BaseObject>());
        browser->setCurrentObject(object);
        QtVariantProperty* row = browser->propertyRow(QString::fromLatin1(name));
        EXPECT_TRUE(browser->editItem(browser->items(row).value(0)));
        auto* spin = qobject_cast<QAbstractSpinBox*>(browser->treeView()->openEditor());
        // An empty text makes the caller's comparison fail without touching a null editor.
        if (!spin)
            return QString();
        // With everything selected, the first accepted key replaces the old value instead of being
        // added to it.
        spin->selectAll();
        for (QChar ch : keys) {
            // For digits and the minus sign the character code equals the Qt key code, so one
            // number serves for both.
            QKeyEvent key(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(spin, &key);
        }
        // Read before Enter is sent, since committing may close and delete the editor.
        const QString shown = spin->text();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(spin, &enter);
        settle();
        return shown;
    };
    object->setProperty("uint8_t", 1);
    // "3" and "30" fit, but the second zero would make 300, above 255, and is not taken; 30 is
    // what gets stored.
    EXPECT_EQ(type("uint8_t", "300"), QStringLiteral("30"));
    EXPECT_EQ(object->getProperty("uint8_t").toInt(), 30);
    // The minimum is 0, so the minus sign is not taken and only the 5 arrives.
    EXPECT_EQ(type("uint8_t", "-5"), QStringLiteral("5"));
    EXPECT_EQ(object->getProperty("uint8_t").toInt(), 5);
    object->setProperty("vx_fixed16_t", 1.5);
    // Here the model keeps 1.5: the entry is not cut down to leading digits that would fit, such
    // as 10000.
    type("vx_fixed16_t", "1000000");
    EXPECT_EQ(object->getProperty("vx_fixed16_t").toDouble(), 1.5);
    // The lowest value itself must be accepted, so this row has to let the minus sign through.
    type("vx_fixed16_t", "-32768");
    EXPECT_EQ(object->getProperty("vx_fixed16_t").toDouble(), -32768.0);
}

TEST_F(PropertyBrowserEdit, CountChangeFromItsOwnEditorReloadsLater)
{
    QSharedPointer<BaseObject> object = rowsObject();
    object->setProperty("list", QVariantList{1, 2});
    browser->setCurrentObject(object);
    ASSERT_TRUE(HeadlessRules::showActive(browser.get()));
    QtVariantProperty* count = browser->propertyRow("list");
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(browser->editItem(browser->items(count).value(0)));
    // A QPointer turns null when its widget is deleted, which lets the test see the moment at
    // which the editor goes away.
    QPointer<IntegerSpinBox> spin = qobject_cast<IntegerSpinBox*>(browser->treeView()->openEditor());
    ASSERT_TRUE(spin);
    spin->stepUp(); // the count's change asks for a reload inside the spin box's signal
    EXPECT_TRUE(spin);
    // The pointer comparison shows that the old row is still in place; deleting it here would
    // destroy the spin box while its own signal is being handled.
    EXPECT_EQ(browser->propertyRow("list"), count) << "the rows are rebuilt once the signal has returned";
    settle();
    // The deferred reload has now run and taken the editor with it, and the list has grown from 2
    // to 3 entries.
    EXPECT_FALSE(spin);
    EXPECT_EQ(object->getProperty("list").toList().size(), 3);
    EXPECT_EQ(browser->propertyRow("list")->subProperties().size(), 3);
}

// One attempted rename; the message stays empty where the name is accepted.
struct RenameCase
{
    QString name;
    bool accepted;
    QString message;
};

TEST_F(PropertyBrowserEdit, RenamesAreChecked)
{
    const QString taken = QStringLiteral("New name is already in used.");
    const QString rule = QStringLiteral("Name can only contains alphanumeric, '_' and space characters(max 30 "
                                        "characters and numeric only allowed from 2nd characters onwards).");
    // "Other" belongs to the second node in the same document. "1abc" fails on its leading digit,
    // "a-b" on the hyphen, and the A followed by 31 letters on its length of 32.
    const QList<RenameCase> cases = {
        {"Other", false, taken},
        {"1abc", false, rule},
        {"a-b", false, rule},
        {"A" + QString(31, 'b'), false, rule},
        {"A" + QString(29, 'b') + " ", true, {}},
        {"_x 9", true, {}},
    };
    browser->setCurrentObject(node);
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Read again for each case, because an accepted name stays and becomes the starting point
        // of the next one.
        const QString before = node->getName();
        ScriptedPrompts prompts;
        prompts.button(QMessageBox::Ok);
        browser->propertyRow("_name")->setValue(c.name);
        settle();
        if (c.accepted) {
            EXPECT_EQ(node->getName(), c.name);
            EXPECT_TRUE(prompts.asked().isEmpty());
        } else {
            EXPECT_EQ(node->getName(), before);
            // The row had already taken the refused text, so it has to be set back from the model.
            EXPECT_EQ(browser->propertyRow("_name")->value().toString(), before);
            // Has to be fatal, because the next lines read the first entry.
            ASSERT_EQ(prompts.asked().size(), 1);
            EXPECT_EQ(prompts.asked().at(0).title, QString("Rename fails"));
            EXPECT_EQ(prompts.asked().at(0).text, c.message);
        }
    }
}

TEST_F(PropertyBrowserEdit, ARefusedNameTypedInItsEditorComesBack)
{
    browser->setCurrentObject(node);
    ASSERT_TRUE(HeadlessRules::showActive(browser.get()));
    ASSERT_TRUE(browser->editItem(browser->items(browser->propertyRow("_name")).value(0)));
    QPointer<QLineEdit> line = qobject_cast<QLineEdit*>(browser->treeView()->openEditor());
    ASSERT_TRUE(line);
    ScriptedPrompts prompts;
    prompts.button(QMessageBox::Ok);
    line->setText(QStringLiteral("9 lives"));
    // setText() does not emit textEdited(), which Qt keeps for changes by the user, so the signal
    // is sent by hand to make this count as typing.
    emit line->textEdited(line->text());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    settle();
    EXPECT_EQ(node->getName(), QString("Node"));
    EXPECT_EQ(browser->propertyRow("_name")->value().toString(), QString("Node"));
    // A single message, although the text was both typed and confirmed with Enter.
    EXPECT_EQ(prompts.asked().size(), 1);
    // The name is checked before a command is made, so a refused one leaves nothing to undo.
    EXPECT_EQ(stack->count(), 0);
}

TEST_F(PropertyBrowserEdit, ContextMenuMakesTargetSharesAndResets)
{
    QSharedPointer<BaseObject> object = rowsObject();
    browser->setCurrentObject(object);
    ASSERT_TRUE(HeadlessRules::showActive(browser.get()));
    EXPECT_EQ(contextMenu(browser->propertyRow("fixed")), QStringList{"(none)"}) << "read-only";
    EXPECT_EQ(contextMenu(browser->propertyRow("shared")), QStringList{"(none)"}) << "attribute at its default";
    // Away from its default the row has something to reset, and that is the only entry offered;
    // there is no target entry for this property.
    object->setProperty("shared", 5);
    EXPECT_EQ(
        contextMenu(browser->propertyRow("shared"), "Reset to default value"), QStringList{"Reset to default value"});
    EXPECT_TRUE(object->isPropertyDefault("shared"));
    EXPECT_TRUE(browser->propertyRow("shared")->isPropertyDefault());

    // In a document: through the undo stack.
    browser->setCurrentObject(node);
    QtVariantProperty* ratio = browser->propertyRow("ratio");
    // The value is still the default, so only the target entry appears. The reset entry joins it
    // below, once the row holds 0.25.
    EXPECT_EQ(contextMenu(ratio, "Make value specific to current target"),
        QStringList{"Make value specific to current target"});
    EXPECT_TRUE(node->isPropertyTarget("ratio"));
    EXPECT_TRUE(ratio->isPropertyTarget());
    ratio->setValue(0.25);
    EXPECT_EQ(contextMenu(ratio, "Remove target specific value"),
        (QStringList{"Remove target specific value", "Reset to default value"}));
    EXPECT_FALSE(node->isPropertyTarget("ratio"));
    EXPECT_FALSE(ratio->isPropertyTarget());
    // Undoes the removal only, so the value is specific to the target again.
    stack->undo();
    EXPECT_TRUE(node->isPropertyTarget("ratio"));

    // Element rows have no menu.
    node->setProperty("labels", QVariantList{"x"});
    node->setProperty("values", QVariantList{1});
    // Changing the lists changes the number of element rows, and these exist only after the reload
    // has run.
    settle();
    QtProperty* element = browser->propertyRow("labels")->subProperties().value(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(contextMenu(static_cast<QtVariantProperty*>(element)), QStringList{"(none)"});
}

TEST_F(PropertyBrowserEdit, WithoutUndoStackTheObjectChangesDirectly)
{
    QSharedPointer<BaseObject> object = rowsObject();
    browser->setCurrentObject(object);
    browser->propertyRow("limited")->setValue(0.25);
    EXPECT_EQ(object->getProperty("limited").toDouble(), 0.25);
    // Confirms the condition the test rests on: without a stack the edit above can only have been
    // run directly.
    EXPECT_EQ(object->getUndoStack(), nullptr);
}

TEST_F(PropertyBrowserEdit, ATypeRoleChangeRebuildsAllRows)
{
    QSharedPointer<BaseObject> object = rowsObject();
    browser->setCurrentObject(object);
    QtVariantProperty* before = browser->propertyRow("limited");
    // The row's value is an index into its list of names, so the index is looked up by name and
    // does not depend on the order of the list.
    browser->propertyRow("kind")->setValue(
        browser->propertyRow("kind")->attributeValue("enumNames").toStringList().indexOf("double"));
    EXPECT_EQ(object->getProperty("kind").toString(), QString("double"));
    settle();
    EXPECT_NE(browser->propertyRow("limited"), nullptr);
    // Only the address of the old row is compared; the row itself may be gone after the rebuild
    // and must not be accessed.
    EXPECT_NE(browser->propertyRow("limited"), before);
}

// A proxy of our own, standing for a TestRows object: both have "_name".
class RowsProxy : public ProxyObject
{
public:
    using ProxyObject::ProxyObject;
    QString getObjectTypeName() override { return QStringLiteral("TestRows"); }
    // Nothing to load or release: the test sets the object behind the proxy itself.
    void open() override { }
    void close() override { }
};

TEST_F(PropertyBrowserEdit, AProxyAndItsObjectKeepTheirOwnRows)
{
    catalogue.library()->add(QStringLiteral("test"), QStringLiteral("TestProxy"), QSharedPointer<MetaObject>::create());
    // The shared pointer is taken from the new object itself and has the base type, so reaching
    // setObject() needs the cast below.
    auto proxy = (new RowsProxy(catalogue.library(), QStringLiteral("TestProxy"), QString()))->getSharedPointer();
    proxy->setName(QStringLiteral("Proxy"));
    QSharedPointer<BaseObject> object = rowsObject();
    proxy.dynamicCast<ProxyObject>()->setObject(object);
    browser->setCurrentObject(proxy);
    // The flag picks the owner: false for the proxy's own row, true for the row of the object
    // behind it.
    QtVariantProperty* own = browser->propertyRow("_name", false);
    QtVariantProperty* behind = browser->propertyRow("_name", true);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(own, behind);

    // First the way from model to rows: a rename on either side must reach its own row and leave
    // the other unchanged.
    object->setName("Renamed");
    EXPECT_EQ(behind->value().toString(), QString("Renamed"));
    EXPECT_EQ(own->value().toString(), QString("Proxy"));
    proxy->setName("Front");
    EXPECT_EQ(behind->value().toString(), QString("Renamed"));
    EXPECT_EQ(own->value().toString(), QString("Front"));

    ScriptedPrompts prompts;
    // Then the way back: an edit in either row must reach its own object, although both properties
    // are called "_name".
    behind->setValue(QStringLiteral("Inside"));
    EXPECT_EQ(object->getName(), QString("Inside"));
    EXPECT_EQ(proxy->getName(), QString("Front")) << "the edit went to the object behind the proxy";
    own->setValue(QStringLiteral("Outside"));
    EXPECT_EQ(proxy->getName(), QString("Outside"));
    EXPECT_EQ(object->getName(), QString("Inside"));
    settle();
    // Both edits were accepted as valid names, so no message was shown.
    EXPECT_EQ(prompts.asked().size(), 0);
}

} // namespace
