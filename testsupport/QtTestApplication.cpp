// Every test of a Qt-side library runs inside one headless application:
// icons, palettes and undo stacks need it.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class QtTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "loomwright-tests";
        static char* argv[] = {name, nullptr};
#if defined(__SANITIZE_ADDRESS__)
        // Qt's offscreen platform never frees the screen and cursor it makes
        // here; the leak check leaves out these start-up allocations (none
        // of ours happen in there).
        __lsan_disable();
#endif
        m_Application = std::make_unique<QApplication>(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    void TearDown() override
    {
        m_Application.reset();
    }

private:
    std::unique_ptr<QApplication> m_Application;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtTestApplication);

} // namespace
