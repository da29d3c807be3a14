/*
 * Runs Qt Quick Test with case counting switched on first, then translates its result.
 */
#include "QuickTestMain.h"

#include <QtQuickTest>

namespace vireloop::test {

int runQuickTest(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup)
{
    countCases();
    return exitCode(quick_test_main_with_setup(argc, argv, name, sourceDir, setup));
}

} // namespace vireloop::test
