#pragma once

#include <QCoreApplication>

namespace bench {

// The application object the measured classes need (timers, posted events);
// created on first use and kept until exit.
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vireloop-bench";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

} // namespace bench
