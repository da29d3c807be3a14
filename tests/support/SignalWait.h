#pragma once

namespace vireloop::test {

// How long a test waits for something that happens over a socket or the event
// loop. Generous, so that a loaded machine slows a test down but never fails
// it; a passing test never waits this long.
inline constexpr int EventuallyMs = 20000;

} // namespace vireloop::test
