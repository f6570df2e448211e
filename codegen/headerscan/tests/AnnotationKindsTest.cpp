// One small header per annotation kind, checked against the meta objects it
// leaves in the catalogue.
#include "ParserFixture.h"

#include <MetaActorObject.h>
#include <MetaEnum.h>
#include <MetaFunction.h>
#include <MetaLogicObject.h>
#include <MetaMethod.h>
#include <MetaObjectGroup.h>
#include <MetaRenderFunction.h>
#include <MetaType.h>
#include <MetaUpdateFunction.h>
#include <MetaWidgetObject.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {

// Adds to the shared fixture a parse that has to pass without a single message, and a check of an
// icon by the colour of one pixel.
class AnnotationKindsTest : public ParserFixture
{
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on to
    // its own checks. The second assertion also catches messages that do not make the parse fail.
    void parseClean(QString const& text)
    {
        ASSERT_TRUE(parse(text)) << messageText().toStdString();
        ASSERT_TRUE(messages.isEmpty()) << messageText().toStdString();
    }

    // The mask drops the alpha byte, so an opaque blue pixel compares equal to 0x0000ff. A null
    // icon gives 0, the same as black, so the result tells a missing icon only from colours other
    // than black.
    static QRgb iconColour(QIcon const& icon)
    {
        if (icon.isNull())
            return 0;
        return icon.pixmap(1, 1).toImage().pixel(0, 0) & 0xffffff;
    }
};

// Covers the keys of a C type, the defaults for keys left out, and type names written with
// irregular blanks.
TEST_F(AnnotationKindsTest, TypeDescribesACType)
{
    parseClean(QStringLiteral("// Colour of a pixel\n"
                              "KRO_TYPE(vx_rgb32_t, Native = uint32, Edit = colorrgb, DisplayName = \"Colour\")\n"
                              "KRO_TYPE(char*, Native = UTF8, Edit = String, Include = \"Text.h\")\n"
                              "KRO_TYPE( unsigned   int , Native = uint, Edit = Fixed8)\n"));
    auto colour = meta<MetaType>("vx_rgb32_t");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->nativeType, MetaVariable::NativeUInt32);
    EXPECT_EQ(colour->editType, MetaVariable::EditColorRgb);
    // No Include key was given, so the name of the parsed header is used; the second type below
    // names Text.h itself.
    EXPECT_EQ(colour->include, "Test.h");
    EXPECT_EQ(colour->displayName, "Colour");
    EXPECT_EQ(colour->description, "Colour of a pixel");
    EXPECT_EQ(colour->group, "");
    // DisplayName arrives in two places: the field of the type and the default value of its _name
    // property.
    EXPECT_EQ(colour->properties.value("_name").defaultValue, QVariant("Colour"));

    // Types are looked up by their standardised name: "char*" was written without a blank, and
    // "unsigned   int" further down with too many.
    auto text = meta<MetaType>("char *");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->nativeType, MetaVariable::NativeUtf8);
    EXPECT_EQ(text->editType, MetaVariable::EditString);
    EXPECT_EQ(text->include, "Text.h");
    // Without a DisplayName the standardised name is shown, not the spelling in the header.
    EXPECT_EQ(text->displayName, "char *");

    auto fixed = meta<MetaType>("unsigned int");
    ASSERT_TRUE(fixed);
    // Fixed8 is split into the edit type and its number of bits, here 8.
    EXPECT_EQ(fixed->editType, MetaVariable::EditFixed);
    EXPECT_EQ(fixed->fixedBits, 8);
}

