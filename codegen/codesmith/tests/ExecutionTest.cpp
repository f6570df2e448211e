// Generated documents compiled with libtcc, as the simulation runner does,
// and run: instances are made through their simulation wrappers, inputs set
// with the setters, slots called and results read.
#include "TccProgram.h"
#include "TestDocuments.h"

#include <QDir>
#include <QVariantList>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

using C = Connection;

// A test generates its documents, builds them into one program, creates an instance and then calls
// the generated functions through pointers looked up by name. The pointers and the instance belong
// to the program, so the program has to be declared first: locals are destroyed in reverse order,
// and the instance's destructor still calls into the compiled code.
class ExecutionTest : public TestDocuments
{
protected:
    // Compiles the generated sources with the framework and the test
    // functions into one program.
    std::unique_ptr<TccProgram> build(QList<GeneratedFiles> const& files)
    {
        // Include paths and KRO_SIMULATION come before the first file. The tests rely on the
        // define, as they call the wrapper functions whose names end in __KRO.
        auto program = std::make_unique<TccProgram>();
        program->addIncludePath(frameworkDir());
        program->addIncludePath(fixtureDir());
        program->addIncludePath(dir.path());
        program->define(QStringLiteral("KRO_SIMULATION"));
        QStringList sources;
        // The framework is compiled from its own C files rather than linked as a library, followed
        // by the test functions and then the generated sources.
        for (QString const& file : QDir(frameworkDir()).entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name))
            sources << QDir(frameworkDir()).filePath(file);
        sources << QDir(fixtureDir()).filePath(QStringLiteral("TestFunctions.c"));
        for (GeneratedFiles const& generated : files)
            sources << generated.sourcePath;
        // An expectation, not an assertion: the loop goes on after a failure, so every source that
        // fails is named.
        for (QString const& source : sources)
            EXPECT_TRUE(program->addFile(source)) << source.toStdString() << "\n" << program->errors().toStdString();
        // Relocation comes after the last file, because it resolves calls between the sources;
        // symbols are looked up only afterwards.
        EXPECT_TRUE(program->relocate()) << program->errors().toStdString();
        return program;
    }

    // T is the full pointer type, and nothing checks it against the C signature, so each caller
    // has to spell it exactly. A missing name fails the test but still returns null; callers that
    // must not go on assert the result.
    template <class T>
    T function(TccProgram const& program, QString const& name)
    {
        T f = program.symbol<T>(name.toUtf8().constData());
        EXPECT_TRUE(f) << name.toStdString();
        return f;
    }

    // An instance made by the wrapper's create function; freed at the end.
    struct Instance
    {
        // Both pointers start as null and the destructor needs both, so an instance whose creation
        // stopped halfway is destroyed without a call.
        void* wrapper = nullptr;
        void (*destroy)(void*) = nullptr;
        ~Instance()
        {
            if (wrapper && destroy)
                destroy(wrapper);
        }
    };

    // Fills an instance passed in by reference instead of returning one, because the assertions
    // need a function returning void and a copied instance would be destroyed twice.
    void create(TccProgram const& program, QString const& type, Instance& instance)
    {
        auto create = function<void* (*)()>(program, type + QStringLiteral("__Create__KRO"));
        // Looked up before the wrapper is created, so that whatever is created can also be freed.
        instance.destroy = function<void (*)(void*)>(program, type + QStringLiteral("__Destroy__KRO"));
        ASSERT_TRUE(create);
        instance.wrapper = create();
        ASSERT_TRUE(instance.wrapper);
    }

    QSharedPointer<BaseObject> binary(
        QSharedPointer<LogicDocument> const& d, QString const& name, int y, QString const& op, QString const& type)
    {
        return addNode(d, QStringLiteral("_LogicOperatorBinary"), name, y, {{"operator", op}, {"_type", type}});
    }

    // Adds an output node and wires it to the given node, which makes that node's value readable
    // as a generated function. The default connector is the one the operator and switch nodes
    // offer their value on.
    QSharedPointer<BaseObject> output(QSharedPointer<LogicDocument> const& d, QString const& name, int y,
        QString const& type, QSharedPointer<BaseObject> const& from,
        QString const& connector = QStringLiteral("result"))
    {
        auto node = addNode(d, QStringLiteral("_LogicBlockOutput"), name, y, {{"_type", type}});
        connect(d, from, connector, node, QStringLiteral("value"), C::OutputInput);
        return node;
    }
};

