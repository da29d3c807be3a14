/*
 * Keeps the last arrival time per channel and turns it into an age; a pause freezes now(), and a
 * resume adds the paused length to the stored arrivals so that ages go on from where they stopped.
 */
#include "ChannelStatusAging.h"

#include "platform/Clock.h"
#include "core/InternalCheck.h"

ChannelStatusAging::ChannelStatusAging(const Clock* clock) : m_clock(clock)
{
    KV_CHECK(m_clock);
}

qint64 ChannelStatusAging::now() const
{
    return m_paused ? m_pausedAt : m_clock->monotonicMs();
}

std::optional<qint64> ChannelStatusAging::ageMs(KorvanId id, qint64 now) const
{
    const auto it = m_arrival.constFind(id);
    if (it == m_arrival.cend())
        return std::nullopt;
    return now - it.value();
}

bool ChannelStatusAging::setPaused(bool paused)
{
    const qint64 length = setPausedShift(paused);
    if (length < 1)
        return false;
    for (auto it = m_arrival.begin(); it != m_arrival.end(); ++it)
        it.value() += length;
    return true;
}

qint64 ChannelStatusAging::setPausedShift(bool paused)
{
    if (paused == m_paused)
        return 0;
    if (paused) {
        m_pausedAt = m_clock->monotonicMs();
        m_paused = true;
        return 0;
    }
    // Paused at 1000 and resumed at 4000 gives 3000: an arrival at 900 moves to 3900 and is still
    // 100 ms old.
    const qint64 length = m_clock->monotonicMs() - m_pausedAt;
    m_paused = false;
    return length < 1 ? 0 : length;
}
