// Simulation wrappers: the struct text, the wrappers of user render
// functions, and both compiled and driven the way the simulation runner does.
#include "CodesmithFixture.h"

#include <QStandardPaths>
#include <QTextStream>

namespace {

// Wrapper text is obtained in two ways: simulationOf() gives the complete output for a library
// entry, structText() only the struct with its accessors, Create and Destroy. compileAndRun() then
// proves that such text works as C.
class SimulationWrapperTest : public CodesmithFixture
{
protected:
    // The name is used twice, as the library key and as the name written into the wrapper, so it
    // must belong to an entry the fixture has loaded.
    QString simulationOf(QString const& name)
    {
        QString text;
        QTextStream out(&text);
        out.setCodec("UTF-8");
        codesmith->generateSimulation(name, library->get(name), out);
        out.flush();
        return text;
    }

    // Needs no library entry: name and fields are free, so a test can choose exactly the
    // combination it wants to see.
    static QString structText(QString const& name, LogicCodesmith::FieldMap const& fields, bool withInstance)
    {
        QString text;
        QTextStream out(&text);
        LogicCodesmith::generateSimulationStruct(name, fields, out, withInstance);
        out.flush();
        return text;
    }

    // Compiles `main.c` with KRO_SIMULATION and runs it with gcc, then with
    // tcc when it is installed.
    void compileAndRun(QString const& source)
    {
        QString const main = writeFile("main.c", source);
        QString const gcc = QStandardPaths::findExecutable("gcc");
        // gcc is required, while a missing tcc merely skips the second half. An ASSERT in here
        // leaves only this helper, not the calling test.
        ASSERT_FALSE(gcc.isEmpty());
        QString const binary = dir.filePath("main");
        int code = 0;
        // -Werror makes any warning in the generated text a failure. KRO_SIMULATION opens the
        // #ifdef around complete wrappers, and the temporary directory is on the include path so
        // that `main.c` can include the `simulation.c` a test wrote beforehand.
        QString output = run(gcc,
            {"-std=c11", "-Wall", "-Werror", "-DKRO_SIMULATION", "-I", frameworkDir(), "-I", fixturesDir(), "-I",
                dir.path(), "-o", binary, main},
            code);
        // Stops here when compiling failed, since there would be no binary to run.
        ASSERT_EQ(code, 0) << output.toStdString();
        output = run(binary, {}, code);
        EXPECT_EQ(code, 0) << output.toStdString();
        // The programs print "done" only when they counted no failures, so this also shows that
        // the run got as far as its last check.
        EXPECT_TRUE(output.contains("done")) << output.toStdString();

        QString const tcc = QStandardPaths::findExecutable("tcc");
        if (tcc.isEmpty())
            return;
        // With -run tcc compiles and executes in one step, so this one exit code covers both.
        output = run(tcc,
            {"-Werror", "-DKRO_SIMULATION", "-I", frameworkDir(), "-I", fixturesDir(), "-I", dir.path(), "-run", main},
            code);
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("done")) << output.toStdString();
    }
};

TEST_F(SimulationWrapperTest, StructWithInstance)
{
    // Each field maps to its C type and its initial value, both as C source text. The expected
    // text lists speed before gear, so the map has to keep insertion order; sorted keys would swap
    // them.
    LogicCodesmith::FieldMap fields;
    fields["speed"] = qMakePair(QStringLiteral("int"), QStringLiteral("5L"));
    fields["gear"] = qMakePair(QStringLiteral("vx_int16_t"), QStringLiteral("-2"));
    // The order inside Create matters. The initializer runs first, because it may reset the
    // members of the instance; only then are the owner and the getters stored. The getters take
    // `void *` so that the instance can call them with its Owner, which is the wrapper itself.
    EXPECT_EQ(structText("Car", fields, true),
        "typedef struct\n"
        "{\n"
        "\tCar Instance;\n"
        "\tint speed;\n"
        "\tvx_int16_t gear;\n"
        "} Car__KRO;\n"
        "\n"
        "int Car__Get_speed__KRO(void *context) { return ((Car__KRO *)context)->speed; }\n"
        "void Car__Set_speed__KRO(void *context, int value) { ((Car__KRO *)context)->speed = value; }\n"
        "vx_int16_t Car__Get_gear__KRO(void *context) { return ((Car__KRO *)context)->gear; }\n"
        "void Car__Set_gear__KRO(void *context, vx_int16_t value) { ((Car__KRO *)context)->gear = value; }\n"
        "\n"
        "void *Car__Create__KRO()\n"
        "{\n"
        "\tCar__KRO *context = (Car__KRO *)calloc(1, sizeof(Car__KRO));\n"
        "\tif (!context)\n"
        "\t{\n"
        "\t\treturn 0;\n"
        "\t}\n"
        "\tCar__Initializer(&context->Instance);\n"
        "\tcontext->Instance.Owner = context;\n"
        "\tcontext->speed = 5L;\n"
        "\tcontext->Instance.speed = Car__Get_speed__KRO;\n"
        "\tcontext->gear = -2;\n"
        "\tcontext->Instance.gear = Car__Get_gear__KRO;\n"
        "\treturn context;\n"
        "}\n"
        "\n"
        "void Car__Destroy__KRO(void *context)\n"
        "{\n"
        "\tfree(context);\n"
        "}\n"
        "\n");
}

