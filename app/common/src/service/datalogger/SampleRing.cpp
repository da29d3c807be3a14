#include "service/datalogger/SampleRing.h"

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

[[nodiscard]] quint64 distance(TimestampMs a, TimestampMs b)
{
    return a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
}

} // namespace

SampleRing::SampleRing(int capacity) : m_timestamps(capacity, 0)
{
    m_extremes.reset(capacity);
}

int SampleRing::addChannel()
{
    m_lastValues.append(std::numeric_limits<double>::quiet_NaN());
    m_valueRanges.append(std::nullopt);
    return int(m_lastValues.size() - 1);
}

void SampleRing::clear()
{
    m_length = 0;
    m_writeIndex = 0;
    m_startIndex = 0;
    std::fill(m_timestamps.begin(), m_timestamps.end(), 0);
    m_filtered.clear();
    m_raw.clear();
    m_blocks.clear();
    m_rawMemory = MemoryBlock();
    m_spareChannels = 0;
    m_nextColumn = nullptr;
    m_stagedRows = 0;
    std::fill(m_valueRanges.begin(), m_valueRanges.end(), std::nullopt);
    m_rangeRecomputeIndex = 0;
    m_timesAscending = true;
    m_extremes.reset(capacity());
}

void SampleRing::setCapacity(int capacity)
{
    KV_CHECK(m_length == 0 && m_filtered.empty());
    m_timestamps.resize(capacity);
    m_extremes.reset(capacity);
}

void SampleRing::resizeForLoad(int n, int channels, bool rawElsewhere)
{
    // Times and raw values are assigned by load; the filtered arrays are
    // written over by the filter. All arrays lie in one block, the raw ones
    // unless they lie elsewhere.
    const qsizetype perChannel = rawElsewhere ? n : 2 * qsizetype(n);
    const qsizetype floats = qsizetype(channels) * perChannel;
    if (m_blocks.size() != 1 || !keepsForLoad(qsizetype(m_blocks.front().bytes() / sizeof(float)), floats)) {
        m_blocks.clear();
        m_blocks.emplace_back(size_t(floats) * sizeof(float));
    }
    m_spareChannels = 0;
    m_nextColumn = nullptr;
    m_stagedRows = 0;
    m_columnLength = n;
    m_filtered.resize(size_t(channels));
    m_raw.resize(size_t(channels));
    auto* next = static_cast<float*>(m_blocks.front().data());
    for (size_t c = 0; c < size_t(channels); ++c) {
        m_filtered[c] = next;
        m_raw[c] = rawElsewhere ? nullptr : next + n;
        next += perChannel;
    }
    m_lastValues = QList<double>(channels, std::numeric_limits<double>::quiet_NaN());
    m_valueRanges = QList<std::optional<ValueRange>>(channels);
    m_rangeRecomputeIndex = 0;
    m_length = n;
    m_writeIndex = n - 1;
    m_startIndex = 0;
}

float* SampleRing::inRawMemory(const float* values, int n) const
{
    KV_CHECK(m_rawMemory.holds(values, size_t(n) * sizeof(float)));
    // The ring's own memory, which it may write.
    return const_cast<float*>(values);
}

void SampleRing::push(TimestampMs t)
{
    KV_CHECK(!m_sampleOpen);
    const bool hadSamples = m_length > 0;
    const TimestampMs previous = hadSamples ? newestTime() : 0;
    appendChannelArrays();
    advance();
    checkRing();
    if (hadSamples && t < previous)
        m_timesAscending = false;
    m_timestamps[m_writeIndex] = t;

    m_givenIn.resize(storedChannelCount(), 0);
    if (++m_sampleNumber == 0) {
        // Wrapped: no channel may look given by an old sample of that number.
        std::fill(m_givenIn.begin(), m_givenIn.end(), 0);
        m_sampleNumber = 1;
    }
    // The stage holds a run of array indexes within one cache line.
    if (m_stagedRows > 0 && m_writeIndex != m_stageStart + m_stagedRows)
        flushStage();
    const size_t rowFloats = 2 * size_t(storedChannelCount());
    if (m_stagedRows == 0) {
        m_stageStart = m_writeIndex;
        m_stage.resize(StageRows * rowFloats);
        m_unstagedRows.assign(size_t(storedChannelCount()), 0);
    }
    m_stageRow = m_stage.data() + size_t(m_stagedRows) * rowFloats;
    ++m_stagedRows;
    m_sampleOpen = true;
}

