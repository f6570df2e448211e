// Every generated source compiles, against the framework's headers, with gcc
// in GNU C11 with all common warnings on and without a single warning, and
// in memory with libtcc as the simulation runner compiles it; both with and
// without KRO_SIMULATION.
#include "TccProgram.h"
#include "TestDocuments.h"

#include <QProcess>

namespace {

// Both helpers return the compiler's text, and an empty string means success. Tests compare it
// with "" so that a failure prints the diagnostics themselves.
class CompileTest : public TestDocuments
{
protected:
    // gcc's diagnostics; empty when the file compiled cleanly.
    QString compileWithGcc(QString const& source, bool simulation)
    {
        // Besides the framework and the fixtures, the test folder is on the include path, since
        // the generated headers of other types are written there. The object file is overwritten
        // by each run.
        QStringList arguments{QStringLiteral("-std=gnu11"), QStringLiteral("-Wall"), QStringLiteral("-c"),
            QStringLiteral("-I") + frameworkDir(), QStringLiteral("-I") + fixtureDir(),
            QStringLiteral("-I") + dir.path(), QStringLiteral("-o"), path(QStringLiteral("out.o")), source};
        if (simulation)
            arguments.prepend(QStringLiteral("-DKRO_SIMULATION"));
        QProcess gcc;
        gcc.start(QStringLiteral("gcc"), arguments);
        // A compiler that cannot be started or runs longer than 60 seconds ends up here, and the
        // text returned makes the comparison fail.
        if (!gcc.waitForFinished(60000))
            return QStringLiteral("gcc did not finish");
        QString const output = QString::fromUtf8(gcc.readAllStandardError() + gcc.readAllStandardOutput());
        if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
            return QStringLiteral("gcc failed:\n") + output;
        // A warning leaves the exit code at 0 but still produces output, so returning the output
        // makes warnings fail the test as errors do.
        return output;
    }