TEST_F(SimulationWrapperTest, StructWithoutInstanceOrFields)
{
    LogicCodesmith::FieldMap fields;
    fields["x"] = qMakePair(QStringLiteral("int"), QStringLiteral("1L"));
    // Without an instance nothing calls back for the values, so the getters are left out; the
    // setters stay, since the driver still changes the fields.
    QString const plain = structText("F", fields, false);
    EXPECT_FALSE(plain.contains("Instance"));
    EXPECT_FALSE(plain.contains("__Get_"));
    EXPECT_TRUE(plain.contains("void F__Set_x__KRO(void *context, int value) { ((F__KRO *)context)->x = value; }\n"));

    // With no fields the accessor block is empty, but the blank lines around it remain, hence the
    // two empty lines before Create.
    QString const bare = structText("T", LogicCodesmith::FieldMap(), true);
    EXPECT_TRUE(bare.startsWith("typedef struct\n{\n\tT Instance;\n} T__KRO;\n\n\nvoid *T__Create__KRO()\n"));
    EXPECT_TRUE(bare.contains("\tif (!context)\n\t{\n\t\treturn 0;\n\t}\n"
                              "\tT__Initializer(&context->Instance);\n\tcontext->Instance.Owner = context;\n"
                              "\treturn context;\n"));
}

TEST_F(SimulationWrapperTest, RenderFunctionWrapperText)
{
    // The wrapper declares the function itself, between the include and the struct. Compare
    // Gauge_Background below, an inline function, which gets no such prototype.
    QString const text = simulationOf("Gauge_Draw");
    EXPECT_TRUE(text.startsWith("/* Simulation wrapper for 'Gauge_Draw' */\n\n#ifdef KRO_SIMULATION\n"
                                "#include <stdlib.h>\n#include \"Gauge.h\"\n\n"
                                "vx_int16_t Gauge_Draw(vx_int16_t, vx_fixed16_t, vx_uint8_t, Gauge_Font, char *);\n\n"
                                "typedef struct\n{\n"))
        << text.toStdString();
    // The level is written as whole part times 65536 plus fraction: 0 * 65536 + 0xc000 = 49152,
    // which is 0.75 of 65536. The compiled test below expects this same 49152.
    EXPECT_TRUE(text.contains("\tcontext->level = (0L * (1L << 16) + 0xc000L);\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\tcontext->style = GAUGE_ROUND;\n")) << text.toStdString();
    // The font's initial value is a function call, made each time Create runs, so a program using
    // the wrapper has to provide that function.
    EXPECT_TRUE(text.contains("\tcontext->font = Gauge_Font_Large();\n")) << text.toStdString();
    // Render passes the fields in parameter order and drops the return value of the function.
    EXPECT_TRUE(text.endsWith("void Gauge_Draw_Render(Gauge_Draw__KRO *context)\n{\n"
                              "\tGauge_Draw(context->x, context->level, context->style, context->font, "
                              "context->caption);\n}\n\n#endif /* KRO_SIMULATION */\n\n"))
        << text.toStdString();
}

TEST_F(SimulationWrapperTest, InlineRenderFunctionAndOtherKinds)
{
    // Compared as a whole because there are no parameters: the struct is empty, no accessors
    // appear and the call has no arguments.
    QString const inlined = simulationOf("Gauge_Background");
    EXPECT_EQ(inlined,
        "/* Simulation wrapper for 'Gauge_Background' */\n\n#ifdef KRO_SIMULATION\n"
        "#include <stdlib.h>\n#include \"Gauge.h\"\n\n"
        "typedef struct\n{\n} Gauge_Background__KRO;\n\n\n"
        "void *Gauge_Background__Create__KRO()\n{\n"
        "\tGauge_Background__KRO *context = (Gauge_Background__KRO *)calloc(1, sizeof(Gauge_Background__KRO));\n"
        "\tif (!context)\n\t{\n\t\treturn 0;\n\t}\n"
        "\treturn context;\n}\n\n"
        "void Gauge_Background__Destroy__KRO(void *context)\n{\n\tfree(context);\n}\n\n"
        "void Gauge_Background_Render(Gauge_Background__KRO *context)\n{\n\tGauge_Background();\n}\n\n"
        "#endif /* KRO_SIMULATION */\n\n");
    // For these entries the output consists of comments only, so it can be put into a source file
    // without adding any code.
    EXPECT_EQ(simulationOf("Gauge_Tick"), "/* Simulation wrapper for 'Gauge_Tick' */\n\n/* Not implemented */\n\n");
    EXPECT_EQ(simulationOf("Gauge_Probe"), "/* Simulation wrapper for 'Gauge_Probe' */\n\n/* Not implemented */\n\n");
}