// Gives the raw form with 16 fractional bits, rounded to the nearest step: 2.5 becomes 163840 and
// -1.25 becomes -81920.
int32_t fixed16(double value)
{
    return static_cast<int32_t>(std::lround(value * 65536.0));
}

TEST_F(ExecutionTest, FixedPointMultiplyDivideAndConversions)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto a = addNode(d, "_LogicBlockInput", "A", 0, {{"_type", "vx_fixed16_t"}});
    auto b = addNode(d, "_LogicBlockInput", "B", 1, {{"_type", "vx_fixed16_t"}});
    auto i = addNode(d, "_LogicBlockInput", "I", 2, {{"_type", "int"}});
    auto f = addNode(d, "_LogicBlockInput", "F", 3, {{"_type", "float"}});
    auto w = addNode(d, "_LogicBlockInput", "W", 4, {{"_type", "double"}});
    // The four operators differ in their operands: fixed by fixed twice, fixed by int, and float
    // by fixed. The operand types come from the wired inputs, while the type given here is that of
    // the result.
    auto product = binary(d, "Times", 10, "*", "vx_fixed16_t");
    auto quotient = binary(d, "Over", 11, "/", "vx_fixed16_t");
    auto scaled = binary(d, "Scale", 12, "*", "vx_fixed16_t");
    auto mixed = binary(d, "Mix", 13, "*", "vx_fixed16_t");
    // A unary plus leaves the value alone, so these two nodes are pure conversions: double to the
    // format with 40 fractional bits, and from there back to double.
    auto toFine = addNode(d, "_LogicOperatorUnary", "ToFine", 14, {{"operator", "+"}, {"_type", "test_fixed40_t"}});
    auto toDouble = addNode(d, "_LogicOperatorUnary", "ToDouble", 15, {{"operator", "+"}, {"_type", "double"}});
    connect(d, a, "value", product, "left", C::OutputInput);
    connect(d, b, "value", product, "right", C::OutputInput);
    connect(d, a, "value", quotient, "left", C::OutputInput);
    connect(d, b, "value", quotient, "right", C::OutputInput);
    connect(d, a, "value", scaled, "left", C::OutputInput);
    connect(d, i, "value", scaled, "right", C::OutputInput);
    connect(d, f, "value", mixed, "left", C::OutputInput);
    connect(d, a, "value", mixed, "right", C::OutputInput);
    connect(d, w, "value", toFine, "value", C::OutputInput);
    connect(d, toFine, "result", toDouble, "value", C::OutputInput);
    output(d, "Product", 20, "vx_fixed16_t", product);
    output(d, "Quotient", 21, "vx_fixed16_t", quotient);
    output(d, "Scaled", 22, "vx_fixed16_t", scaled);
    output(d, "Mixed", 23, "vx_fixed16_t", mixed);
    output(d, "Fine", 24, "test_fixed40_t", toFine);
    output(d, "Back", 25, "double", toDouble);
    GeneratedFiles const files = generate(d, QStringLiteral("FixedMath"));
    EXPECT_EQ(messageText().toStdString(), "");
    // The factor has to be a 64-bit constant, since shifting a plain int by 40 is undefined in C.
    EXPECT_TRUE(files.source.contains(QStringLiteral("(1LL << 40)"))) << files.source.toStdString();

    auto program = build({files});
    Instance instance;
    create(*program, QStringLiteral("FixedMath"), instance);
    // Setters take the raw integer, so the value is converted on this side and the generated code
    // sees only fixed-point input.
    auto setFixed = [&](char const* name, double value) {
        function<void (*)(void*, int32_t)>(*program, QStringLiteral("FixedMath__Set_%1__KRO").arg(name))(
            instance.wrapper, fixed16(value));
    };
    auto get = [&](char const* name) {
        return function<int32_t (*)(void*)>(*program, QStringLiteral("FixedMath_%1").arg(name))(instance.wrapper);
    };
    setFixed("A", 2.5);
    setFixed("B", -1.25);
    function<void (*)(void*, int)>(*program, QStringLiteral("FixedMath__Set_I__KRO"))(instance.wrapper, 3);
    function<void (*)(void*, float)>(*program, QStringLiteral("FixedMath__Set_F__KRO"))(instance.wrapper, 0.5f);
    function<void (*)(void*, double)>(*program, QStringLiteral("FixedMath__Set_W__KRO"))(instance.wrapper, 1.5);

    // 2.5 times -1.25 is -3.125, raw -204800. The raw operands multiply to -13421772800, which
    // does not fit in 32 bits, so the product needs a wider type before it is scaled back.
    EXPECT_EQ(get("Product"), fixed16(-3.125));
    EXPECT_EQ(get("Quotient"), fixed16(-2.0));
    // The int operand counts as a whole 3, giving 7.5. Taken as a raw value it would be 3/65536
    // and the result close to zero.
    EXPECT_EQ(get("Scaled"), fixed16(7.5));
    // The float 0.5 is on the left and the fixed 2.5 on the right, so this also covers a
    // conversion of the left operand.
    EXPECT_EQ(get("Mixed"), fixed16(1.25));
    auto fine = function<int64_t (*)(void*)>(*program, QStringLiteral("FixedMath_Fine"))(instance.wrapper);
    // 1.5 times 2 to the 40th equals 3 times 2 to the 39th.
    EXPECT_EQ(fine, int64_t(3) << 39);
    auto back = function<double (*)(void*)>(*program, QStringLiteral("FixedMath_Back"))(instance.wrapper);
    EXPECT_DOUBLE_EQ(back, 1.5);
}

