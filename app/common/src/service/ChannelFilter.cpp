#include "service/ChannelFilter.h"

#include <cmath>

ChannelFilter::ChannelFilter(ChannelManager* channelManager, QObject* parent)
    : QObject(parent)
    , m_channelManager(channelManager)
{}

int ChannelFilter::stateSlot(KorvanId id)
{
    const auto it = m_slots.constFind(id);
    if (it != m_slots.cend())
        return it.value();
    const int slot = int(m_states.size());
    m_states.emplace_back();
    m_slots.insert(id, slot);
    return slot;
}

double ChannelFilter::filter(KorvanId id, quint64 nowMs, double value, double rcSeconds)
{
    if (!std::isfinite(value))
        return value;
    return step(m_states[size_t(stateSlot(id))], nowMs, value, rcSeconds);
}

double ChannelFilter::filterInBatch(qsizetype position, KorvanId id, quint64 nowMs, double value, double rcSeconds)
{
    if (!std::isfinite(value))
        return value;
    const int slot = m_layout.slot(position, id, [this](KorvanId key) { return stateSlot(key); });
    return step(m_states[size_t(slot)], nowMs, value, rcSeconds);
}

double ChannelFilter::step(State& state, quint64 nowMs, double value, double rcSeconds)
{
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
    m_states.clear();
    m_slots.clear();
    m_layout.clear();
}
