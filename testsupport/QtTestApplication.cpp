// Every test of a Qt-side library runs inside one headless application:
// icons, palettes and undo stacks need it.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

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
        m_Application = std::make_unique<QApplication>(argc, argv);
    }

    void TearDown() override { m_Application.reset(); }

private:
    std::unique_ptr<QApplication> m_Application;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtTestApplication);

} // namespace
