#pragma once

#include <QtGlobal>

#include <cstdlib>

// Internal consistency checks that hold in every build. Q_ASSERT, and with it
// QList's bounds checks, is compiled out wherever QT_NO_DEBUG is defined,
// which Qt does for every build but Debug; assert follows NDEBUG. A failed
// KV_CHECK logs the condition and its place and ends the program whatever
// the build. Only a fault of the program can fail one, never outside input.

namespace kv {

[[noreturn]] inline void internalCheckFailed(const char* condition, const char* file, int line) noexcept
{
    qFatal("Internal check failed: %s (%s:%d)", condition, file, line);
    std::abort(); // the default handler has aborted already; a custom one may return
}

} // namespace kv

#define KV_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::kv::internalCheckFailed(#condition, __FILE__, __LINE__))
