#include <QtQuickTest>

#include "MainSceneSetup.h"
#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vireloop::test::prepareEnvironment();
    MainSceneSetup setup;
    return quick_test_main_with_setup(argc, argv, "mainscene", QUICK_TEST_SOURCE_DIR, &setup);
}