// Each of the four channels is calculated by itself, so a carry or borrow in one must not reach
// its neighbour. The inputs are chosen so that sum and difference each hit a limit in some
// channels and stay inside it in others.
TEST_F(ExecutionTest, ColourArithmeticSaturatesPerChannel)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto x = addNode(d, "_LogicBlockInput", "X", 0, {{"_type", "vx_argb32_t"}});
    auto y = addNode(d, "_LogicBlockInput", "Y", 1, {{"_type", "vx_argb32_t"}});
    char const* const ops[][2] = {{"Sum", "+"}, {"Difference", "-"}, {"Product", "*"}, {"Quotient", "/"}};
    int row = 10;
    for (auto const& op : ops) {
        // The operator node gets the prefix Op, which keeps its name apart from the output of the
        // same operation. Each pass uses two rows, one for the node and one for its output.
        auto node = binary(d, QStringLiteral("Op") + op[0], row++, op[1], "vx_argb32_t");
        connect(d, x, "value", node, "left", C::OutputInput);
        connect(d, y, "value", node, "right", C::OutputInput);
        output(d, op[0], row++, "vx_argb32_t", node);
    }
    GeneratedFiles const files = generate(d, QStringLiteral("ColorMath"));
    EXPECT_EQ(messageText().toStdString(), "");

    auto program = build({files});
    Instance instance;
    create(*program, QStringLiteral("ColorMath"), instance);
    auto set = [&](char const* name, uint32_t value) {
        function<void (*)(void*, uint32_t)>(*program, QStringLiteral("ColorMath__Set_%1__KRO").arg(name))(
            instance.wrapper, value);
    };
    auto get = [&](char const* name) {
        return function<uint32_t (*)(void*)>(*program, QStringLiteral("ColorMath_%1").arg(name))(instance.wrapper);
    };
    set("X", 0x80FF4020u);
    set("Y", 0x90108010u);
    // From the top channel down: 80+90 and FF+10 pass the limit and stay at FF, 40+80 gives C0,
    // and 20+10 gives 30.
    EXPECT_EQ(get("Sum"), 0xFFFFC030u);
    // 80-90 and 40-80 would be negative and stay at 00; FF-10 gives EF and 20-10 gives 10.
    EXPECT_EQ(get("Difference"), 0x00EF0010u);
    // The product is scaled by 255, so FF acts as one: FF times 10 stays 10. In the top channel
    // 128*144/255 is 72, hex 48, with the fraction dropped.
    EXPECT_EQ(get("Product"), 0x48102002u);
    // x * 255 / y per channel, 255 at most, 255 for a zero divisor.
    set("Y", 0xFF00FF40u);
    // The second channel has the zero divisor and gives FF. In the lowest, 32*255/64 is 127.5, cut
    // down to 127, hex 7F.
    EXPECT_EQ(get("Quotient"), 0x80FF407Fu);
}

