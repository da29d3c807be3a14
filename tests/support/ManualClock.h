#pragma once

#include "platform/Clock.h"

namespace vireloop::test {

// A clock that moves only when the test says so.
class ManualClock final : public Clock
{
public:
    qint64 monotonicMs() const override { return m_monotonic; }
    qint64 wallMs() const override { return m_wall; }

    // Moves both readings forward.
    void advance(qint64 ms)
    {
        m_monotonic += ms;
        m_wall += ms;
    }
    void setWallMs(qint64 ms) { m_wall = ms; }

private:
    qint64 m_monotonic = 1'000'000;
    qint64 m_wall = 1'700'000'000'000;
};

} // namespace vireloop::test
