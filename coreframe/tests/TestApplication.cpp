// Every test runs inside one headless GUI application: icons and palettes
// need it.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace {

class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A platform that is already set wins. The variable must be set before the application is
        // constructed, which reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps referring to argc and argv, so they are static and outlive this
        // call.
        static int argc = 1;
        static char name[] = "CoreframeTests";
        static char* argv[] = {name, nullptr};
        m_Application = std::make_unique<QGuiApplication>(argc, argv);
    }

    void TearDown() override { m_Application.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_Application;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