TEST_F(ExecutionTest, SwitchSelectPicksTheResultOfTheMatchingCase)
{
    auto d = newDocument(QStringLiteral("_LogicDocument"));
    auto v = addNode(d, "_LogicBlockInput", "V", 0, {{"_type", "int"}});
    // Cases and results belong together by position: 2 is the second case and picks 20, the second
    // result.
    auto pick = addNode(d, "_LogicSwitchSelect", "Pick", 10,
        {{"_type", "int"}, {"cases", QVariantList{1, 2, 3}}, {"results", QVariantList{10, 20, 30}}, {"default", 99}});
    connect(d, v, "value", pick, "value", C::OutputInput);
    output(d, "Result", 20, "int", pick);
    GeneratedFiles const files = generate(d, QStringLiteral("Chooser"));
    EXPECT_EQ(messageText().toStdString(), "");

    auto program = build({files});
    Instance instance;
    create(*program, QStringLiteral("Chooser"), instance);
    auto set = function<void (*)(void*, int)>(*program, QStringLiteral("Chooser__Set_V__KRO"));
    auto result = function<int (*)(void*)>(*program, QStringLiteral("Chooser_Result"));
    // The values 4 and 0 lie just above and below the cases and must both give the default. Inputs
    // are changed on one instance, so no earlier result may stick.
    for (auto const& pair : {std::make_pair(1, 10), std::make_pair(2, 20), std::make_pair(3, 30), std::make_pair(4, 99),
             std::make_pair(0, 99)}) {
        set(instance.wrapper, pair.first);
        EXPECT_EQ(result(instance.wrapper), pair.second) << pair.first;
    }
}

// The watcher's signal drives a writer that stores Changes plus one, so the Count output tells how
// often the watcher has signalled.
TEST_F(ExecutionTest, WatcherSignalsOnlyWhenAWatchedValueChanged)
{
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    auto x = addNode(d, "_LogicBlockInput", "X", 0, {{"_type", "int"}});
    auto changes = addNode(d, "_LogicBlockVariable", "Changes", 1, {{"_type", "int"}, {"value", 0}});
    auto check = addNode(d, "_LogicBlockSlot", "Check", 2);
    auto reset = addNode(d, "_LogicBlockSlot", "Reset", 3);
    auto watch = addNode(d, "_LogicWatcher", "Watch", 10, {{"variables", QVariantList{"int"}}});
    // Only the left operand is wired; the right one is the constant 1 from the node's own
    // properties.
    auto add = addNode(d, "_LogicOperatorBinary", "Add", 11, {{"operator", "+"}, {"_type", "int"}, {"right", 1}});
    auto inc = addNode(d, "_LogicVariableWriter", "Inc", 12, {{"_type", "int"}});
    connect(d, x, "value", watch, "variables:0", C::OutputInput);
    connect(d, check, "signal", watch, "check", C::SignalSlot);
    connect(d, reset, "signal", watch, "reset", C::SignalSlot);
    connect(d, watch, "changed", inc, "write", C::SignalSlot);
    connect(d, changes, "value", add, "left", C::VariableInput);
    connect(d, add, "result", inc, "value", C::OutputInput);
    connect(d, inc, "target", changes, "value", C::WriterVariable);
    auto count = addNode(d, "_LogicBlockOutput", "Count", 20, {{"_type", "int"}});
    connect(d, changes, "value", count, "value", C::VariableInput);
    GeneratedFiles const files = generate(d, QStringLiteral("Watching"));
    EXPECT_EQ(messageText().toStdString(), "");

    auto program = build({files});
    Instance instance;
    create(*program, QStringLiteral("Watching"), instance);
    auto set = function<void (*)(void*, int)>(*program, QStringLiteral("Watching__Set_X__KRO"));
    auto callCheck = function<void (*)(void*)>(*program, QStringLiteral("Watching_Check"));
    auto callReset = function<void (*)(void*)>(*program, QStringLiteral("Watching_Reset"));
    auto read = function<int (*)(void*)>(*program, QStringLiteral("Watching_Count"));

    // X still has its initial value, so the first check finds no change and sends no signal.
    callCheck(instance.wrapper);
    EXPECT_EQ(read(instance.wrapper), 0);
    set(instance.wrapper, 5);
    callCheck(instance.wrapper);
    EXPECT_EQ(read(instance.wrapper), 1);
    // The check before this one stored 5 as the known value, so a second check without a new input
    // leaves the count at 1.
    callCheck(instance.wrapper);
    EXPECT_EQ(read(instance.wrapper), 1);
    set(instance.wrapper, 7);
    callCheck(instance.wrapper);
    EXPECT_EQ(read(instance.wrapper), 2);
    set(instance.wrapper, 9);
    // The reset takes over 9 as the known value without signalling. The check that follows
    // compares 9 with 9, and the count stays at 2.
    callReset(instance.wrapper);
    callCheck(instance.wrapper);
    EXPECT_EQ(read(instance.wrapper), 2);
}

