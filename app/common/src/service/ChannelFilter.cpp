#include "service/ChannelFilter.h"

#include <cmath>
#include <limits>

ChannelFilter::ChannelFilter(ChannelManager* channelManager, QObject* parent)
    : QObject(parent)
    , m_channelManager(channelManager)
{}

double ChannelFilter::filter(KorvanId id, quint64 nowMs, double value, double rcSeconds)
{
    if (!std::isfinite(value))
        return value;

    State& state = m_state[id];
    double output = value;
    if (state.lastSampleMs != 0) {
        // Unsigned difference: a clock that went backwards gives a huge dt,
        // so the new value passes almost unchanged.
        const double dt = static_cast<double>(nowMs - state.lastSampleMs);
        double alpha = 1.0;
        if (rcSeconds > 0.0 && nowMs != state.lastSampleMs)
            alpha = dt / (rcSeconds * 1000.0 + dt);
        output = (1.0 - alpha) * state.lastOutput + alpha * value;
    }
    state.lastOutput = output;
    state.lastSampleMs = nowMs;
    return output;
}

std::pair<float, float> ChannelFilter::filterSeries(KorvanId id, const qint64* timesMs, const float* raw,
                                                    float* filtered, qsizetype n, double rcSeconds)
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    State& state = m_state[id];
    quint64 lastMs = state.lastSampleMs;
    double last = state.lastOutput;
    const bool smoothing = rcSeconds > 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const float r = raw[k];
        if (!std::isfinite(r)) {
            filtered[k] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        lo = r < lo ? r : lo;
        hi = r > hi ? r : hi;
        const quint64 nowMs = quint64(timesMs[k]);
        const double value = r;
        double output = value;
        if (lastMs != 0) {
            if (smoothing && nowMs != lastMs) {
                const double dt = static_cast<double>(nowMs - lastMs);
                const double alpha = dt / (rcSeconds * 1000.0 + dt);
                output = (1.0 - alpha) * last + alpha * value;
            } else if (value == 0.0 || !std::isfinite(last)) {
                // alpha 1: (1 - alpha) * last + alpha * value is the value
                // itself but for the sign of a zero and a non-finite last.
                output = 0.0 * last + value;
            }
        }
        last = output;
        lastMs = nowMs;
        filtered[k] = float(output);
    }
    state.lastSampleMs = lastMs;
    state.lastOutput = last;
    return {lo, hi};
}

void ChannelFilter::clear()
{
    m_state.clear();
}