// Covers the ways a value can get into an enumeration, and the two ways one ends here: by KRO_END
// and by the end of the text.
TEST_F(AnnotationKindsTest, EnumerationCollectsItsValues)
{
    parseClean(QStringLiteral("KRO_ENUM(Align, Type = unsigned char, Flags, Zero = true)\n"
                              "enum Align_e\n"
                              "{\n"
                              "\tALIGN_LEFT = 1,\n"
                              "\tALIGN_RIGHT = 2, ALIGN_TOP,\n"
                              "\tKRO_IDENTIFIER(ALIGN_CENTER)\n"
                              "#define ALIGN_BOTH 3\n"
                              "#include \"Other.h\"\n"
                              "};\n"
                              "KRO_END()\n"
                              "typedef enum Align_e Align;\n"
                              "KRO_ENUM(Mode)\n"
                              "KRO_IDENTIFIER(MODE_A)\n"));
    auto align = meta<MetaEnum>("Align");
    ASSERT_TRUE(align);
    // Names are collected in the order written, without their numbers. Two on one line, a
    // KRO_IDENTIFIER and a #define each count, whereas the #include adds nothing, nor does the
    // typedef after KRO_END.
    EXPECT_EQ(align->values, QStringList({"ALIGN_LEFT", "ALIGN_RIGHT", "ALIGN_TOP", "ALIGN_CENTER", "ALIGN_BOTH"}));
    EXPECT_EQ(align->type, "unsigned char");
    EXPECT_TRUE(align->flags);
    EXPECT_TRUE(align->zero);
    EXPECT_EQ(align->include, "Test.h");
    EXPECT_EQ(library->getEnum("Align").size(), 5);

    // Mode has no KRO_END and no Type key: it is still registered when the text ends, and its own
    // name serves as its type.
    auto mode = meta<MetaEnum>("Mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->type, "Mode");
    EXPECT_FALSE(mode->flags);
    EXPECT_EQ(mode->values, QStringList({"MODE_A"}));
}

// Checks that parameters join the function written before them, and which properties and flags
// follow from the keys.
TEST_F(AnnotationKindsTest, FunctionsCarryReturnTypeAndParameters)
{
    parseClean(
        QStringLiteral("KRO_FUNCTION(Blend, Type = vx_int16_t, Buffered)\n"
                       "KRO_PARAMETER(amount, Type = vx_int16_t, Default = 3, Min = 0, Max = 10, SingleStep = 2)\n"
                       "KRO_PARAMETER(width)\n"
                       "KRO_METHOD(Move, Context = Vx_Kro_Widget, Macro)\n"
                       "KRO_METHOD(Jump, Macro, Inline = false)\n"
                       "KRO_UPDATE(Tick)\n"
                       "KRO_RENDER(Draw, Buffered, Type = int)\n"
                       "KRO_PARAMETER(x, Type = vx_int16_t)\n"));
    auto blend = meta<MetaFunction>("Blend");
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->returnType, "vx_int16_t");
    EXPECT_TRUE(blend->buffered);
    EXPECT_FALSE(blend->isInline);
    EXPECT_EQ(blend->parameters, QStringList({"amount", "width"}));
    EXPECT_EQ(blend->group, "_GroupUserFunctions");
    // A buffered function gains an _initial property that takes its return type, here vx_int16_t.
    MetaProperty const initial = blend->properties.value("_initial");
    EXPECT_EQ(initial.displayName, "Initial Out");
    EXPECT_EQ(initial.type, "vx_int16_t");
    MetaProperty const amount = blend->properties.value("amount");
    EXPECT_EQ(amount.type, "vx_int16_t");
    // The expected values are strings, spelled as the header has them, although the parameter's
    // type is a number.
    EXPECT_EQ(amount.defaultValue, QVariant(QStringLiteral("3")));
    EXPECT_EQ(amount.minimum, QVariant(QStringLiteral("0")));
    EXPECT_EQ(amount.maximum, QVariant(QStringLiteral("10")));
    EXPECT_EQ(amount.singleStep, QVariant(QStringLiteral("2")));
    EXPECT_EQ(amount.role, MetaProperty::RoleNone);
    EXPECT_FALSE(amount.variable);
    // A parameter given by name alone gets the type int and no valid default. Its role comes from
    // the name: "width" has one, while "amount" above has RoleNone.
    MetaProperty const width = blend->properties.value("width");
    EXPECT_EQ(width.type, "int");
    EXPECT_EQ(width.role, MetaProperty::RoleWidth);
    EXPECT_FALSE(width.defaultValue.isValid());

    auto move = meta<MetaMethod>("Move");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->context, "Vx_Kro_Widget");
    // Macro alone makes a method inline; for Jump, the Inline = false written after Macro wins.
    EXPECT_TRUE(move->isInline);
    EXPECT_EQ(move->returnType, "void");
    auto jump = meta<MetaMethod>("Jump");
    ASSERT_TRUE(jump);
    EXPECT_FALSE(jump->isInline);
    // Jump names no context, so it gets void, just as Move gets void for the return type it leaves
    // out.
    EXPECT_EQ(jump->context, "void");

    EXPECT_TRUE(meta<MetaUpdateFunction>("Tick"));
    auto draw = meta<MetaRenderFunction>("Draw");
    ASSERT_TRUE(draw);
    // Draw is buffered and has a return type like Blend, yet a render function gets no _initial
    // property.
    EXPECT_FALSE(draw->properties.contains("_initial"));
    // The parameter x belongs to Draw, the nearest function above it, and not to Tick.
    EXPECT_EQ(draw->parameters, QStringList({"x"}));
}