// Follows the child's pointer through a whole life: absent after the start, allocated by an update
// once the flag is set, and gone after an update with the flag cleared.
TEST_F(ExecutionTest, LazyChildExistsOnlyWhileItIsActive)
{
    // The button type is generated before the panel that uses it, and both sources go into the
    // program, because the panel calls the button's functions.
    GeneratedFiles const btn = generateType(button(), QStringLiteral("Btn"));
    GeneratedFiles const panelFiles = generate(panel(), QStringLiteral("Panel"));
    auto program = build({btn, panelFiles});
    Instance instance;
    create(*program, QStringLiteral("Panel"), instance);
    auto start = function<void (*)(void*)>(*program, QStringLiteral("Panel_Start"));
    auto update = function<void (*)(void*)>(*program, QStringLiteral("Panel_Update"));
    auto end = function<void (*)(void*)>(*program, QStringLiteral("Panel_End"));
    // The flag is passed as one byte, the size of the C bool parameter on the other side.
    auto show = function<void (*)(void*, uint8_t)>(*program, QStringLiteral("Panel__Set_ShowPopup__KRO"));
    auto popup = function<void* (*)(void*)>(*program, QStringLiteral("Panel_PopupPointer"));
    auto fixedHits = function<int (*)(void*)>(*program, QStringLiteral("Panel_FixedHits"));

    start(instance.wrapper);
    EXPECT_EQ(popup(instance.wrapper), nullptr);
    update(instance.wrapper);
    EXPECT_EQ(popup(instance.wrapper), nullptr);
    show(instance.wrapper, 1);
    // The pointer is read only after an update, since the child is created and released there and
    // not promised to follow the setter at once.
    update(instance.wrapper);
    void* const allocated = popup(instance.wrapper);
    EXPECT_NE(allocated, nullptr);
    update(instance.wrapper);
    // A further update with the flag still set must keep the same child; a new allocation would
    // lose its state.
    EXPECT_EQ(popup(instance.wrapper), allocated);
    show(instance.wrapper, 0);
    update(instance.wrapper);
    EXPECT_EQ(popup(instance.wrapper), nullptr);
    // The child that is always present was never clicked, so showing and hiding the other one must
    // leave its count at zero.
    EXPECT_EQ(fixedHits(instance.wrapper), 0);
    end(instance.wrapper);
}

TEST_F(ExecutionTest, CounterTicksThroughItsFlow)
{
    GeneratedFiles const files = generate(counter(), QStringLiteral("Counter"));
    auto program = build({files});
    Instance instance;
    create(*program, QStringLiteral("Counter"), instance);
    auto setStep = function<void (*)(void*, int)>(*program, QStringLiteral("Counter__Set_Step__KRO"));
    auto tick = function<void (*)(void*)>(*program, QStringLiteral("Counter_Tick"));
    auto update = function<void (*)(void*)>(*program, QStringLiteral("Counter_Update"));
    auto doubled = function<int (*)(void*)>(*program, QStringLiteral("Counter_Doubled"));
    auto tripled = function<int (*)(void*)>(*program, QStringLiteral("Counter_Tripled"));
    auto frames = function<int (*)()>(*program, QStringLiteral("Test_Frames"));

    // Read before the first tick, the outputs show that the count starts at zero.
    EXPECT_EQ(tripled(instance.wrapper), 0);
    tick(instance.wrapper);
    // With the default step of 1 the count is 1, so the outputs give 2 and 3. After the step is
    // set to 4 the next tick makes it 5, and they give 10 and 15.
    EXPECT_EQ(doubled(instance.wrapper), 2);
    EXPECT_EQ(tripled(instance.wrapper), 3);
    setStep(instance.wrapper, 4);
    tick(instance.wrapper);
    EXPECT_EQ(doubled(instance.wrapper), 10);
    EXPECT_EQ(tripled(instance.wrapper), 15);
    update(instance.wrapper);
    update(instance.wrapper);
    // The frame count lives in the test functions, not in the instance. Two updates give 2, and
    // the ticks before them add nothing.
    EXPECT_EQ(frames(), 2);
}

