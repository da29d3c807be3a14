#pragma once

#include <QList>
#include <QString>

#include <utility>

#include "TestRun.h"

namespace vireloop::test {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR at a fresh temporary folder, fixes LANG and LC_ALL (to
// C.UTF-8, or to VIRELOOP_TEST_LOCALE when that is set), turns the D-Bus
// session bus off and points FONTCONFIG_FILE at a font setup of its own, so
// a test never reads or writes the real user's settings or keyring and sees
// the same fonts on every machine. Programs the test starts inherit all of
// it. Call before the application object exists (it stops the process
// otherwise). The folder lives until the process ends.
void prepareEnvironment();

// The generic font families and the installed family each resolves to in
// the test environment.
[[nodiscard]] QList<std::pair<QString, QString>> genericFontFamilies();

// The temporary home folder of this test process.
[[nodiscard]] QString testHome();

} // namespace vireloop::test

// QTEST_MAIN with the test environment prepared first and a run whose every
// case skipped reported as skipped. GUI application object.
#define VIRELOOP_TEST_MAIN(TestObject)                \
    int main(int argc, char** argv)                   \
    {                                                 \
        vireloop::test::prepareEnvironment();         \
        QApplication app(argc, argv);                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);      \
        TestObject tc;                                \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return vireloop::test::exec(&tc, argc, argv); \
    }

// The same with a QCoreApplication, for tests that need no GUI.
#define VIRELOOP_TEST_MAIN_CORE(TestObject)           \
    int main(int argc, char** argv)                   \
    {                                                 \
        vireloop::test::prepareEnvironment();         \
        QCoreApplication app(argc, argv);             \
        TestObject tc;                                \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return vireloop::test::exec(&tc, argc, argv); \
    }
