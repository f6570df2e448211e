/*
 * Builds the shared test documents in memory and turns them into generated files. Each builder
 * starts from a new document, adds nodes, keeps the handles it needs and then wires them by port
 * name, so every call returns an independent document. generateType() generates one and reads its
 * header back, which makes the type available to later documents. generateAll() does this in an
 * order that puts Btn before Panel and HomePage before the application. Names and numbers set here
 * are repeated in the tests' expectations, so the two must change together.
 */
#include "TestDocuments.h"

#include <ContainerObject.h>
#include <LogicDocument.h>
#include <WidgetDocument.h>

#include <QVariantList>

namespace {

// Sets the design rectangle of a widget. Only for widget documents: the cast gives null for any
// other kind.
void setContainer(QSharedPointer<LogicDocument> const& document, int x, int y, int width, int height)
{
    QSharedPointer<ContainerObject> container = document.dynamicCast<WidgetDocument>()->getWidgetContainer();
    container->setProperty(QStringLiteral("x"), x);
    container->setProperty(QStringLiteral("y"), y);
    container->setProperty(QStringLiteral("width"), width);
    container->setProperty(QStringLiteral("height"), height);
}

} // namespace

QSharedPointer<LogicDocument> TestDocuments::emptyLogic()
{
    return newDocument(QStringLiteral("_LogicDocument"));
}

QSharedPointer<LogicDocument> TestDocuments::plainWidget()
{
    auto document = newDocument(QStringLiteral("_WidgetDocument"));
    document->setProperty(QStringLiteral("displayName"), QStringLiteral("Plain Widget"));
    document->setProperty(QStringLiteral("category"), QStringLiteral("Test Widgets"));
    setContainer(document, 10, 20, 100, 40);
    return document;
}

QSharedPointer<LogicDocument> TestDocuments::counter()
{
    using C = Connection;
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    d->setProperty(QStringLiteral("displayName"), QStringLiteral("Counter"));
    d->setProperty(QStringLiteral("comment"), QStringLiteral("Counts ticks by a step"));
    d->setProperty(QStringLiteral("defaultSignal"), QStringLiteral("Changed"));

    // The limits are given as numbers here and are expected as the texts "0" and "10" when the
    // header is read back.
    auto step = addNode(d, "_LogicBlockInput", "Step", 0,
        {{"_type", "int"}, {"default", 1}, {"_min", 0}, {"_max", 10}, {"_displayName", "Step size"},
            {"_comment", "How far one tick counts"}});
    auto count = addNode(d, "_LogicBlockVariable", "Count", 10, {{"_type", "int"}, {"value", 0}, {"access", "Public"}});
    // Not wired to anything; it is here for its array type, which reads back as a read-only
    // pointer.
    addNode(d, "_LogicBlockVariable", "History", 20, {{"_type", "int[4]"}, {"access", "Public"}});
    auto report = addNode(d, "_LogicBlockWriter", "Report", 30, {{"_type", "int"}});
    auto tick = addNode(d, "_LogicBlockSlot", "Tick", 40);
    auto restart = addNode(d, "_LogicBlockSlot", "Restart", 45);
    auto changed = addNode(d, "_LogicBlockSignal", "Changed", 50);
    auto next = addNode(d, "_LogicOperatorBinary", "Next", 60, {{"operator", "+"}, {"_type", "int"}});
    auto setCount = addNode(d, "_LogicVariableWriter", "SetCount", 70, {{"_type", "int"}});
    // The list has one entry per watched value, so this watcher has the single input addressed
    // below as `variables:0`.
    auto watch = addNode(d, "_LogicWatcher", "Watch", 80, {{"variables", QVariantList{"int"}}});
    auto sendReport = addNode(d, "_LogicVariableWriter", "SendReport", 90, {{"_type", "int"}});
    auto triple = addNode(d, "Test_Triple", "Triple", 100, {{"_initial", 0}});
    auto tripled = addNode(d, "_LogicBlockOutput", "Tripled", 110, {{"_type", "int"}});
    auto twice = addNode(d, "_LogicOperatorBinary", "Twice", 120, {{"operator", "*"}, {"_type", "int"}, {"right", 2}});
    auto doubled = addNode(d, "_LogicBlockOutput", "Doubled", 130, {{"_type", "int"}});
    addActor(d, "Test_Frame", "Frame", 0, {{"step", 1}});

    // Count feeds the sum whose result is written back to Count. With Count at 0 and Step at its
    // default 1, Next gives 1 and SetCount stores that 1.
    connect(d, count, "value", next, "left", C::VariableInput);
    connect(d, step, "value", next, "right", C::OutputInput);
    connect(d, next, "result", setCount, "value", C::OutputInput);
    connect(d, setCount, "target", count, "value", C::WriterVariable);
    connect(d, count, "value", watch, "variables:0", C::VariableInput);
    // One tick drives three nodes: the write, the check and the call. The write is wired first; a
    // check made ahead of it would still see the old Count.
    connect(d, tick, "signal", setCount, "write", C::SignalSlot);
    connect(d, tick, "signal", watch, "check", C::SignalSlot);
    connect(d, tick, "signal", triple, "_call", C::SignalSlot);
    // Restart resets the watcher only; Count keeps its value.
    connect(d, restart, "signal", watch, "reset", C::SignalSlot);
    // A change found by the watcher has two effects: the actor's own signal is sent, and the
    // current Count is written out through Report.
    connect(d, watch, "changed", changed, "slot", C::SignalSlot);
    connect(d, watch, "changed", sendReport, "write", C::SignalSlot);
    connect(d, count, "value", sendReport, "value", C::VariableInput);
    connect(d, sendReport, "target", report, "value", C::WriterVariable);
    connect(d, count, "value", triple, "value", C::VariableInput);
    // Tripled takes the return value of a function that is called on a tick, whereas Doubled below
    // hangs on an operator without any signal wire. For a Count of 4 the operator gives 4 * 2 = 8.
    connect(d, triple, "_return", tripled, "value", C::OutputInput);
    connect(d, count, "value", twice, "left", C::VariableInput);
    connect(d, twice, "result", doubled, "value", C::OutputInput);
    return d;
}

