/*
 * Runs the "mainscene" QML tests from the source directory, with the setup outliving the whole
 * run.
 */
#include <QtQuickTest>

#include "MainSceneSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    MainSceneSetup setup;
    vireloop::test::countCases();
    return vireloop::test::exitCode(quick_test_main_with_setup(argc, argv, "mainscene", QUICK_TEST_SOURCE_DIR, &setup));
}
