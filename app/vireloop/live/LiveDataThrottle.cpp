/*
 * Incoming batches queue up, and a repeating timer drains them: each tick merges the queue from
 * newest to oldest, emits one batch and leaves the queue empty. The timer runs from construction
 * on, and a tick with nothing queued emits nothing. A rate change reaches the timer through the
 * class's own change signal.
 */
#include "LiveDataThrottle.h"

LiveDataThrottle::LiveDataThrottle(QObject* parent) : QObject(parent), m_timer(this)
{
    m_timer.setInterval(intervalMs(m_outputRateHz));
    connect(&m_timer, &QTimer::timeout, this, &LiveDataThrottle::outputTick);
    connect(this, &LiveDataThrottle::outputRateHzChanged, this,
            [this](int rateHz) { m_timer.setInterval(intervalMs(rateHz)); });
    m_timer.start();
}

int LiveDataThrottle::intervalMs(int rateHz)
{
    // Truncates to whole milliseconds: 25 Hz gives 40, 300 Hz gives 3. The setter's limit of 1000
    // Hz keeps the result from reaching 0.
    return static_cast<int>(1.0 / rateHz * 1000.0);
}

bool LiveDataThrottle::set_outputRateHz(int outputRateHz)
{
    if (outputRateHz < 1 || outputRateHz > 1000 || outputRateHz == m_outputRateHz)
        return false;
    m_outputRateHz = outputRateHz;
    emit outputRateHzChanged(m_outputRateHz);
    return true;
}

void LiveDataThrottle::inputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    m_pending.append({monotonicTimestampMs, std::move(data)});
}

void LiveDataThrottle::outputTick()
{
    if (m_pending.isEmpty())
        return;

    const qulonglong timestamp = m_pending.constLast().first;
    QList<std::pair<KorvanId, QVariant>> out = m_pending.constLast().second;
    if (m_pending.size() > 1) {
        // One hash lookup per value instead of a search through the output,
        // and room for every pending value at once.
        qsizetype total = 0;
        for (const auto& pending : std::as_const(m_pending))
            total += pending.second.size();
        out.reserve(total);
        m_seen.clear();
        m_seen.reserve(total);
        for (const auto& [id, value] : out)
            m_seen.insert(id);
        // Going backwards, the first value met for an id is its newest: {A=1, B=2} followed by
        // {A=3} gives A=3, B=2.
        for (qsizetype batch = m_pending.size() - 2; batch >= 0; --batch) {
            for (const auto& pair : std::as_const(m_pending.at(batch).second)) {
                if (!m_seen.contains(pair.first)) {
                    m_seen.insert(pair.first);
                    out.append(pair);
                }
            }
        }
    }
    // Emptied before the signal, so a batch that a receiver feeds back during the emit waits for
    // the next tick.
    m_pending.clear();
    emit outputValues(timestamp, out);
}
