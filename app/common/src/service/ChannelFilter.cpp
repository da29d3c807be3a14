#include "service/ChannelFilter.h"

#include <cmath>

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

void ChannelFilter::clear()
{
    m_state.clear();
}
