/*
 * Runs the track view tests with ChannelFeed as setup object, after the environment has been
 * prepared.
 */
#include <QtQuickTest>

#include "ChannelFeed.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    ChannelFeed feed;
    vireloop::test::countCases();
    return vireloop::test::exitCode(quick_test_main_with_setup(argc, argv, "trackview", QUICK_TEST_SOURCE_DIR, &feed));
}
