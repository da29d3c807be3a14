#pragma once

#include <QString>

namespace vireloop::test {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR at a fresh temporary folder, fixes LANG and turns the D-Bus
// session bus off, so a test never reads or writes the real user's settings
// or keyring. Call before the application object
// exists. The folder lives until the process ends.
void prepareEnvironment();

// The temporary home folder of this test process.
[[nodiscard]] QString testHome();

} // namespace vireloop::test

// QTEST_MAIN with the test environment prepared first. GUI application object.
#define VIRELOOP_TEST_MAIN(TestObject)           \
    int main(int argc, char** argv)              \
    {                                            \
        vireloop::test::prepareEnvironment();    \
        QApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }

// The same with a QCoreApplication, for tests that need no GUI.
#define VIRELOOP_TEST_MAIN_CORE(TestObject)   \
    int main(int argc, char** argv)           \
    {                                         \
        vireloop::test::prepareEnvironment(); \
        QCoreApplication app(argc, argv);     \
        TestObject tc;                        \
        QTEST_SET_MAIN_SOURCE_PATH            \
        return QTest::qExec(&tc, argc, argv); \
    }