QSharedPointer<LogicDocument> TestDocuments::button()
{
    using C = Connection;
    auto d = newDocument(QStringLiteral("_WidgetDocument"));
    d->setProperty(QStringLiteral("displayName"), QStringLiteral("Test Button"));
    setContainer(d, 0, 0, 80, 30);
    // Not wired inside the button. The default of 3 is there for users of the type to replace, as
    // panel() does with a wire for Fixed and with the constant 7 for Keeper.
    addNode(d, "_LogicBlockInput", "Level", 0, {{"_type", "int"}, {"default", 3}});
    // Public, because panel() reads it from outside through Fixed.
    auto hits = addNode(d, "_LogicBlockVariable", "Hits", 10, {{"_type", "int"}, {"value", 0}, {"access", "Public"}});
    auto press = addNode(d, "_LogicBlockSlot", "Press", 20);
    auto pressed = addNode(d, "_LogicBlockSignal", "Pressed", 30);
    auto add = addNode(d, "_LogicOperatorBinary", "AddOne", 40, {{"operator", "+"}, {"_type", "int"}, {"right", 1}});
    auto writer = addNode(d, "_LogicVariableWriter", "AddHit", 50, {{"_type", "int"}});
    // Press adds one to Hits, from 0 to 1 the first time, and also sends Pressed, which lets a
    // parent react.
    connect(d, hits, "value", add, "left", C::VariableInput);
    connect(d, add, "result", writer, "value", C::OutputInput);
    connect(d, writer, "target", hits, "value", C::WriterVariable);
    connect(d, press, "signal", writer, "write", C::SignalSlot);
    connect(d, press, "signal", pressed, "slot", C::SignalSlot);
    return d;
}

