#pragma once

#include <QHash>

#include <optional>

#include "core/KorvanId.h"

class Clock;

// \brief Arrival times of channel values on a monotonic clock, with a pause
// that stops the ages and, on resume, moves every arrival forward by the
// paused time. Shared by the objects that age channel statuses.
class ChannelStatusAging
{
public:
    explicit ChannelStatusAging(const Clock* clock);

    /// The current time for statuses: the clock, or the pause start while paused.
    [[nodiscard]] qint64 now() const;
    void markArrival(KorvanId id, qint64 now) { m_arrival.insert(id, now); }
    /// Age in ms at `now`; empty when no value has arrived for the id.
    [[nodiscard]] std::optional<qint64> ageMs(KorvanId id, qint64 now) const;
    [[nodiscard]] bool hasArrivals() const { return !m_arrival.isEmpty(); }
    [[nodiscard]] const QHash<KorvanId, qint64>& arrivals() const { return m_arrival; }
    [[nodiscard]] bool paused() const { return m_paused; }

    /// Returns true when a resume shifted the arrival times (paused 1 ms or more).
    bool setPaused(bool paused);
    /// The same for an owner that keeps arrival times of its own: returns the
    /// whole milliseconds by which a resume moves every arrival, 0 for none.
    qint64 setPausedShift(bool paused);
    void clear() { m_arrival.clear(); }

private:
    const Clock* m_clock;
    QHash<KorvanId, qint64> m_arrival;
    bool m_paused = false;
    qint64 m_pausedAt = 0;
};
