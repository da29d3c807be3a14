#include "service/ChannelFilter.h"

#include <cmath>
#include <limits>

#include "core/SimdMinMax.h"

namespace {

// Without smoothing every finite value passes as it is but a zero, whose sign
// follows the value before. For n values without a finite zero and an
// extreme other than zero: filtered[k] = raw[k] where finite, else NaN, and
// the extremes of the finite values; false, with nothing written to trust,
// for any other input.
bool passThrough(const float* raw, float* filtered, qsizetype n, float& lo, float& hi)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    lo = Inf;
    hi = -Inf;
    bool zero = false;
    qsizetype k = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 nan = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    const __m128 zeros = _mm_setzero_ps();
    __m128 vlo = _mm_set1_ps(Inf);
    __m128 vhi = _mm_set1_ps(-Inf);
    __m128 vzero = zeros;
    for (; k + 4 <= n; k += 4) {
        const __m128 r = _mm_loadu_ps(raw + k);
        // r - r is 0 for finite r and NaN for NaN and infinities.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(r, r), zeros);
        _mm_storeu_ps(filtered + k, _mm_or_ps(_mm_and_ps(finite, r), _mm_andnot_ps(finite, nan)));
        vlo = _mm_min_ps(_mm_or_ps(_mm_and_ps(finite, r), _mm_andnot_ps(finite, vlo)), vlo);
        vhi = _mm_max_ps(_mm_or_ps(_mm_and_ps(finite, r), _mm_andnot_ps(finite, vhi)), vhi);
        vzero = _mm_or_ps(vzero, _mm_cmpeq_ps(r, zeros));
    }
    simd::foldMinMax(vlo, vhi, lo, hi);
    zero = _mm_movemask_ps(vzero) != 0;
#endif
    for (; k < n; ++k) {
        const float r = raw[k];
        if (!std::isfinite(r)) {
            filtered[k] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        filtered[k] = r;
        lo = r < lo ? r : lo;
        hi = r > hi ? r : hi;
        zero = zero || r == 0.0f;
    }
    return !zero && lo != 0.0f && hi != 0.0f;
}

} // namespace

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

std::pair<float, float> ChannelFilter::filterSeries(KorvanId id, const qint64* timesMs, const float* raw,
                                                    float* filtered, qsizetype n, double rcSeconds)
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    State& state = m_states[size_t(stateSlot(id))];
    quint64 lastMs = state.lastSampleMs;
    double last = state.lastOutput;
    const bool smoothing = rcSeconds > 0.0;
    if (!smoothing && std::isfinite(last) && passThrough(raw, filtered, n, lo, hi)) {
        // The state ends at the last finite value.
        for (qsizetype k = n - 1; k >= 0; --k) {
            if (std::isfinite(raw[k])) {
                state.lastSampleMs = quint64(timesMs[k]);
                state.lastOutput = raw[k];
                break;
            }
        }
        return {lo, hi};
    }
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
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
    m_states.clear();
    m_slots.clear();
    m_layout.clear();
}
