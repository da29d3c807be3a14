#pragma once

#include <QtGlobal>

// \brief Source of the current time for classes that age or stamp values.
// Production code uses `Clock::system()`; tests pass a clock they drive.
class Clock
{
public:
    virtual ~Clock() = default;

    /// Milliseconds on a monotonic clock; only differences are meaningful.
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;
    /// Milliseconds since 1970-01-01 UTC.
    [[nodiscard]] virtual qint64 wallMs() const = 0;

    /// The process-wide clock backed by the system's clocks.
    [[nodiscard]] static const Clock* system();
};