    // Include paths and the define are set before the file is added, because they apply while it
    // is compiled. The program is never relocated here: the source is compiled, not run. Warnings
    // come back through the final errors text even when adding the file succeeded.
    QString compileWithTcc(QString const& source, bool simulation)
    {
        TccProgram program;
        program.addIncludePath(frameworkDir());
        program.addIncludePath(fixtureDir());
        program.addIncludePath(dir.path());
        if (simulation)
            program.define(QStringLiteral("KRO_SIMULATION"));
        if (!program.addFile(source))
            return QStringLiteral("tcc failed:\n") + program.errors();
        return program.errors();
    }
};

TEST_F(CompileTest, EveryGeneratedSourceCompilesCleanlyWithGccAndTcc)
{
    for (GeneratedFiles const& files : generateAll()) {
        for (bool simulation : {false, true}) {
            // Names the document and the mode in every failure below, as the loops run the same
            // two checks for each source.
            SCOPED_TRACE(files.name.toStdString() + (simulation ? " with KRO_SIMULATION" : ""));
            EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
            EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
        }
    }
}

TEST_F(CompileTest, ActorChildWithItsWholeInterfaceWiredCompiles)
{
    // Counter is generated first, since the Host document places a child of that type and its
    // wires name Counter's inputs, signals, slots and outputs.
    generateType(counter(), QStringLiteral("Counter"));
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    auto enabled = addNode(d, "_LogicBlockInput", "Enabled", 0, {{"_type", "_Bool"}, {"default", true}});
    auto step = addNode(d, "_LogicBlockInput", "Step", 1, {{"_type", "int"}, {"default", 2}});
    auto last = addNode(d, "_LogicBlockVariable", "Last", 2, {{"_type", "int"}});
    auto bump = addNode(d, "_LogicBlockSignal", "Bumped", 3);
    auto go = addNode(d, "_LogicBlockSlot", "Go", 4);
    auto child = addActor(d, "Counter", "Inner", 0);
    auto output = addNode(d, "_LogicBlockOutput", "Twice", 5, {{"_type", "int"}});
    // One wire for each kind of member: inputs fed from the host, a signal passed on, a writer
    // that stores into a host variable, a slot called from a host slot, and an output read by a
    // host output.
    connect(d, enabled, "value", child, "_active", Connection::OutputInput);
    connect(d, step, "value", child, "Step", Connection::OutputInput);
    connect(d, child, "Changed", bump, "slot", Connection::SignalSlot);
    connect(d, child, "Report", last, "value", Connection::WriterVariable);
    connect(d, go, "signal", child, "Tick", Connection::SignalSlot);
    connect(d, child, "Doubled", output, "value", Connection::OutputInput);
    GeneratedFiles const files = generate(d, QStringLiteral("Host"));
    EXPECT_EQ(messageText().toStdString(), "");
    // The child's writer reaches the host through a function taking an untyped pointer; its body
    // stores the value in Last. The two lines after this check the calls in the other direction,
    // which pass the address of the embedded child.
    EXPECT_TRUE(files.source.contains(QStringLiteral("void Host_Inner_Report__Writer(void *c, int value)")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("\tcontext->Last = value;\n")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("\tCounter_Tick(&context->Inner);\n")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("\treturn Counter_Doubled(&context->Inner);\n")));
    for (bool simulation : {false, true}) {
        EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
        EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
    }
}

TEST_F(CompileTest, UserTextInCommentsAndAnnotationsCompiles)
{
    auto d = newDocument(QStringLiteral("_WidgetDocument"));
    // The text combines quotes, backslashes, separators and both comment marks. It ends in a
    // backslash, which in C would join the next line to a // comment.
    QString const hostile = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                              "e \"q\" a\\b, (x) = // */ /* '\\");
    d->setProperty(QStringLiteral("displayName"), hostile);
    d->setProperty(QStringLiteral("comment"), hostile);
    d->setProperty(QStringLiteral("category"), hostile);
    d->setProperty(QStringLiteral("defaultSignal"), hostile);
    d->setProperty(QStringLiteral("icon"), hostile);
    // The same text goes into a string default, a display name, a minimum and a comment, each of
    // which has its own way into the generated files.
    addNode(d, "_LogicBlockInput", "Text", 0,
        {{"_type", "char *"}, {"default", hostile}, {"_displayName", hostile}, {"_min", hostile},
            {"_comment", hostile}});
    // The value is a lone single quote, which has to be escaped inside a character constant, and
    // the comment would close a block comment if copied as it stands.
    addNode(d, "_LogicBlockVariable", "Letter", 1, {{"_type", "char"}, {"value", "'"}, {"_comment", "*/"}});
    GeneratedFiles const files = generate(d, QStringLiteral("Hostile"));
    for (bool simulation : {false, true}) {
        EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
        EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
    }
}

// The smallest input: with no nodes at all, the generated parts must still form a valid source.
TEST_F(CompileTest, EmptyApplicationCompiles)
{
    GeneratedFiles const files = generate(newDocument(QStringLiteral("_ApplicationDocument")), QStringLiteral("Bare"));
    for (bool simulation : {false, true}) {
        EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
        EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
    }
}

