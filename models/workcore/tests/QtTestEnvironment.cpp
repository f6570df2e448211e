#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Icons and undo stacks need an application object; one lives for the whole
// test run.
class QtTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "loomwright_tests";
            static char* argv[] = {name, nullptr};
            m_App = new QApplication(argc, argv);
        }
    }

    void TearDown() override
    {
        delete m_App;
        m_App = nullptr;
    }

private:
    QApplication* m_App = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment());

} // namespace