void SampleRing::finishSample()
{
    const int channels = storedChannelCount();
    KV_CHECK(m_sampleOpen && m_givenIn.size() == channels);
    m_sampleOpen = false;
    const quint32* given = m_givenIn.constData();
    for (int c = 0; c < channels; ++c) {
        if (given[c] == m_sampleNumber)
            continue;
        checkChannel(c);
        const float last = float(m_lastValues.at(c));
        m_stageRow[c] = last;
        m_stageRow[channels + c] = last;
    }
    const int next = m_writeIndex + 1;
    if (m_stagedRows == StageRows || next % StageRows == 0 || next == capacity())
        flushStage();
}

void SampleRing::unstage(int channel) const
{
    if (m_stagedRows == 0)
        return;
    const std::lock_guard lock(m_unstageMutex);
    int& done = m_unstagedRows[size_t(channel)];
    const size_t channels = m_filtered.size();
    float* filtered = m_filtered[size_t(channel)] + m_stageStart;
    float* raw = m_raw[size_t(channel)] + m_stageStart;
    for (int r = done; r < m_stagedRows; ++r) {
        const float* row = m_stage.data() + size_t(r) * 2 * channels;
        filtered[r] = row[channel];
        raw[r] = row[channels + size_t(channel)];
    }
    done = m_stagedRows;
}

void SampleRing::flushStage()
{
    KV_CHECK(!m_sampleOpen);
    if (m_stagedRows == 0)
        return;
    const size_t channels = m_filtered.size();
    const size_t rowFloats = 2 * channels;
    const float* stage = m_stage.data();
    const auto gather = [&](size_t column, float* to) {
        const float* from = stage + column;
#if defined(__SSE2__) || defined(_M_X64)
        // A whole line of the array: written without reading it first.
        if (m_stagedRows == StageRows && reinterpret_cast<uintptr_t>(to) % 64 == 0) {
            for (int r = 0; r < StageRows; r += 4) {
                const __m128 v = _mm_setr_ps(from[size_t(r) * rowFloats], from[size_t(r + 1) * rowFloats],
                                             from[size_t(r + 2) * rowFloats], from[size_t(r + 3) * rowFloats]);
                _mm_stream_ps(to + r, v);
            }
            return;
        }
#endif
        for (int r = 0; r < m_stagedRows; ++r)
            to[r] = from[size_t(r) * rowFloats];
    };
    for (size_t c = 0; c < channels; ++c) {
        gather(c, m_filtered[c] + m_stageStart);
        gather(channels + c, m_raw[c] + m_stageStart);
    }
#if defined(__SSE2__) || defined(_M_X64)
    // Streamed stores are ordered before the lock's release only by a fence.
    _mm_sfence();
#endif
    m_stagedRows = 0;
    m_stageRow = nullptr;
}

void SampleRing::appendChannelArrays()
{
    // A channel has no value in the samples stored before it first appeared.
    if (qsizetype(m_filtered.size()) == m_lastValues.size())
        return;
    // Staged rows have a value for each channel there was.
    flushStage();
    const qsizetype length = m_timestamps.size();
    if (m_filtered.empty())
        m_columnLength = length;
    KV_CHECK(m_columnLength == length);
    while (qsizetype(m_filtered.size()) < m_lastValues.size()) {
        if (m_spareChannels == 0) {
            // Room for the channels missing now, at least a few.
            const qsizetype channels =
                std::max<qsizetype>(m_lastValues.size() - qsizetype(m_filtered.size()), ChannelsPerBlock);
            m_blocks.emplace_back(size_t(channels) * 2 * size_t(length) * sizeof(float));
            m_spareChannels = channels;
            m_nextColumn = static_cast<float*>(m_blocks.back().data());
        }
        float* filtered = m_nextColumn;
        float* raw = filtered + length;
        m_nextColumn = raw + length;
        --m_spareChannels;
        std::fill(filtered, raw + length, MissingSample);
        m_filtered.push_back(filtered);
        m_raw.push_back(raw);
    }
    KV_CHECK(m_filtered.size() == m_raw.size() && qsizetype(m_filtered.size()) == m_lastValues.size());
}

