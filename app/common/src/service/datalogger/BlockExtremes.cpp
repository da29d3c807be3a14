/*
 * Finds the lowest and highest sample of a range, the first and last place of each, and the first
 * and last sample with a value at all; NaN means no value. Summaries of whole blocks spare run()
 * from scanning long ranges: it scans the ragged ends and appends the blocks between. reset()
 * starts empty and complete() fills block by block, while rebuildWhenRead() leaves a channel's
 * blocks to its first use. Concurrent readers share that build through a once_flag, but calls that
 * change the blocks must not overlap with readers.
 */
#include "service/datalogger/BlockExtremes.h"

#include "core/InternalCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Places are indices into values, not offsets from the start of the range. For NaN, 2, 1, 1 from
// index 0: first 1, last 3, low 1 at 2 to 3, high 2 at 1. An empty range gives an empty run.
BlockExtremes::Run BlockExtremes::scan(const float* values, int from, int to)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (to - from >= 8)
        return scanWide(values, from, to);
#endif
    // Selects rather than branches: whether a sample is the lowest so far
    // is as good as random.
    Run run;
    for (int i = from; i < to; ++i) {
        const float v = values[i];
        const bool has = !std::isnan(v);
        // The first sample with a value is taken as both extremes whatever the run started with.
        // NaN fails every comparison below, so it changes nothing.
        const bool fresh = has && run.first < 0;
        run.first = fresh ? i : run.first;
        run.last = has ? i : run.last;
        const bool lower = fresh || v < run.low;
        run.low = lower ? v : run.low;
        run.firstLow = lower ? i : run.firstLow;
        run.lastLow = v == run.low ? i : run.lastLow;
        const bool higher = fresh || v > run.high;
        run.high = higher ? v : run.high;
        run.firstHigh = higher ? i : run.firstHigh;
        run.lastHigh = v == run.high ? i : run.lastHigh;
    }
    return run;
}

#if defined(__SSE2__) || defined(_M_X64)
namespace {

// The extremes of 4 to 64 samples in two passes without a branch that
// depends on the data: the extremes, then the lanes where they are as bit
// masks. Inlined where the count is known, so that the loops unroll.
[[gnu::always_inline]] inline BlockExtremes::Run scanGroup(const float* values, int from, int to)
{
    // minps(v, low) is v < low ? v : low, lane by lane, so NaN drops out.
    __m128 vlow = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 vhigh = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    // The last four overlap the ones before unless the count is a multiple
    // of four; a lane seen twice changes no extreme.
    const int tail = to - 4;
    for (int i = from; i < tail; i += 4) {
        const __m128 v = _mm_loadu_ps(values + i);
        vlow = _mm_min_ps(v, vlow);
        vhigh = _mm_max_ps(v, vhigh);
    }
    const __m128 last = _mm_loadu_ps(values + tail);
    vlow = _mm_min_ps(last, vlow);
    vhigh = _mm_max_ps(last, vhigh);
    // Two shuffles spread the extreme to all four lanes, as the comparisons below need: 4, 1, 3, 2
    // becomes 1, 1, 2, 2 and then 1, 1, 1, 1.
    vlow = _mm_min_ps(vlow, _mm_shuffle_ps(vlow, vlow, _MM_SHUFFLE(2, 3, 0, 1)));
    vlow = _mm_min_ps(vlow, _mm_shuffle_ps(vlow, vlow, _MM_SHUFFLE(1, 0, 3, 2)));
    vhigh = _mm_max_ps(vhigh, _mm_shuffle_ps(vhigh, vhigh, _MM_SHUFFLE(2, 3, 0, 1)));
    vhigh = _mm_max_ps(vhigh, _mm_shuffle_ps(vhigh, vhigh, _MM_SHUFFLE(1, 0, 3, 2)));
    BlockExtremes::Run run;
    run.low = _mm_cvtss_f32(vlow);
    run.high = _mm_cvtss_f32(vhigh);
    // Only the starting infinities can be this way round, so no sample had a value. Leaving here
    // keeps empty masks away from the bit searches below.
    if (run.low > run.high)
        return BlockExtremes::Run{};

    // Bit j of a mask: sample from + j.
    quint64 valued = 0;
    quint64 lows = 0;
    quint64 highs = 0;
    // OR-ing makes the overlap harmless: 6 samples set bits 0 to 3, then bits 2 to 5.
    const auto note = [&](__m128 v, int offset) {
        valued |= quint64(unsigned(_mm_movemask_ps(_mm_cmpord_ps(v, v)))) << offset;
        lows |= quint64(unsigned(_mm_movemask_ps(_mm_cmpeq_ps(v, vlow)))) << offset;
        highs |= quint64(unsigned(_mm_movemask_ps(_mm_cmpeq_ps(v, vhigh)))) << offset;
    };
    for (int i = from; i < tail; i += 4)
        note(_mm_loadu_ps(values + i), i - from);
    note(last, tail - from);
    // The lowest set bit is the first place, the highest the last: mask 0110 gives from + 1 and
    // from + 2.
    const auto first = [&](quint64 mask) { return from + std::countr_zero(mask); };
    const auto lastOf = [&](quint64 mask) { return from + std::bit_width(mask) - 1; };
    run.first = first(valued);
    run.last = lastOf(valued);
    run.firstLow = first(lows);
    run.lastLow = lastOf(lows);
    run.firstHigh = first(highs);
    run.lastHigh = lastOf(highs);
    return run;
}

} // namespace

