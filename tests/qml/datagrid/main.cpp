/*
 * Runs the "datagrid" QML tests from the source directory, preparing the environment before the
 * setup object exists.
 */
#include <QtQuickTest>

#include "DataGridTestSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    DataGridTestSetup setup;
    vireloop::test::countCases();
    return vireloop::test::exitCode(quick_test_main_with_setup(argc, argv, "datagrid", QUICK_TEST_SOURCE_DIR, &setup));
}
