// The runner's build job on 50 C files shaped like generated sources: each
// declares a context struct, a handful of functions with branches and
// loops, and the simulation block (create, destroy, setters). One iteration
// is one build message answered by its final build status.
#include "SimMessageTypes.h"
#include "SimMessageWriter.h"
#include "SimRunner.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The number n goes into the struct name and into each function name, so the external functions of
// different files stay distinct: file 3 defines Node3_Start, file 4 Node4_Start.
QByteArray generatedFile(int n)
{
    QByteArray text;
    QByteArray const T = "Node" + QByteArray::number(n);
    text += "#include <stdint.h>\n#include <stdlib.h>\n#include <string.h>\n\n";
    text += "typedef struct " + T + " {\n";
    for (int f = 0; f < 12; ++f)
        text += "\tint32_t field" + QByteArray::number(f) + ";\n";
    text += "\tfloat ratio;\n\tuint8_t flags[16];\n} " + T + ";\n\n";
    text += "static int32_t " + T
        + "_Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }\n\n";
    for (char const* slot : {"Start", "Update", "Render", "Idle", "End"}) {
        text += "void " + T + "_" + slot + "(" + T + " *context)\n{\n";
        text += "\tint32_t i;\n\tfor (i = 0; i < 16; ++i) {\n";
        text += "\t\tswitch (context->flags[i] & 3) {\n";
        text += "\t\tcase 0: context->field0 += i; break;\n\t\tcase 1: context->field1 -= i; break;\n";
        text += "\t\tcase 2: context->field2 = " + T + "_Clamp(context->field2 * 3, -100, 100); break;\n";
        text += "\t\tdefault: context->ratio = context->ratio * 0.5f + (float)i; break;\n\t\t}\n\t}\n";
        text += "\tif (context->field3 > context->field4 && context->field5 != 0)\n";
        text += "\t\tcontext->field6 = context->field3 / context->field5;\n}\n\n";
    }
    // This block takes effect only in a compile that defines KRO_SIMULATION. The create function
    // runs Start on a zeroed context, so each flag selects case 0 and the division by field5 is
    // skipped.
    text += "#ifdef KRO_SIMULATION\n";
    text += "void *" + T + "__Create__KRO(void) { " + T + " *c = calloc(1, sizeof *c); " + T
        + "_Start(c); return c; }\n";
    text += "void " + T + "__Destroy__KRO(void *context) { free(context); }\n";
    // The bound must match the field loop above, or a setter would name a member that the struct
    // does not have.
    for (int f = 0; f < 12; ++f)
        text += "void " + T + "__Set_field" + QByteArray::number(f) + "__KRO(void *context, int32_t value) { ((" + T
            + " *)context)->field" + QByteArray::number(f) + " = value; }\n";
    text += "#endif\n";
    // Only file 0 defines main, so the 50 files together hold exactly one.
    if (n == 0)
        text += "int main(void) { return 0; }\n";
    return text;
}

void BM_Build50GeneratedFiles(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The statics also let the benchmark library call this function several times with one
    // application.
    static int argc = 1;
    static char name[] = "SimRunnerBuildBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    qputenv("KRO30_TINYCC", SIMRUNNER_TINYCC_DIR);

    // Declared before the runner, the directory is removed only after the runner has been
    // destroyed.
    QTemporaryDir dir;
    TestHost host;
    SimRunner::Options options;
    options.heartbeat = false;
    options.terminate = [](int) {};
    SimRunner runner(host.serverName(), options);
    host.waitConnected();
    for (int n = 0; n < 50; ++n) {
        QString const path = dir.filePath(QStringLiteral("node%1.c").arg(n));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(generatedFile(n));
        // Closing flushes the text to disk before the message goes out, which carries only the
        // path.
        file.close();
        SimMessageWriter w(PortalMessageType::UpdateFile);
        host.send(w.string(path).finish());
    }

    int failures = 0;
    for (auto _ : state) {
        // The message count is taken before the build is sent, so the wait starts behind the
        // statuses of earlier iterations.
        int const from = host.messages.size();
        host.sendPlain(PortalMessageType::Build);
        int const status = host.waitForBuildEnd(from, 60000);
        failures += status != BuildSucceeded;
    }
    if (failures)
        state.SkipWithError("a build did not succeed");
}
// Wall time is measured because the CPU time of this thread would leave out the time spent waiting
// for the build.
BENCHMARK(BM_Build50GeneratedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