// Covers the member kinds of a logic object, how ReadOnly, Hidden, Static and Private affect them,
// and the comments that turn into descriptions.
TEST_F(AnnotationKindsTest, LogicObjectCollectsConnectorsAndMembers)
{
    parseClean(QStringLiteral("// Counts pulses\n"
                              "KRO_LOGIC(Counter, Compact, DefaultSignal = Overflow)\n"
                              "\t// Adds one\n"
                              "\tKRO_SLOT(Increment, DisplayName = \"Add One\")\n"
                              "\tKRO_SIGNAL(Overflow)\n"
                              "\tKRO_OUTPUT(Count, Type = vx_int16_t)\n"
                              "\tKRO_WRITER(Reset)\n"
                              "\tKRO_INPUT(Step, Type = vx_int16_t, Default = 1)\n"
                              "\tKRO_VARIABLE(Total, ReadOnly)\n"
                              "\tKRO_VARIABLE(Shown, ReadOnly, Hidden = false)\n"
                              "\tKRO_PARAMETER(Fixed, ReadOnly, Static)\n"
                              "\tKRO_VARIABLE(Scratch, Private)\n"
                              "KRO_END()\n"
                              "KRO_LOGIC(Plain, Compact = false, Callback)\n"));
    auto counter = meta<MetaLogicObject>("Counter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->description, "Counts pulses");
    // Logic objects have no callback unless the key asks for it, as Plain does below; for actors
    // the default is the opposite.
    EXPECT_FALSE(counter->callback);
    // One Compact key sets both flags, and Compact = false on Plain leaves both unset.
    EXPECT_TRUE(counter->compact);
    EXPECT_TRUE(counter->compactSlots);
    EXPECT_EQ(counter->defaultSignal, "Overflow");
    EXPECT_EQ(counter->group, "_GroupUserLogic");
    EXPECT_EQ(counter->slotCallbacks.value("Increment").displayName, "Add One");
    // The indented comment above the slot describes the slot alone; the one above KRO_LOGIC went
    // to the object.
    EXPECT_EQ(counter->slotCallbacks.value("Increment").description, "Adds one");
    EXPECT_EQ(counter->signalCallbacks.keys(), QList<QString>({"Overflow"}));
    EXPECT_EQ(counter->outputVariables.value("Count").type, "vx_int16_t");
    // A writer without a Type key is an int, like a parameter without one.
    EXPECT_EQ(counter->writerVariables.value("Reset").type, "int");

    MetaProperty const step = counter->properties.value("Step");
    EXPECT_EQ(step.defaultValue, QVariant(QStringLiteral("1")));
    // KRO_INPUT shares its id with KRO_PARAMETER, so Step is a plain property and not a variable.
    EXPECT_FALSE(step.variable);
    // ReadOnly on a variable also makes it hidden and internal, though the header asks for
    // neither.
    MetaProperty const total = counter->properties.value("Total");
    EXPECT_TRUE(total.variable);
    EXPECT_TRUE(total.readOnly);
    EXPECT_TRUE(total.hidden);
    EXPECT_TRUE(total.internal);
    // Hidden = false lifts only the hiding; the variable remains internal.
    MetaProperty const shown = counter->properties.value("Shown");
    EXPECT_FALSE(shown.hidden);
    EXPECT_TRUE(shown.internal);
    // On a parameter, ReadOnly brings neither hidden nor internal, unlike on the variables above.
    MetaProperty const fixed = counter->properties.value("Fixed");
    EXPECT_TRUE(fixed.readOnly);
    EXPECT_FALSE(fixed.hidden);
    EXPECT_FALSE(fixed.internal);
    EXPECT_TRUE(fixed.isStatic);
    // A private variable is read without a message but leaves no property behind.
    EXPECT_FALSE(counter->properties.contains("Scratch"));
    // The members follow the built-in properties in the order written.
    QList<QString> const names = counter->properties.keys();
    // Only the last four keys are compared, so the test does not depend on how many built-in
    // properties come first.
    EXPECT_EQ(names.mid(names.size() - 4), QList<QString>({"Step", "Total", "Shown", "Fixed"}));

    auto plain = meta<MetaLogicObject>("Plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->compact);
    EXPECT_FALSE(plain->compactSlots);
    EXPECT_TRUE(plain->callback);
}

// Two actors differ in their slot: Update counts as activity and Start does not, which decides
// whether _active is shown.
TEST_F(AnnotationKindsTest, ActorsShowActivityOnlyWithAnActiveSlot)
{
    parseClean(QStringLiteral("KRO_ACTOR(Blinker, Callback = 0)\n"
                              "KRO_SLOT(Update)\n"
                              "KRO_ACTOR(Starter)\n"
                              "KRO_SLOT(Start)\n"));
    auto blinker = meta<MetaActorObject>("Blinker");
    ASSERT_TRUE(blinker);
    // The key is written as Callback = 0, so 0 reads as false; Starter omits the key and has a
    // callback.
    EXPECT_FALSE(blinker->callback);
    EXPECT_FALSE(blinker->properties.value("_active").hidden);
    EXPECT_EQ(blinker->properties.value("_color").defaultValue.value<QColor>(), QColor(222, 195, 46));
    EXPECT_EQ(blinker->group, "_GroupUserActors");
    auto starter = meta<MetaActorObject>("Starter");
    ASSERT_TRUE(starter);
    EXPECT_TRUE(starter->callback);
    // The property still exists for an actor without an active slot; it is only hidden.
    EXPECT_TRUE(starter->properties.value("_active").hidden);
}

// One macro family yields three kinds of object, told apart here by group, colour and allocation.
TEST_F(AnnotationKindsTest, WidgetsLayoutsAndPages)
{
    parseClean(QStringLiteral("KRO_WIDGET(Button, X = 10, Y = 20, Width = 120, Height = 40)\n"
                              "KRO_SLOT(Render)\n"
                              "KRO_WIDGET(Stack, Layout, BackToFront)\n"
                              "KRO_PAGE(Home, Page)\n"));
    auto button = meta<MetaWidgetObject>("Button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superTypeName, "_Widget");
    EXPECT_FALSE(button->layout);
    // The geometry keys become defaults of the built-in properties and are compared with integers,
    // unlike the string defaults of parameters.
    EXPECT_EQ(button->properties.value("_widgetX").defaultValue, QVariant(10));
    EXPECT_EQ(button->properties.value("_widgetY").defaultValue, QVariant(20));
    EXPECT_EQ(button->properties.value("_widgetWidth").defaultValue, QVariant(120));
    EXPECT_EQ(button->properties.value("_widgetHeight").defaultValue, QVariant(40));
    EXPECT_EQ(button->group, "_GroupUserWidgets");
    EXPECT_EQ(button->properties.value("_allocation").defaultValue, QVariant(QStringLiteral("Static")));

    auto stack = meta<MetaWidgetObject>("Stack");
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->layout);
    EXPECT_TRUE(stack->backToFront);
    // A layout keeps the _allocation property but hides it and marks it internal, while a plain
    // widget has it set to Static.
    EXPECT_TRUE(stack->properties.value("_allocation").hidden);
    EXPECT_TRUE(stack->properties.value("_allocation").internal);
    EXPECT_EQ(stack->properties.value("_color").defaultValue.value<QColor>(), QColor(133, 68, 165));
    EXPECT_EQ(stack->group, "_GroupUserLayouts");
    // Stack gives no Width, so the default is a valid 0 rather than an unset value.
    EXPECT_EQ(stack->properties.value("_widgetWidth").defaultValue, QVariant(0));

    auto home = meta<MetaWidgetObject>("Home");
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->layout);
    // KRO_PAGE has the same id as KRO_WIDGET, and this line carries the Page key too; the result
    // is allocated lazily and is no layout.
    EXPECT_EQ(home->properties.value("_allocation").defaultValue, QVariant(QStringLiteral("Lazy")));
    EXPECT_EQ(home->properties.value("_color").defaultValue.value<QColor>(), QColor(176, 33, 34));
    EXPECT_EQ(home->group, "_GroupUserPages");
}

// The application reaches the parser's own record and its signal, but not the catalogue.
TEST_F(AnnotationKindsTest, ApplicationIsRecordedButNotRegistered)
{
    parseClean(QStringLiteral("KRO_APPLICATION(App, Callback)\n"
                              "KRO_SLOT(Start)\n"));
    EXPECT_FALSE(library->get("App"));
    // Looking up the whole group of the header shows that nothing was registered under another
    // name either.
    EXPECT_TRUE(library->list(path).isEmpty());
    EXPECT_TRUE(parser->hasApplication());
    // Comparing the whole list also proves that the change was signalled exactly once.
    EXPECT_EQ(applicationChanges, QList<bool>({true}));
}

// A category takes no members, so nothing stays open after its line.
TEST_F(AnnotationKindsTest, CategoryIsAGroupAndClosesAtOnce)
{
    parseClean(QStringLiteral("KRO_CATEGORY(Gauges, DisplayName = \"Gauges\")\n"));
    auto gauges = meta<MetaObjectGroup>("Gauges");
    ASSERT_TRUE(gauges);
    EXPECT_EQ(gauges->displayName, "Gauges");
    // The slot finds no open object to join, because Dials was closed on its own line, and so the
    // parse fails.
    EXPECT_FALSE(parse(QStringLiteral("KRO_CATEGORY(Dials)\nKRO_SLOT(Turn)\n")));
}

TEST_F(AnnotationKindsTest, IconsComeFromTheKindOrTheIconKey)
{
    // A function's own icon is the catalogue's script icon; the test
    // resources hold a blue custom one.
    parseClean(QStringLiteral("KRO_FUNCTION(Plain)\n"
                              "KRO_FUNCTION(Custom, Icon = \":/icons/custom.png\")\n"
                              "KRO_FUNCTION(NoIcon, Icon = \"\")\n"));
    // QIcon has no equality operator, so icons are compared by the images they render at one size.
    const QImage script = QIcon(QStringLiteral(":/icons/script.png")).pixmap(16, 16).toImage();
    // Without this check a missing resource would give a null image, and a function without an
    // icon would then match it.
    ASSERT_FALSE(script.isNull());
    EXPECT_EQ(meta<MetaFunction>("Plain")->icon.pixmap(16, 16).toImage(), script);
    EXPECT_EQ(iconColour(meta<MetaFunction>("Custom")->icon), 0x0000ffu);
    EXPECT_TRUE(meta<MetaFunction>("NoIcon")->icon.isNull());
}

} // namespace
