/*
 * Runs the "logging" QML tests from the source directory with one LoggingTestSetup shared by them
 * all.
 */
#include <QtQuickTest>

#include "LoggingTestSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    LoggingTestSetup setup;
    vireloop::test::countCases();
    return vireloop::test::exitCode(quick_test_main_with_setup(argc, argv, "logging", QUICK_TEST_SOURCE_DIR, &setup));
}
