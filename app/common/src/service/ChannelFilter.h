#pragma once

#include <QHash>
#include <QObject>

#include <vector>

#include "core/BatchLayoutCache.h"
#include "core/KorvanId.h"

#include <utility>

class ChannelManager;

// \brief First-order low-pass step with per-channel state. The caller passes
// the time and the channel's time constant; the first finite sample of a
// channel passes unfiltered and seeds the state.
class ChannelFilter : public QObject
{
    Q_OBJECT

public:
    explicit ChannelFilter(ChannelManager* channelManager = nullptr, QObject* parent = nullptr);

    /// Returns the filtered value. NaN and infinite values pass unchanged and
    /// leave the state alone. rcSeconds 0 (or NaN) passes the value through.
    double filter(KorvanId id, quint64 nowMs, double value, double rcSeconds);
    /// The same for the value at a position of a batch, walked in order: the
    /// state of the id that held the position in the previous batch is
    /// found without a lookup.
    double filterInBatch(qsizetype position, KorvanId id, quint64 nowMs, double value, double rcSeconds);
    /// filter over n values of one channel in time order, its state looked up
    /// once: filtered[k] is NaN where raw[k] is NaN or infinite. Returns the
    /// smallest and largest finite raw value, {inf, -inf} when there is none.
    std::pair<float, float> filterSeries(KorvanId id, const qint64* timesMs, const float* raw, float* filtered,
                                         qsizetype n, double rcSeconds);
    /// Forgets every channel's state: the next value of each passes unfiltered.
    void clear();

    [[nodiscard]] ChannelManager* channelManager() const { return m_channelManager; }

private:
    struct State
    {
        quint64 lastSampleMs = 0; // 0: no sample yet
        double lastOutput = 0.0;
    };

    [[nodiscard]] int stateSlot(KorvanId id);
    static double step(State& state, quint64 nowMs, double value, double rcSeconds);

    std::vector<State> m_states;
    QHash<KorvanId, int> m_slots;
    BatchLayoutCache m_layout;
    ChannelManager* m_channelManager;
};