BlockExtremes::Run BlockExtremes::scanWide(const float* values, int from, int to)
{
    constexpr int Group = 64;
    if (to - from <= Group)
        return scanGroup(values, from, to);
    Run run;
    for (int at = from; at < to; at += Group) {
        const int end = std::min(at + Group, to);
        // A rest of 1 to 3 samples is too short for a vector load, and scan() handles it in its
        // plain loop: 130 samples go as 64, 64 and 2.
        run.append(end - at >= 4 ? scanGroup(values, at, end) : scan(values, at, end));
    }
    return run;
}
#endif

#if defined(__SSE2__) || defined(_M_X64)
namespace {

// 1 to 3 samples as one vector, the last one repeated.
[[gnu::always_inline]] inline __m128 shortPiece(const float* values, int from, int to)
{
    const int last = to - 1;
    // The indices stop at the last sample, so nothing past the piece is read: two samples a, b
    // load as a, b, b, b.
    return _mm_setr_ps(values[from], values[std::min(from + 1, last)], values[std::min(from + 2, last)], values[last]);
}

// Folds the samples from .. to - 1 into low and high, NaN dropping out
// (minps(v, low) is low where v is NaN), and notes NaN in missing. From four
// samples on, the last load ends at the last sample; a lane seen twice
// changes no extreme.
[[gnu::always_inline]] inline void foldPiece(const float* values, int from, int to, __m128& low, __m128& high,
                                             __m128& missing)
{
    const auto fold = [&](__m128 v) {
        low = _mm_min_ps(v, low);
        high = _mm_max_ps(v, high);
        missing = _mm_or_ps(missing, _mm_cmpunord_ps(v, v));
    };
    if (to - from >= 4) {
        // For samples 10 to 18 the loads start at 10, 14 and, after the loop, 15.
        for (int i = from; i < to - 4; i += 4)
            fold(_mm_loadu_ps(values + i));
        fold(_mm_loadu_ps(values + to - 4));
    } else if (to > from) {
        fold(shortPiece(values, from, to));
    }
}

// Where the samples from .. to - 1 (at most 32) equal low and high, and,
// with Missing, where they have a value: bit j for sample from + j.
struct PieceMasks
{
    quint32 valued = 0;
    quint32 lows = 0;
    quint32 highs = 0;
};

// Missing may be false only when foldPiece found no NaN in the piece; every sample then counts as
// valued without a comparison.
template <bool Missing>
[[gnu::always_inline]] inline PieceMasks pieceMasks(const float* values, int from, int to, __m128 low, __m128 high)
{
    PieceMasks masks;
    const auto note = [&](__m128 v, int offset) {
        if constexpr (Missing)
            masks.valued |= quint32(_mm_movemask_ps(_mm_cmpord_ps(v, v))) << offset;
        masks.lows |= quint32(_mm_movemask_ps(_mm_cmpeq_ps(v, low))) << offset;
        masks.highs |= quint32(_mm_movemask_ps(_mm_cmpeq_ps(v, high))) << offset;
    };
    // One bit per sample, 5 samples giving 11111. Shifted in 64 bits because a full piece of 32
    // would shift a 32-bit one by its whole width.
    const quint32 inside = quint32((quint64(1) << (to - from)) - 1);
    if (to - from >= 4) {
        for (int i = from; i < to - 4; i += 4)
            note(_mm_loadu_ps(values + i), i - from);
        note(_mm_loadu_ps(values + to - 4), to - 4 - from);
    } else if (to > from) {
        note(shortPiece(values, from, to), 0);
        // Drops the bits of the repeated lanes: for a, b, b, b with b lowest, 1110 becomes 10.
        masks.valued &= inside;
        masks.lows &= inside;
        masks.highs &= inside;
    }
    if constexpr (!Missing)
        masks.valued = inside;
    return masks;
}

} // namespace
#endif