TEST_F(SimulationWrapperTest, RenderWrapperCompilesAndCallsTheFunction)
{
    // Has to be written before compileAndRun(), because the program includes it.
    writeFile("simulation.c", simulationOf("Gauge_Draw"));
    // The program supplies its own Gauge_Draw, which records its arguments. The first render must
    // show the initial values (x 10, level 49152), the second the ones set in between (x 42, flat
    // style). Its definition takes level as vx_int32_t where the wrapper's prototype says
    // vx_fixed16_t, so it compiles only while both name the same type. Each `failures +=` line
    // adds 0 or 1.
    compileAndRun(
        "#include <stdio.h>\n"
        "#include <string.h>\n"
        "#include \"Gauge.h\"\n"
        "static const int largeFont = 1;\n"
        "Gauge_Font Gauge_Font_Large(void) { return &largeFont; }\n"
        "static int calls;\n"
        "static vx_int16_t seenX;\n"
        "static vx_int32_t seenLevel;\n"
        "static vx_uint8_t seenStyle;\n"
        "static Gauge_Font seenFont;\n"
        "static const char *seenCaption;\n"
        "vx_int16_t Gauge_Draw(vx_int16_t x, vx_int32_t level, vx_uint8_t style, Gauge_Font font, char *caption)\n"
        "{\n"
        "\t++calls; seenX = x; seenLevel = level; seenStyle = style; seenFont = font; seenCaption = caption;\n"
        "\treturn 0;\n"
        "}\n"
        "#include \"simulation.c\"\n"
        "int main(void)\n"
        "{\n"
        "\tint failures = 0;\n"
        "\tGauge_Draw__KRO *wrapper = (Gauge_Draw__KRO *)Gauge_Draw__Create__KRO();\n"
        "\tGauge_Draw_Render(wrapper);\n"
        "\tfailures += calls != 1 || seenX != 10 || seenLevel != 49152 || seenStyle != GAUGE_ROUND;\n"
        "\tfailures += seenFont != &largeFont;\n"
        "\tfailures += strcmp(seenCaption, \"Speed \\\"km/h\\\", // not a comment\") != 0;\n"
        "\tGauge_Draw__Set_x__KRO(wrapper, 42);\n"
        "\tGauge_Draw__Set_style__KRO(wrapper, GAUGE_FLAT);\n"
        "\tGauge_Draw_Render(wrapper);\n"
        "\tfailures += calls != 2 || seenX != 42 || seenStyle != GAUGE_FLAT;\n"
        "\tGauge_Draw__Destroy__KRO(wrapper);\n"
        "\tprintf(failures ? \"failed\\n\" : \"done\\n\");\n"
        "\treturn failures;\n"
        "}\n");
}

TEST_F(SimulationWrapperTest, InstanceWrapperBindsTheInputsToItsFields)
{
    // A type as the generator declares one: the owner first, inputs as
    // functions of the owner.
    LogicCodesmith::FieldMap fields;
    fields["speed"] = qMakePair(QStringLiteral("vx_int16_t"), QStringLiteral("5"));
    QString text;
    QTextStream out(&text);
    LogicCodesmith::generateSimulationStruct("Car", fields, out, true);
    out.flush();
    writeFile("simulation.c", text);
    // The program includes stdlib.h itself, because the bare struct text calls calloc and free
    // without including anything. Car and its initializer must come before the include, as the
    // wrapper uses both. The initializer clears `speed`, so a getter bound before it ran would be
    // lost. Reading 5 and then 77 through the same pointer shows that the instance sees the live
    // field, not a copy taken in Create.
    compileAndRun("#include <stdio.h>\n"
                  "#include <stdlib.h>\n"
                  "#include \"Vx_Kro_Types.h\"\n"
                  "typedef struct\n"
                  "{\n"
                  "\tvoid *Owner;\n"
                  "\tvx_int16_t (*speed)(void *context);\n"
                  "} Car;\n"
                  "void Car__Initializer(Car *context) { context->Owner = 0; context->speed = 0; }\n"
                  "#include \"simulation.c\"\n"
                  "int main(void)\n"
                  "{\n"
                  "\tint failures = 0;\n"
                  "\tCar__KRO *wrapper = (Car__KRO *)Car__Create__KRO();\n"
                  "\tCar *car = &wrapper->Instance;\n"
                  "\tfailures += car->Owner != wrapper || car->speed(car->Owner) != 5;\n"
                  "\tCar__Set_speed__KRO(wrapper, 77);\n"
                  "\tfailures += car->speed(car->Owner) != 77 || Car__Get_speed__KRO(wrapper) != 77;\n"
                  "\tCar__Destroy__KRO(wrapper);\n"
                  "\tprintf(failures ? \"failed\\n\" : \"done\\n\");\n"
                  "\treturn failures;\n"
                  "}\n");
}

} // namespace
