#pragma once
// Shared by the fuzz targets: one application object for the whole run, no
// log output (libFuzzer runs millions of inputs), and bytes as Qt types.
#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

// The application of type App (QCoreApplication or QGuiApplication), made on
// first use and kept for the run.
template <typename App = QCoreApplication>
App& application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static App* app = [] {
        qInstallMessageHandler(dropMessage);
        return new App(argc, argv);
    }();
    return *app;
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken promise of the code under test: libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace fuzz
