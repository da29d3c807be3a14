#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Milliseconds on the data logger's clock, from which pauses of recording are
// cut out.
using TimestampMs = qint64;

// The widest time the logger holds, about 285 000 years either way. Times
// from outside (frames, files) beyond it are refused; within it, the sum or
// difference of a few times cannot overflow and a double carries each one
// exactly.
inline constexpr TimestampMs MaxTimestampMs = TimestampMs(1) << 53;

namespace kv {

[[nodiscard]] constexpr bool isHeldTimestamp(TimestampMs t)
{
    return t >= -MaxTimestampMs && t <= MaxTimestampMs;
}

[[nodiscard]] constexpr TimestampMs clampTimestamp(TimestampMs t)
{
    return std::clamp(t, -MaxTimestampMs, MaxTimestampMs);
}

// Clamped before the conversion, which is undefined out of range; NaN is 0.
[[nodiscard]] inline TimestampMs timestampFromDouble(double ms)
{
    if (std::isnan(ms))
        return 0;
    return TimestampMs(std::clamp(ms, -double(MaxTimestampMs), double(MaxTimestampMs)));
}

} // namespace kv
