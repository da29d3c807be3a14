#pragma once

#include <QGuiApplication>

namespace bench {

// The application object the measured classes need (timers, posted events,
// Qt Quick scenes drawn off screen); created on first use and kept until exit.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vireloop-bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace bench
