#pragma once

#include "TestEnvironment.h"

class QObject;

namespace vireloop::test {

// Runs the Qt Quick Test files of sourceDir with setup as their setup object
// (its applicationAvailable, qmlEngineAvailable and cleanupTestCase slots),
// and ends as exitCode() says.
[[nodiscard]] int runQuickTest(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup);

} // namespace vireloop::test

// The main of a Qt Quick Test executable: the test environment first, then
// the setup object, then the run of the files of QUICK_TEST_SOURCE_DIR.
#define VIRELOOP_QUICK_TEST_MAIN(name, Setup)                                                      \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        vireloop::test::prepareEnvironment();                                                      \
        Setup setup;                                                                               \
        return vireloop::test::runQuickTest(argc, argv, name, QUICK_TEST_SOURCE_DIR, &setup);      \
    }