void SampleRing::advance()
{
    const int capacity = int(m_timestamps.size());
    if (m_length == 0) {
        m_length = 1;
        return;
    }
    if (BlockExtremes::endsBlock(m_writeIndex, capacity))
        completeBlock(BlockExtremes::blockOf(m_writeIndex));
    ++m_writeIndex;
    if (m_length < capacity) {
        ++m_length;
        m_startIndex = 0;
        return;
    }
    if (m_writeIndex == capacity)
        m_writeIndex = 0;
    if (++m_startIndex == capacity)
        m_startIndex = 0;
}

void SampleRing::completeBlock(int block)
{
    // The block's rows reached the arrays when its last sample was finished.
    KV_CHECK(m_stagedRows == 0);
    m_extremes.complete(block, m_filtered.data(), storedChannelCount());
    // The next sample begins a block, over older samples once the ring is full.
    const int next = m_writeIndex + 1 == capacity() ? 0 : m_writeIndex + 1;
    m_extremes.invalidate(BlockExtremes::blockOf(next));
}

void SampleRing::checkRing() const
{
    KV_CHECK(m_length >= 0 && m_length <= m_timestamps.size());
    if (m_length == 0)
        KV_CHECK(m_startIndex == 0 && m_writeIndex == 0);
    else
        KV_CHECK(m_startIndex >= 0 && m_startIndex < m_length && m_writeIndex >= 0 && m_writeIndex < m_length);
}

void SampleRing::recomputeNextRange()
{
    if (m_lastValues.isEmpty())
        return;
    if (++m_rangeRecomputeIndex >= m_lastValues.size())
        m_rangeRecomputeIndex = 0;
    recomputeRange(m_rangeRecomputeIndex);
}

void SampleRing::recomputeRange(int channel)
{
    checkChannel(channel);
    // The held samples occupy array indexes 0 .. m_length - 1 whatever the
    // ring's start, so the order of the walk does not matter for the extremes.
    // Completed blocks give theirs; the block being written is scanned.
    const BlockExtremes::Run run = m_extremes.run(channel, values(channel), 0, m_length);
    if (run.empty())
        return;
    const float lo = run.low;
    const float hi = run.high;
    ValueRange range{double(lo), double(hi)};
    if (lo == hi) {
        if (lo > 0)
            range.min = 0;
        else
            range.max = 1;
    }
    m_valueRanges[channel] = range;
}

int SampleRing::firstAtOrAfter(TimestampMs time) const
{
    int lo = 0;
    int hi = m_length;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::pair<int, int> SampleRing::windowPositions(TimestampMs first, TimestampMs last) const
{
    // Unsorted times (a loaded file) leave every position to the caller's test.
    if (!m_timesAscending)
        return {0, m_length};
    const int from = firstAtOrAfter(first);
    const int to = last == std::numeric_limits<TimestampMs>::max() ? m_length : firstAtOrAfter(last + 1);
    return {from, std::max(from, to)};
}

int SampleRing::nearestSample(int channel, TimestampMs time) const
{
    const float* values = this->values(channel);
    const auto hasValue = [&](int k) { return !std::isnan(values[arrayIndex(k)]); };

    if (!m_timesAscending) {
        int best = -1;
        quint64 bestDistance = 0;
        for (int k = 0; k < m_length; ++k) {
            if (!hasValue(k))
                continue;
            const quint64 d = distance(timeAt(k), time);
            if (best < 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        return best;
    }

    // Sorted times: the nearest sample with a value is the first one at or
    // after the time or the last one before it; of equal times the earliest.
    const int p = firstAtOrAfter(time);
    int after = p;
    while (after < m_length && !hasValue(after))
        ++after;
    int before = p - 1;
    while (before >= 0 && !hasValue(before))
        --before;
    if (before >= 0) {
        const TimestampMs t = timeAt(before);
        for (int k = before - 1; k >= 0 && timeAt(k) == t; --k) {
            if (hasValue(k))
                before = k;
        }
    }
    if (before < 0)
        return after < m_length ? after : -1;
    if (after >= m_length)
        return before;
    return distance(timeAt(before), time) <= distance(timeAt(after), time) ? before : after;
}

std::pair<int, int> SampleRing::contiguousWindow(TimestampMs start, TimestampMs end) const
{
    int first = -1;
    int count = 0;
    for (int k = 0; k < m_length; ++k) {
        const TimestampMs t = timeAt(k);
        if (t > end)
            break;
        if (first < 0) {
            if (t < start)
                continue;
            first = k;
        }
        ++count;
    }
    return {first < 0 ? 0 : arrayIndex(first), count};
}