TEST_F(CompileTest, NamesThatAreCKeywordsStillCompile)
{
    // Most names here are C keywords. The name linux is not one, but gcc predefines it as a macro
    // in its GNU modes on Linux, which the gnu11 option selects.
    auto d = newDocument(QStringLiteral("_ActorDocument"));
    auto input = addNode(d, "_LogicBlockInput", "int", 0, {{"_type", "int"}, {"default", 1}});
    auto variable = addNode(d, "_LogicBlockVariable", "switch", 10, {{"_type", "int"}, {"access", "Public"}});
    auto writer = addNode(d, "_LogicVariableWriter", "Return", 20, {{"_type", "int"}});
    auto slot = addNode(d, "_LogicBlockSlot", "while", 30);
    addNode(d, "_LogicBlockSignal", "linux", 40);
    auto output = addNode(d, "_LogicBlockOutput", "sizeof", 50, {{"_type", "int"}});
    connect(d, input, "value", writer, "value", Connection::OutputInput);
    connect(d, writer, "target", variable, "value", Connection::WriterVariable);
    connect(d, slot, "signal", writer, "write", Connection::SignalSlot);
    connect(d, variable, "value", output, "value", Connection::VariableInput);

    GeneratedFiles const files = generate(d, QStringLiteral("return"));
    // The document's own name gets an underscore, while the input named int becomes int_1. The
    // local return_1 then takes the input's value by calling that member.
    EXPECT_TRUE(files.header.contains(QStringLiteral("} return_;"))) << files.header.toStdString();
    EXPECT_TRUE(files.header.contains(QStringLiteral("(* int_1)(void *context)")));
    EXPECT_TRUE(files.source.contains(QStringLiteral("int return_1 = context->int_1(owner);")));
    // Renaming is expected to give exactly one warning for the whole document, not one for each
    // name.
    EXPECT_EQ(countMessages(ErrorTypeWarning), 1) << messageText().toStdString();
    for (bool simulation : {false, true}) {
        EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
        EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
    }
}

// A value type is written into the C as it stands: a text that is no type
// is reported, naming its node, and "int" is used, so the source compiles.
TEST_F(CompileTest, TypeTextsThatAreNoTypesAreReportedAndReplaced)
{
    // Each text starts like a type or an expression but would end the declaration, add a second
    // one, leave a bracket open or bring in a comment if written out unchanged.
    for (char const* text : {"int;", "int x; int y", "int)", "int /* c */", "char[4]; int z", "a + b"}) {
        SCOPED_TRACE(text);
        QString const type = QString::fromLatin1(text);
        auto d = newDocument(QStringLiteral("_ActorDocument"));
        auto input = addNode(d, "_LogicBlockInput", "In", 0, {{"_type", type}});
        auto variable = addNode(d, "_LogicBlockVariable", "Var", 1, {{"_type", type}});
        auto neg = addNode(d, "_LogicOperatorUnary", "Neg", 2, {{"operator", "-"}, {"_type", type}});
        auto output = addNode(d, "_LogicBlockOutput", "Out", 3, {{"_type", type}});
        addNode(d, "_LogicBlockWriter", "Put", 4, {{"_type", type}});
        // Only the first watched type is bad; the plain int beside it must not be reported.
        auto watch = addNode(d, "_LogicWatcher", "Watch", 5, {{"variables", QVariantList{type, "int"}}});
        auto check = addNode(d, "_LogicBlockSlot", "Check", 6);
        connect(d, input, "value", neg, "value", Connection::OutputInput);
        connect(d, neg, "result", output, "value", Connection::OutputInput);
        connect(d, variable, "value", watch, "variables:0", Connection::VariableInput);
        connect(d, check, "signal", watch, "check", Connection::SignalSlot);
        GeneratedFiles const files = generate(d, QStringLiteral("Typed"));
        // Five nodes carry the bad type themselves and the watcher lists it once, which makes six
        // errors. Wires between them must not report it again.
        EXPECT_EQ(countMessages(ErrorTypeError), 6) << messageText().toStdString();
        for (char const* node : {"In", "Var", "Neg", "Out", "Put"}) {
            EXPECT_TRUE(messageText().contains(
                QStringLiteral("0 Type '%1' of '%2' is not a C type; 'int' is used").arg(type, QLatin1String(node))))
                << node << "\n"
                << messageText().toStdString();
        }
        EXPECT_TRUE(messageText().contains(
            QStringLiteral("0 Watched type '%1' of 'Watch' is not a C type; 'int' is used").arg(type)));
        for (bool simulation : {false, true}) {
            EXPECT_EQ(compileWithGcc(files.sourcePath, simulation).toStdString(), "");
            EXPECT_EQ(compileWithTcc(files.sourcePath, simulation).toStdString(), "");
        }
    }
}

} // namespace
