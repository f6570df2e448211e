#pragma once

// What the Qt-side fuzz targets share: one headless application for the
// whole run, Qt's own messages kept quiet (a fuzzed document makes many), and
// a check that stops the run with a message when a promise is broken.

#include <QByteArray>

namespace fuzzsupport {

// Called from LLVMFuzzerInitialize. FUZZ_QT_MESSAGES=1 lets Qt's messages
// through.
void startApplication();

// A broken promise: says what, then aborts so that libFuzzer keeps the input.
[[noreturn]] void fail(char const* what, QByteArray const& detail = QByteArray());

#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzzsupport::fail("check failed: " #condition, ##__VA_ARGS__);                                           \
    } while (0)

} // namespace fuzzsupport