// Widens a known run to from .. to - 1 by reading only the samples on either side. inner must
// describe innerFrom .. innerTo - 1 of the same values, since those are not read again.
BlockExtremes::Run BlockExtremes::runAround(const float* values, int from, int to, const Run& inner, int innerFrom,
                                            int innerTo)
{
    KV_CHECK(from <= innerFrom && innerFrom <= innerTo && innerTo <= to && innerFrom - from <= BlockSize
             && to - innerTo <= BlockSize);
#if defined(__SSE2__) || defined(_M_X64)
    const bool hasInner = !inner.empty();
    // Starting from the inner extremes makes the fold cover the whole range; an empty inner run
    // contributes only infinities, which any value replaces.
    __m128 low = _mm_set1_ps(hasInner ? inner.low : std::numeric_limits<float>::infinity());
    __m128 high = _mm_set1_ps(hasInner ? inner.high : -std::numeric_limits<float>::infinity());
    __m128 missing = _mm_setzero_ps();
    foldPiece(values, from, innerFrom, low, high, missing);
    foldPiece(values, innerTo, to, low, high, missing);
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)));
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 0, 3, 2)));
    Run run;
    run.low = _mm_cvtss_f32(low);
    run.high = _mm_cvtss_f32(high);
    if (run.low > run.high)
        return Run{};

    // Each place from the side before, the inner run, or the side after, in
    // the order that finds the first (or the last) one.
    const bool anyMissing = _mm_movemask_ps(missing) != 0;
    const PieceMasks before = anyMissing ? pieceMasks<true>(values, from, innerFrom, low, high)
                                         : pieceMasks<false>(values, from, innerFrom, low, high);
    const PieceMasks after = anyMissing ? pieceMasks<true>(values, innerTo, to, low, high)
                                        : pieceMasks<false>(values, innerTo, to, low, high);
    // The inner places count only if the inner extreme is still the extreme of the whole range.
    const bool innerLow = hasInner && inner.low == run.low;
    const bool innerHigh = hasInner && inner.high == run.high;
    // Past the check above, each place exists in at least one of the three parts, so the last
    // alternative never meets an empty mask. With innerTo 20, nothing before or inside and a mask
    // of 10 after, the first place is 21.
    const auto firstOf = [&](quint32 b, bool inInner, int innerAt, quint32 a) {
        if (b != 0)
            return from + std::countr_zero(b);
        return inInner ? innerAt : innerTo + std::countr_zero(a);
    };
    const auto lastOf = [&](quint32 b, bool inInner, int innerAt, quint32 a) {
        if (a != 0)
            return innerTo + std::bit_width(a) - 1;
        return inInner ? innerAt : from + std::bit_width(b) - 1;
    };
    run.first = firstOf(before.valued, hasInner, inner.first, after.valued);
    run.last = lastOf(before.valued, hasInner, inner.last, after.valued);
    run.firstLow = firstOf(before.lows, innerLow, inner.firstLow, after.lows);
    run.lastLow = lastOf(before.lows, innerLow, inner.lastLow, after.lows);
    run.firstHigh = firstOf(before.highs, innerHigh, inner.firstHigh, after.highs);
    run.lastHigh = lastOf(before.highs, innerHigh, inner.lastHigh, after.highs);
    return run;
#else
    Run run = scan(values, from, innerFrom);
    run.append(inner);
    run.append(scan(values, innerTo, to));
    return run;
#endif
}

// Forgets all channels and blocks. With no block valid, run() still answers, by scanning the
// samples.
void BlockExtremes::reset(int capacity)
{
    KV_CHECK(capacity >= 0);
    m_capacity = capacity;
    // Rounds up so that a partly filled last block counts; if BlockSize were 32, a capacity of 70
    // would make 3 blocks.
    m_blockCount = (capacity + BlockSize - 1) / BlockSize;
    m_channels = 0;
    m_blocks.clear();
    m_valid.assign(std::size_t(m_blockCount), 0);
    m_unbuilt.clear();
}

