/*
 * Runs the "logsdownload" QML tests from the source directory and turns their result into the exit
 * code.
 */
#include <QtQuickTest>

#include "LogsDownloadSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    LogsDownloadSetup setup;
    vireloop::test::countCases();
    return vireloop::test::exitCode(
        quick_test_main_with_setup(argc, argv, "logsdownload", QUICK_TEST_SOURCE_DIR, &setup));
}
