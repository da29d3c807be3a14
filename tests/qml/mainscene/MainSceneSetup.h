#pragma once

#include "QuickTestFixture.h"

// Gives every test engine the context objects of a window: the program's
// settings, saved logins and telemetry client, and the QML stand-ins of
// StandIns.qml for the rest.
class MainSceneSetup : public vireloop::test::QuickTestFixture
{
    Q_OBJECT

protected:
    void publishTo(QQmlContext& context) override;
};
