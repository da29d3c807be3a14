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
    if (paused == m_paused)
        return false;
    if (paused) {
        m_pausedAt = m_clock->monotonicMs();
        m_paused = true;
        return false;
    }
    const qint64 length = m_clock->monotonicMs() - m_pausedAt;
    m_paused = false;
    if (length < 1)
        return false;
    for (auto it = m_arrival.begin(); it != m_arrival.end(); ++it)
        it.value() += length;
    return true;
}
