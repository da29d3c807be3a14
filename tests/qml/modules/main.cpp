/*
 * Runs the QML module tests with QmlTestSetup as setup object, preparing the environment before
 * anything else is created.
 */
#include <QtQuickTest>

#include "QmlTestSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    QmlTestSetup setup;
    vireloop::test::countCases();
    return vireloop::test::exitCode(
        quick_test_main_with_setup(argc, argv, "qmlmodules", QUICK_TEST_SOURCE_DIR, &setup));
}
