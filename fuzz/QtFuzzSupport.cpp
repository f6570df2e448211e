#include "QtFuzzSupport.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The headless platform plugin keeps its screens where the leak checker
// cannot see them; they are made once, with the application.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

namespace fuzzsupport {

namespace {

void quietMessages(QtMsgType type, QMessageLogContext const&, QString const& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

void startApplication()
{
    // The models take their colours from the application's palette, so it
    // is a GUI application, on the headless platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_HASH_SEED", "0");
    if (!qEnvironmentVariableIsSet("FUZZ_QT_MESSAGES"))
        qInstallMessageHandler(quietMessages);
    static int count = 1;
    static char name[] = "fuzz";
    static char* arguments[] = {name, nullptr};
    static QGuiApplication application(count, arguments);
}

void fail(char const* what, QByteArray const& detail)
{
    std::fprintf(stderr, "\n*** %s\n%s\n", what, detail.constData());
    std::abort();
}

} // namespace fuzzsupport