// Summarises one block for all channels once its samples are final. Each values[c] points at the
// channel's sample 0, not at the block. The channel count may grow between calls but not shrink.
void BlockExtremes::complete(int block, const float* const* values, int channels)
{
    KV_CHECK(block >= 0 && block < m_blockCount && channels >= m_channels);
    if (channels > m_channels) {
        m_blocks.resize(std::size_t(channels));
        // A new channel starts with no value in all blocks, so its samples in blocks already
        // marked valid must be NaN.
        for (int c = m_channels; c < channels; ++c)
            m_blocks[std::size_t(c)].assign(std::size_t(m_blockCount), Block{});
        m_channels = channels;
    }
    for (int c = 0; c < m_channels; ++c) {
        // After rebuildWhenRead() the channel's blocks may not be sized yet, and a build still
        // pending would have to come before this write.
        buildOnce(c, values[c]);
        computeBlock(c, block, values[c]);
    }
    m_valid[std::size_t(block)] = 1;
}

// Makes run() scan this block's samples, for every channel, until complete() is called for it
// again.
void BlockExtremes::invalidate(int block)
{
    KV_CHECK(block >= 0 && block < m_blockCount);
    m_valid[std::size_t(block)] = 0;
}

void BlockExtremes::rebuildWhenRead(int capacity, int channels)
{
    KV_CHECK(capacity >= 0 && channels >= 0);
    m_capacity = capacity;
    m_blockCount = (capacity + BlockSize - 1) / BlockSize;
    m_channels = channels;
    // Each channel's blocks are sized and written over when it is built.
    m_blocks.resize(std::size_t(m_channels));
    // Valid in advance: run() calls buildOnce() before it looks at a block, so the summaries exist
    // by then.
    m_valid.assign(std::size_t(m_blockCount), 1);
    // A once_flag can be neither copied nor reset, so a new vector replaces the old one.
    m_unbuilt = std::vector<std::once_flag>(std::size_t(channels));
}

void BlockExtremes::buildOnce(int channel, const float* values) const
{
    // Channels beyond the flags have no build pending: their blocks are filled by complete()
    // alone.
    if (std::size_t(channel) >= m_unbuilt.size())
        return;
    // Simultaneous readers of one channel wait until its blocks are finished. Different channels
    // touch separate flags and block lists, so they can be built in parallel.
    std::call_once(m_unbuilt[std::size_t(channel)], [&] {
        m_blocks[std::size_t(channel)].resize(std::size_t(m_blockCount));
        for (int b = 0; b < m_blockCount; ++b)
            computeBlock(channel, b, values);
    });
}

void BlockExtremes::computeBlock(int channel, int block, const float* values) const
{
    const int base = block * BlockSize;
    const int end = blockEnd(block);
#if defined(__SSE2__) || defined(_M_X64)
    static_assert(BlockSize >= 8 && BlockSize <= 64);
    const Run run = end - base == BlockSize ? scanGroup(values, base, base + BlockSize) : scan(values, base, end);
#else
    const Run run = scan(values, base, end);
#endif
    Block& b = m_blocks[std::size_t(channel)][std::size_t(block)];
    // An empty run has no places to store as unsigned offsets, so a default Block stands for it.
    if (run.empty()) {
        b = Block{};
        return;
    }
    // Places are kept relative to the block's start; with at most 64 samples a block, the offsets
    // fit in a byte.
    b = Block{run.low,
              run.high,
              quint8(run.first - base),
              quint8(run.last - base),
              quint8(run.firstLow - base),
              quint8(run.lastLow - base),
              quint8(run.firstHigh - base),
              quint8(run.lastHigh - base)};
}

BlockExtremes::Run BlockExtremes::run(int channel, const float* values, int from, int to) const
{
    KV_CHECK(channel >= 0 && from >= 0 && from <= to && to <= m_capacity);
    // Blocks b0 .. b1 - 1 lie wholly inside.
    const int b0 = (from + BlockSize - 1) / BlockSize;
    // If BlockSize were 32, samples 10 to 99 would give b0 = 1 and b1 = 3: scan 10 to 31, take
    // blocks 1 and 2, scan 96 to 99.
    const int b1 = to / BlockSize;
    // Without a whole block inside, scanning is enough and a pending build is not triggered.
    if (b0 >= b1)
        return scan(values, from, to);
    buildOnce(channel, values);
    Run run = scan(values, from, b0 * BlockSize);
    // Pieces are appended in sample order, from the ragged start to the ragged end.
    for (int b = b0; b < b1; ++b)
        run.append(m_valid[std::size_t(b)] ? blockRun(channel, b) : scan(values, b * BlockSize, (b + 1) * BlockSize));
    run.append(scan(values, b1 * BlockSize, to));
    return run;
}