QSharedPointer<LogicDocument> TestDocuments::panel()
{
    using C = Connection;
    auto d = newDocument(QStringLiteral("_WidgetDocument"));
    setContainer(d, 0, 0, 480, 272);
    auto baseLevel = addNode(d, "_LogicBlockInput", "BaseLevel", 0, {{"_type", "int"}, {"default", 5}});
    // Starts as false, matching the inactive state given to Popup, the widget it is wired to
    // below.
    auto show = addNode(
        d, "_LogicBlockVariable", "ShowPopup", 10, {{"_type", "vx_bool_t"}, {"value", false}, {"access", "Public"}});
    auto clicked = addNode(d, "_LogicBlockSignal", "Clicked", 20);
    auto pointer = addNode(d, "_LogicBlockOutput", "PopupPointer", 30, {{"_type", "void *"}});
    auto hits = addNode(d, "_LogicBlockOutput", "FixedHits", 40, {{"_type", "int"}});

    // The four buttons differ in allocation, so that generated code has to handle each way of
    // creating a child. They have no parent widget; only Inner is placed inside one, Row.
    auto fixed = addWidget(d, "Btn", "Fixed", "Static", {}, {{"_z", 4}});
    auto popup = addWidget(d, "Btn", "Popup", "Lazy", {}, {{"_z", 3}, {"_widgetActive", false}});
    addWidget(d, "Btn", "Keeper", "Lazy Persistent", {}, {{"_z", 2}, {"Level", 7}});
    addWidget(d, "Btn", "Ghost", "Instanced", {}, {{"_z", 1}});
    auto row = addWidget(d, "Vx_Kro_Layout_Fixed", "Row", "Static", {}, {{"_z", 0}});
    addWidget(d, "Btn", "Inner", "Static", row, {{"_widgetX", 12}});

    // The wires reach into children of different allocation: Fixed is static, while Popup is lazy
    // and starts inactive. Fixed receives BaseLevel, 5 by default, in place of its own default of
    // 3.
    connect(d, baseLevel, "value", fixed, "Level", C::OutputInput);
    connect(d, show, "value", popup, "_widgetActive", C::VariableVariable);
    connect(d, fixed, "Pressed", clicked, "slot", C::SignalSlot);
    connect(d, popup, "_context", pointer, "value", C::OutputInput);
    connect(d, fixed, "Hits", hits, "value", C::VariableInput);
    return d;
}

QSharedPointer<LogicDocument> TestDocuments::homePage()
{
    auto d = newDocument(QStringLiteral("_WidgetDocument"));
    // The purpose is what sets this document apart from an ordinary widget document; application()
    // uses the resulting type for its pages.
    d->setProperty(QStringLiteral("purpose"), QStringLiteral("Page"));
    setContainer(d, 0, 0, 480, 272);
    addWidget(d, "Vx_Kro_Layout_Fixed", "Body", "Static");
    return d;
}

QSharedPointer<LogicDocument> TestDocuments::application()
{
    auto d = newDocument(QStringLiteral("_ApplicationDocument"));
    // Both pages are of the one type HomePage, under different names and with different
    // allocation; Settings also starts inactive.
    addPage(d, "HomePage", "Home", "Static", {{"_z", 2}});
    addPage(d, "HomePage", "Settings", "Lazy", {{"_z", 1}, {"_widgetActive", false}});
    return d;
}

GeneratedFiles TestDocuments::generateType(QSharedPointer<LogicDocument> const& document, QString const& name)
{
    GeneratedFiles files = generate(document, name);
    // The panel and application builders refer to types by name, so this step must come before
    // they are generated. A failure is only recorded, and the files are returned all the same.
    EXPECT_TRUE(parseHeader(files.headerPath)) << parserMessages.join('\n').toStdString();
    return files;
}

QList<GeneratedFiles> TestDocuments::generateAll()
{
    QList<GeneratedFiles> all;
    all << generateType(emptyLogic(), QStringLiteral("EmptyLogic"));
    all << generateType(plainWidget(), QStringLiteral("PlainWidget"));
    all << generateType(counter(), QStringLiteral("Counter"));
    all << generateType(button(), QStringLiteral("Btn"));
    all << generateType(panel(), QStringLiteral("Panel"));
    all << generateType(homePage(), QStringLiteral("HomePage"));
    // Uses plain generate(), because no other document here builds on the application. It has to
    // stay last: the parse-back test picks it with `last()`.
    all << generate(application(), QStringLiteral("App"));
    return all;
}
