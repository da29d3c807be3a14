#pragma once

#include "core/InternalCheck.h"
#include "service/datalogger/BlockExtremes.h"
#include "service/datalogger/MemoryBlock.h"
#include "service/datalogger/TimestampMs.h"
#include "service/datalogger/ValueRange.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// \brief The data logger's sample store: one ring of sample times shared by
// every channel and, per channel, the raw and the low-pass filtered value of
// each sample, the latest filtered value and the range of the values.
//
// Whoever owns it provides the locking. Ring positions k run from 0 (the
// oldest sample) to size() - 1 (the newest); the array index of a position is
// where that sample lives in the arrays. A channel exists
// from addChannel on; its arrays from the next stored sample until clear,
// which drops the samples and the arrays but keeps the channels and their
// latest values. The arrays lie in large blocks of their own, filtered and
// raw of a channel side by side, so that a stored sample touches few pages.
// New samples are staged row by row and reach the arrays a cache line at a
// time; every read of a channel's arrays first brings that channel's staged
// samples in, so readers see them as stored.
class SampleRing
{
public:
    static constexpr float MissingSample = std::numeric_limits<float>::quiet_NaN();

    explicit SampleRing(int capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    [[nodiscard]] int capacity() const { return int(m_timestamps.size()); }
    [[nodiscard]] int size() const { return m_length; }
    [[nodiscard]] int channelCount() const { return int(m_lastValues.size()); }
    // Channels with arrays behind them, the first channelCount() or none.
    [[nodiscard]] int storedChannelCount() const { return int(m_filtered.size()); }
    [[nodiscard]] bool timesAscending() const { return m_timesAscending; }

    // A new channel without a value; returns its index.
    int addChannel();
    void clear();
    // Only while empty: the next samples go into a ring of this size.
    void setCapacity(int capacity);
    // Replaces everything by n samples (n > 0), oldest first, with times
    // from times[0 .. n - 1] and the raw values of channel c from
    // raw(c)[0 .. n - 1]; filter(c, times, raw, filtered) writes the n
    // filtered values of channel c and returns the smallest and largest
    // finite raw value ({inf, -inf} when there is none), which become its
    // range. No channel has a latest value. The arrays' memory is used again
    // where it fits; new memory is written into, not cleared first. When
    // rawMemory holds every raw(c), the raw values stay where they are: the
    // ring takes rawMemory and leaves in its place the memory it took so at
    // its last load, or none.
    template <typename Raw, typename Filter>
    void load(const TimestampMs* times, int n, int channels, Raw&& raw, Filter&& filter,
              MemoryBlock* rawMemory = nullptr)
    {
        KV_CHECK(n > 0 && channels >= 0);
        resizeForLoad(n, channels, rawMemory != nullptr);
        assignLoaded(m_timestamps, times, n);
        m_timesAscending = std::is_sorted(m_timestamps.cbegin(), m_timestamps.cend());
        m_extremes.rebuildWhenRead(n, channels);
        if (rawMemory)
            std::swap(m_rawMemory, *rawMemory);
        else
            m_rawMemory = MemoryBlock();
        for (int c = 0; c < channels; ++c) {
            const float* from = raw(c);
            if (rawMemory)
                m_raw[size_t(c)] = inRawMemory(from, n);
            else
                std::copy(from, from + n, m_raw[size_t(c)]);
            setLoadedRange(c, filter(c, m_timestamps.constData(), m_raw[size_t(c)], m_filtered[size_t(c)]));
        }
        checkRing();
    }
    // For a loaded ring: refill(c, times, raw, filtered) writes the filtered
    // array of channel c from its raw one.
    template <typename Refill>
    void refilter(Refill&& refill)
    {
        KV_CHECK(m_startIndex == 0 && m_length == m_timestamps.size());
        for (int c = 0; c < storedChannelCount(); ++c) {
            checkChannel(c);
            refill(c, m_timestamps.constData(), m_raw[size_t(c)], m_filtered[size_t(c)]);
        }
        m_extremes.rebuildWhenRead(m_length, storedChannelCount());
    }

    // Stores a sample at time t, overwriting the oldest when full. The
    // channels the sample has get their values through setNewestValue; then
    // finishSample gives every other channel its latest value, raw and
    // filtered. Each channel's slot is thus written once.
    void push(TimestampMs t);
    void finishSample();
    // The newest sample's value of a channel, without a filtered value.
    void setNewestValue(int channel, float raw)
    {
        checkNewest(channel);
        m_stageRow[channel] = MissingSample;
        m_stageRow[storedChannelCount() + channel] = raw;
    }
    // The newest sample's value of a channel; the filtered value becomes its
    // latest and widens its range.
    void setNewestValue(int channel, float raw, double filtered)
    {
        checkNewest(channel);
        updateRange(channel, filtered, filtered);
        m_stageRow[channel] = float(filtered);
        m_stageRow[storedChannelCount() + channel] = raw;
        m_lastValues[channel] = filtered;
    }
    // Recomputes one channel's range from its held samples, one channel per
    // call in turn, so that a range shrinks again once its extremes are gone.
    void recomputeNextRange();

    // NaN when the channel has no value.
    [[nodiscard]] double latestValue(int channel) const
    {
        KV_CHECK(channel >= 0 && channel < m_lastValues.size());
        return m_lastValues.at(channel);
    }
    [[nodiscard]] const std::optional<ValueRange>& range(int channel) const
    {
        KV_CHECK(channel >= 0 && channel < m_valueRanges.size());
        return m_valueRanges.at(channel);
    }

    [[nodiscard]] int arrayIndex(int k) const
    {
        KV_CHECK(k >= 0 && k < m_length);
        const int i = m_startIndex + k;
        return i >= m_length ? i - m_length : i;
    }
    [[nodiscard]] TimestampMs timeAt(int k) const { return m_timestamps.at(arrayIndex(k)); }
    [[nodiscard]] TimestampMs oldestTime() const { return m_timestamps.at(m_startIndex); }
    [[nodiscard]] TimestampMs newestTime() const { return m_timestamps.at(m_writeIndex); }
    // Filtered value of a channel at ring position k.
    [[nodiscard]] float valueAt(int channel, int k) const { return values(channel)[arrayIndex(k)]; }

    // Per-block extremes of the filtered values, by array index; after a
    // load or refilter a channel's are built when first read.
    [[nodiscard]] const BlockExtremes& extremes() const { return m_extremes; }
    // Arrays by array index, capacity() long, for walks; see forEachArrayIndex.
    [[nodiscard]] const TimestampMs* times() const { return m_timestamps.constData(); }
    [[nodiscard]] const float* values(int channel) const
    {
        Q_ASSERT(channel >= 0 && channel < storedChannelCount());
        unstage(channel);
        return m_filtered[size_t(channel)];
    }
    // The ring as stored, for writing files: the raw arrays of the first
    // storedChannelCount() channels.
    [[nodiscard]] const QList<TimestampMs>& timestamps() const { return m_timestamps; }
    [[nodiscard]] const float* const* rawValues() const
    {
        for (int c = 0; c < storedChannelCount(); ++c)
            unstage(c);
        return m_raw.data();
    }
    [[nodiscard]] int startIndex() const { return m_startIndex; }

    [[nodiscard]] int firstAtOrAfter(TimestampMs time) const;
    // Ring positions [from, to) that can hold times in first..last.
    [[nodiscard]] std::pair<int, int> windowPositions(TimestampMs first, TimestampMs last) const;
    // Position of the sample nearest in time where the channel has a value;
    // the earlier wins a tie. -1 when there is none.
    [[nodiscard]] int nearestSample(int channel, TimestampMs time) const;
    // Contiguous in ring order, from the first sample at or after start up to
    // the first sample after end: the array index of the first and the count.
    [[nodiscard]] std::pair<int, int> contiguousWindow(TimestampMs start, TimestampMs end) const;

    // Calls f with the array index of ring positions from..to - 1, in order.
    template <typename F>
    void forEachArrayIndex(int from, int to, F&& f) const
    {
        KV_CHECK(from >= 0 && from <= to && to <= m_length);
        const int a = from < to ? arrayIndex(from) : 0;
        const int count = to - from;
        const int firstPart = std::min(count, m_length - a);
        for (int i = a; i < a + firstPart; ++i)
            f(i);
        for (int i = 0; i < count - firstPart; ++i)
            f(i);
    }
    // Calls f with the array index of every sample from the newest back, as
    // long as f returns true.
    template <typename F>
    void forEachArrayIndexNewestFirst(F&& f) const
    {
        int i = m_writeIndex;
        for (int n = 0; n < m_length; ++n) {
            if (!f(i))
                return;
            if (--i < 0)
                i += m_length;
        }
    }

    // Internal checks of the ring and of one channel's arrays: they hold
    // unless the ring itself is at fault, and end the program otherwise.
    void checkRing() const;
    void checkChannel(int channel) const
    {
        KV_CHECK(channel >= 0 && channel < storedChannelCount() && channel < m_lastValues.size()
                 && channel < m_valueRanges.size());
        KV_CHECK(m_columnLength == m_timestamps.size());
    }

private:
    // Channels a recording's block holds at least.
    static constexpr qsizetype ChannelsPerBlock = 16;
    // Samples staged at most: floats in a cache line.
    static constexpr int StageRows = 16;
    // Writes one channel's staged samples into its arrays, once per staged
    // sample; under the read lock readers may do it at the same time.
    void unstage(int channel) const;
    // All staged samples into the arrays; the stage is empty afterwards.
    void flushStage();
    // A channel of the open sample; marks it as given.
    void checkNewest(int channel)
    {
        checkChannel(channel);
        KV_CHECK(m_sampleOpen);
        m_givenIn[channel] = m_sampleNumber;
    }
    void resizeForLoad(int n, int channels, bool rawElsewhere);
    // The array of n floats at values, which lie in m_rawMemory.
    [[nodiscard]] float* inRawMemory(const float* values, int n) const;
    // Memory is kept when it is neither too small nor much too large, so
    // loading a file again writes into the memory of the last load.
    [[nodiscard]] static bool keepsForLoad(qsizetype capacity, qsizetype n)
    {
        return capacity >= n && capacity / 2 <= n;
    }
    template <typename T>
    static void assignLoaded(QList<T>& values, const T* from, int n)
    {
        if (keepsForLoad(values.capacity(), n)) {
            values.resize(n);
            std::copy(from, from + n, values.data());
        } else {
            values = QList<T>(from, from + n);
        }
    }
    void setLoadedRange(int channel, std::pair<float, float> extremes)
    {
        if (extremes.first <= extremes.second)
            m_valueRanges[channel] = ValueRange{double(extremes.first), double(extremes.second)};
    }
    void appendChannelArrays();
    void advance();
    // Called before the ring advances past the last array index of `block`,
    // whose samples then all have their values.
    void completeBlock(int block);
    void updateRange(int channel, double min, double max)
    {
        KV_CHECK(channel >= 0 && channel < m_valueRanges.size());
        std::optional<ValueRange>& range = m_valueRanges[channel];
        if (!range) {
            range = ValueRange{min, max};
            return;
        }
        range->min = std::min(range->min, min);
        range->max = std::max(range->max, max);
    }
    void recomputeRange(int channel);

    QList<TimestampMs> m_timestamps;
    // Per channel its filtered and its raw array, m_columnLength floats each,
    // in m_blocks; the last block has room for m_spareChannels more. A
    // loaded ring's raw arrays may lie in m_rawMemory instead.
    std::vector<float*> m_filtered;
    std::vector<float*> m_raw;
    std::vector<MemoryBlock> m_blocks;
    MemoryBlock m_rawMemory;
    qsizetype m_columnLength = 0;
    qsizetype m_spareChannels = 0;
    float* m_nextColumn = nullptr;
    // The newest m_stagedRows samples, at array indexes m_stageStart on, are
    // staged: row r holds the filtered values of every channel, then the raw
    // ones. m_stageRow is the open sample's row. m_unstagedRows tells per
    // channel how many rows already reached its arrays.
    std::vector<float> m_stage;
    float* m_stageRow = nullptr;
    int m_stageStart = 0;
    int m_stagedRows = 0;
    mutable std::vector<int> m_unstagedRows;
    mutable std::mutex m_unstageMutex;
    QList<double> m_lastValues; // per channel; NaN when none
    QList<std::optional<ValueRange>> m_valueRanges;
    int m_rangeRecomputeIndex = 0;
    int m_length = 0;
    int m_writeIndex = 0;
    int m_startIndex = 0;
    bool m_timesAscending = true;
    // Between push and finishSample: the number of the open sample, and per
    // channel the number of the last sample that gave it a value.
    bool m_sampleOpen = false;
    quint32 m_sampleNumber = 0;
    QList<quint32> m_givenIn;
    BlockExtremes m_extremes;
};