TEST_F(ExecutionTest, ApplicationRunsItsEntryPoints)
{
    // Everything is generated, but only the application and its page are built, as the other
    // documents are not needed to run it.
    QList<GeneratedFiles> const all = generateAll();
    QList<GeneratedFiles> needed;
    for (GeneratedFiles const& files : all) {
        if (files.name == QLatin1String("HomePage") || files.name == QLatin1String("App"))
            needed << files;
    }
    auto program = build(needed);
    // The entry points take no instance and are called in the order of a program's life, from
    // start to end. The test passes when each is found and returns.
    for (char const* entry :
        {"Vx_Main__Start", "Vx_Main__Update", "Vx_Main__Render", "Vx_Main__Idle", "Vx_Main__End"}) {
        auto f = function<void (*)()>(*program, QString::fromLatin1(entry));
        ASSERT_TRUE(f);
        f();
    }
}

// Texts a document's author chose that the generator would otherwise write
// into the C as code: the slot or member a wire names at its target, and an
// operator node's operator. Each is refused with an error naming the node;
// the program still builds, and nothing of the text runs.
TEST_F(ExecutionTest, HostileConnectorAndOperatorTextsAreRefusedAndNeverRun)
{
    // Generated once, outside the loop: each case places a Counter child and links this same
    // source into its own program.
    GeneratedFiles const counterFiles = generateType(counter(), QStringLiteral("Counter"));
    using Build = std::function<void(QSharedPointer<LogicDocument> const&, QSharedPointer<BaseObject> const& go,
        QSharedPointer<BaseObject> const& inner)>;
    // A case holds a label for the trace, the start of the expected error, and a function that
    // adds the faulty part to a document that already has the slot Go and the child Inner.
    struct Case
    {
        char const* what;
        char const* message;
        Build build;
    };
    Case const cases[] = {
        {"signal into a slot the child does not declare", "Connection from Go to Inner names connector '",
            [this](auto const& d, auto const& go, auto const& inner) {
                // Written between Counter_ and the argument list, this text would give three valid
                // statements: a call of Counter_Tick, a call of Test_Inject and another
                // Counter_Tick. The result would compile, so only the refusal keeps the extra call
                // out.
                connect(d, go, "signal", inner, "Tick(&context->Inner); Test_Inject(); Counter_Tick", C::SignalSlot);
            }},
        {"slot chained to a slot the child does not declare", "Connection from Check to Inner names connector '",
            [this](auto const& d, auto const& go, auto const& inner) {
                auto check = addNode(d, "_LogicCondition", "Check", 5, {{"if", true}});
                connect(d, go, "signal", check, "call", C::SignalSlot);
                // The same text on another path: here the condition's call connector leads
                // straight into the child's slot instead of passing through a signal.
                connect(d, check, "call", inner, "Tick(&context->Inner); Test_Inject(); Counter_Tick", C::SlotSlot);
            }},
        {"writer into a member the child does not declare", "Connection from Set to Inner names connector '",
            [this](auto const& d, auto const& go, auto const& inner) {
                auto set = addNode(d, "_LogicVariableWriter", "Set", 5, {{"_type", "int"}, {"value", 4}});
                connect(d, go, "signal", set, "write", C::SignalSlot);
                // As an assignment target the text would read as a store to Count, a call, and the
                // start of a second store that takes the written value.
                connect(d, set, "target", inner, "Count = 0; Test_Inject(); context->Inner.Count", C::WriterVariable);
            }},
        {"unary operator", "Operator 'Test_Inject() + -' of 'Neg' is not a known operator",
            [this](auto const& d, auto const&, auto const&) {
                // Placed before the operand 1, the text would form the valid expression
                // Test_Inject() + -1.
                auto neg = addNode(d, "_LogicOperatorUnary", "Neg", 5,
                    {{"operator", "Test_Inject() + -"}, {"_type", "int"}, {"value", 1}});
                output(d, "Out", 6, "int", neg);
            }},
        {"binary operator", "Operator '+ Test_Inject() +' of 'Sum' is not a known operator",
            [this](auto const& d, auto const&, auto const&) {
                auto sum = addNode(d, "_LogicOperatorBinary", "Sum", 5,
                    {{"operator", "+ Test_Inject() +"}, {"_type", "int"}, {"left", 1}, {"right", 2}});
                output(d, "Out", 6, "int", sum);
            }},
        {"binary condition", "Operator '== Test_Inject() ==' of 'Compare' is not a known operator",
            [this](auto const& d, auto const& go, auto const& inner) {
                // The comparison's operands are left unset, because the operator is refused
                // whatever they are. Its then branch is wired to the child, so the condition is
                // part of the generated flow.
                auto compare = addNode(
                    d, "_LogicConditionBinary", "Compare", 5, {{"operator", "== Test_Inject() =="}, {"_type", "int"}});
                connect(d, go, "signal", compare, "call", C::SignalSlot);
                connect(d, compare, "then", inner, "Tick", C::SignalSlot);
            }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        // Declares the test functions to the generated source, so a call that slipped through
        // would compile and be counted instead of stopping the build.
        addNode(d, "_LogicIncludeHeader", "TestFunctions.h", 0);
        auto go = addNode(d, "_LogicBlockSlot", "Go", 1);
        auto inner = addActor(d, "Counter", "Inner", 0);
        c.build(d, go, inner);
        GeneratedFiles const files = generate(d, QStringLiteral("Hostile"));
        // Exactly one error: the bad text is reported once and causes no further type errors in
        // the nodes around it.
        EXPECT_EQ(countMessages(ErrorTypeError), 1) << messageText().toStdString();
        EXPECT_TRUE(messageText().contains(QLatin1String(c.message))) << messageText().toStdString();
        EXPECT_FALSE(files.source.contains(QStringLiteral("Test_Inject"))) << files.source.toStdString();
        EXPECT_FALSE(files.header.contains(QStringLiteral("Test_Inject"))) << files.header.toStdString();

        auto program = build({counterFiles, files});
        Instance instance;
        create(*program, QStringLiteral("Hostile"), instance);
        // Runs the flow behind Go, which the connector cases and the condition case are wired to.
        function<void (*)(void*)>(*program, QStringLiteral("Hostile_Go"))(instance.wrapper);
        // Only the two operator cases have this output, and nothing else evaluates their
        // expression. The symbol is looked up directly because the helper would fail the test
        // where it is absent.
        if (auto out = program->symbol<int (*)(void*)>("Hostile_Out"))
            out(instance.wrapper);
        // For a variable the lookup gives its address, so the count is read through the pointer
        // after the calls above. Each case builds a new program and so has its own count.
        int const* calls = program->symbol<int*>("Test_InjectedCalls");
        ASSERT_TRUE(calls);
        EXPECT_EQ(*calls, 0);
    }
}

// Generated names join the type's and the node's names with underscores:
// an input B_C of type A and an input C of type A_B have their default
// functions under the same name, which must not clash in one program.
TEST_F(ExecutionTest, TypesWhoseNamesJoinAlikeLinkIntoOneProgram)
{
    auto a = newDocument(QStringLiteral("_LogicDocument"));
    // A joined with B_C and A_B joined with C both give A_B_C. The writers meet in the same way at
    // A_B_W.
    addNode(a, "_LogicBlockInput", "B_C", 0, {{"_type", "int"}, {"default", 1}});
    addNode(a, "_LogicBlockWriter", "B_W", 1, {{"_type", "int"}});
    auto ab = newDocument(QStringLiteral("_LogicDocument"));
    addNode(ab, "_LogicBlockInput", "C", 0, {{"_type", "int"}, {"default", 2}});
    addNode(ab, "_LogicBlockWriter", "W", 1, {{"_type", "int"}});
    GeneratedFiles const first = generate(a, QStringLiteral("A"));
    GeneratedFiles const second = generate(ab, QStringLiteral("A_B"));
    // Confirms that both sources really contain the shared name; otherwise the build below would
    // prove nothing.
    EXPECT_TRUE(first.source.contains(QStringLiteral("A_B_C__Default")));
    EXPECT_TRUE(second.source.contains(QStringLiteral("A_B_C__Default")));

    auto program = build({first, second});
    for (char const* type : {"A", "A_B"}) {
        Instance instance;
        // Creating and destroying one instance of each type shows that both sets of wrapper
        // functions can be found and run in the same program.
        create(*program, QString::fromLatin1(type), instance);
    }
}

} // namespace
