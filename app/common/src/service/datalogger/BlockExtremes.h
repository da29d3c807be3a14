#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

// \brief Lowest and highest filtered value of every channel in every aligned
// block of BlockSize array indexes of a sample store, with where they lie, so
// that a reduction over many samples reads whole blocks instead of their
// samples. NaN marks a missing sample and counts for nothing.
//
// The store computes a block once all its samples are written and marks it
// stale when it starts writing over it; runs that are not covered by valid
// blocks are scanned. After a load every block is valid, and a channel's are
// computed when a run first reads them.
//
// run may be called from several threads at once; everything else needs the
// store to itself.
class BlockExtremes
{
public:
    static constexpr int BlockSize = 32;

    // What a run of samples holds, by array index: the first and the last
    // sample with a value, and the first and the last sample equal to the
    // lowest and to the highest of them (NaN fails every comparison, and -0
    // equals 0, as in a walk that compares with < and ==).
    struct Run
    {
        int first = -1;
        int last = -1;
        int firstLow = -1;
        int lastLow = -1;
        int firstHigh = -1;
        int lastHigh = -1;
        float low = 0.0f;
        float high = 0.0f;

        [[nodiscard]] bool empty() const { return first < 0; }
        // Appends a run that follows this one in the order of the walk.
        void append(const Run& next)
        {
            if (next.empty())
                return;
            if (empty()) {
                *this = next;
                return;
            }
            last = next.last;
            if (next.low < low) {
                low = next.low;
                firstLow = next.firstLow;
                lastLow = next.lastLow;
            } else if (next.low == low) {
                lastLow = next.lastLow;
            }
            if (next.high > high) {
                high = next.high;
                firstHigh = next.firstHigh;
                lastHigh = next.lastHigh;
            } else if (next.high == high) {
                lastHigh = next.lastHigh;
            }
        }
    };

    [[nodiscard]] static int blockOf(int arrayIndex) { return arrayIndex / BlockSize; }
    // Whether an array index is the last of its block in a store of `capacity`.
    [[nodiscard]] static bool endsBlock(int arrayIndex, int capacity)
    {
        return (arrayIndex + 1) % BlockSize == 0 || arrayIndex + 1 == capacity;
    }

    // No valid block, no channel, for a store of `capacity` array indexes.
    void reset(int capacity);
    // Computes block `block` of every channel from its filtered values
    // (values[c], capacity long, for `channels` channels); the block's
    // samples are all stored.
    void complete(int block, const float* const* values, int channels);
    void invalidate(int block);
    // For a store of `capacity` array indexes that are all stored: every
    // block of the first `channels` channels valid, each channel's computed
    // from its values when a run first reads them.
    void rebuildWhenRead(int capacity, int channels);

    // The run of values[from .. to - 1] of a channel, from valid blocks
    // where they cover whole blocks and scanned elsewhere. values is the
    // channel's whole array, capacity long, which its blocks are built from
    // if they have not been since the last rebuildWhenRead.
    [[nodiscard]] Run run(int channel, const float* values, int from, int to) const;
    // The run of whole blocks b0 .. b1 - 1 of a channel from the store, or
    // nothing if one of them is not valid; values as for run.
    [[nodiscard]] std::optional<Run> validBlocksRun(int channel, const float* values, int b0, int b1) const
    {
        buildOnce(channel, values);
        Run run;
        for (int b = b0; b < b1; ++b) {
            if (!m_valid[std::size_t(b)])
                return std::nullopt;
            run.append(blockRun(channel, b));
        }
        return run;
    }
    // The same, scanning every sample.
    [[nodiscard]] static Run scan(const float* values, int from, int to);
    // The run of values[from .. to - 1] from the run `inner` of its part
    // innerFrom .. innerTo - 1: scans the at most BlockSize samples on each
    // side, for their extremes first and then for where those lie.
    [[nodiscard]] static Run runAround(const float* values, int from, int to, const Run& inner, int innerFrom,
                                       int innerTo);

private:
#if defined(__SSE2__) || defined(_M_X64)
    // scan for four samples or more; scan passes it eight or more.
    [[nodiscard]] static Run scanWide(const float* values, int from, int to);
#endif

    static constexpr quint8 NoSample = 0xFF;
    // One block of one channel: offsets within the block.
    struct Block
    {
        float low = 0.0f;
        float high = 0.0f;
        quint8 first = NoSample;
        quint8 last = NoSample;
        quint8 firstLow = NoSample;
        quint8 lastLow = NoSample;
        quint8 firstHigh = NoSample;
        quint8 lastHigh = NoSample;
    };
    static_assert(BlockSize < NoSample);

    void computeBlock(int channel, int block, const float* values) const;
    void buildOnce(int channel, const float* values) const;
    [[nodiscard]] Run blockRun(int channel, int block) const
    {
        if (channel >= m_channels)
            return {};
        const Block& b = m_blocks[std::size_t(channel)][std::size_t(block)];
        if (b.first == NoSample)
            return {};
        const int base = block * BlockSize;
        return Run{base + b.first,     base + b.last,     base + b.firstLow, base + b.lastLow,
                   base + b.firstHigh, base + b.lastHigh, b.low,             b.high};
    }
    [[nodiscard]] int blockEnd(int block) const { return std::min((block + 1) * BlockSize, m_capacity); }

    int m_capacity = 0;
    int m_blockCount = 0;
    int m_channels = 0;
    // Per channel m_blockCount blocks; a channel rebuilt when read gets
    // them when it is built, so that a load writes none. A channel without
    // blocks yet came after every valid block was computed, so it has no
    // value there. A run writes a channel's blocks only under its flag in
    // m_unbuilt.
    mutable std::vector<std::vector<Block>> m_blocks;
    std::vector<quint8> m_valid;
    // Per channel of the last rebuildWhenRead: its blocks are built once.
    mutable std::vector<std::once_flag> m_unbuilt;
};
