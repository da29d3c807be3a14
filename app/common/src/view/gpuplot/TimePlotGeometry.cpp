/*
 * Turns a time window, a value range and (time, value) pairs into plain vertex data for the time
 * plot. The grid and cursor builders each fill a LineList, and buildVertices() strings those lists
 * and the traces into one line strip, with appendGroup() hiding the joins. No state is kept
 * between calls. The builders clear their output first, which leaves a vector's capacity in place,
 * so lists reused from frame to frame rarely allocate.
 */
#include "view/gpuplot/TimePlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace timeplot {

namespace {

// How far beyond the window or the value range the grid's turning points lie, in the axis's own
// unit (ms or value).
constexpr float kJoinMargin = 1000.0f;

// Truncation toward zero that saturates instead of overflowing.
qint32 truncateToInt32(double value)
{
    // std::clamp lets NaN through, and casting NaN to an integer is undefined.
    if (std::isnan(value))
        return 0;
    const double limited =
        std::clamp(value, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max()));
    return static_cast<qint32>(limited);
}

// xy(i) gives the i-th point as (x, y). A group after others starts with a
// transparent copy of its first point; closeTransparent ends it with one of
// its last, so the joining segments draw nothing.
template <typename PointAt>
void appendGroup(std::vector<Vertex>& out, std::size_t count, quint32 color, bool closeTransparent, PointAt xy)
{
    if (count == 0)
        return;
    // The previous group ended transparent, so the segment from there to this copy has two
    // transparent ends; the step on to the coloured first point has no length.
    if (!out.empty()) {
        const auto [x, y] = xy(0);
        out.push_back({x, y, kTransparent});
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto [x, y] = xy(i);
        out.push_back({x, y, color});
    }
    if (closeTransparent) {
        const auto [x, y] = xy(count - 1);
        out.push_back({x, y, kTransparent});
    }
}

void appendLines(std::vector<Vertex>& out, const LineList& lines, quint32 color, bool closeTransparent)
{
    appendGroup(out, lines.size(), color, closeTransparent, [&lines](std::size_t i) {
        return std::pair{lines[i].x, lines[i].y};
    });
}

} // namespace

quint32 packColor(const QColor& given)
{
    // One conversion for all four components of a colour of another spec.
    const QColor color = given.spec() == QColor::Rgb || !given.isValid() ? given : given.toRgb();
    return (quint32(color.red()) << 24) | (quint32(color.green()) << 16) | (quint32(color.blue()) << 8)
        | quint32(color.alpha());
}

ValueSpan drawableValueRange(float low, float high)
{
    // Exact comparison, so a tiny but real span is kept. 0 becomes -1..1, 10 becomes 9..11 and 100
    // becomes 95..105.
    if (low != high)
        return {low, high};
    const float half = std::max(1.0f, std::abs(low) * 0.05f);
    return {low - half, high + half};
}

UniformBlock uniformBlock(double windowTotalTimeMs, ValueSpan range)
{
    const float width = windowTotalTimeMs > 0.0 ? float(windowTotalTimeMs) : 1.0f;
    return {-width, 0.0f, range.low, range.high};
}

void buildVerticalGrid(LineList& out, double timePerDivisionMs, double windowTotalTimeMs, ValueSpan range)
{
    out.clear();
    const qint32 d = truncateToInt32(timePerDivisionMs);
    const qint32 total = truncateToInt32(windowTotalTimeMs);
    // A division below 1 ms truncates to 0 and gives no lines, which also keeps the division below
    // from dividing by zero.
    if (d < 1)
        return;
    const qint32 n = total / d;
    const float below = range.low - kJoinMargin;
    const float above = range.high + kJoinMargin;
    // Division 1000 and window 5000 give n = 5 and lines at -1000 to -4000; the window's left edge
    // gets none. Odd lines run upwards and even ones downwards, so the strip moves on to the next
    // line outside the range.
    for (qint32 i = 1; i < n; ++i) {
        const float x = -float(qint64(i) * d);
        if (i % 2 == 1) {
            out.push_back({x, below});
            out.push_back({x, above});
        } else {
            out.push_back({x, above});
            out.push_back({x, below});
        }
    }
}

void buildHorizontalGrid(LineList& out, double windowTotalTimeMs, ValueSpan range)
{
    out.clear();
    const float left = -float(windowTotalTimeMs) - kJoinMargin;
    const float right = kJoinMargin;
    // Directions alternate as in the vertical grid. A range of 0..10 gives lines at 1 to 9.
    for (int j = 1; j <= 9; ++j) {
        const float y = float(j) * (range.high - range.low) / 10.0f + range.low;
        if (j % 2 == 1) {
            out.push_back({left, y});
            out.push_back({right, y});
        } else {
            out.push_back({right, y});
            out.push_back({left, y});
        }
    }
}

void buildCursorLine(LineList& out, bool followNewData, double cursorTimeMs, double windowEndTimeMs, ValueSpan range)
{
    out.clear();
    if (followNewData)
        return;
    // Subtracted as doubles before narrowing: a float cannot hold large times to the millisecond,
    // but their difference stays small.
    const float x = float(cursorTimeMs - windowEndTimeMs);
    out.push_back({x, range.high});
    out.push_back({x, range.low});
}

void buildVertices(std::vector<Vertex>& out, const LineList& horizontal, const LineList& vertical,
                   std::span<const Trace> traces, const LineList& cursor, quint32 gridColor)
{
    out.clear();
    appendLines(out, horizontal, gridColor, true);
    appendLines(out, vertical, gridColor, true);
    for (const Trace& trace : traces) {
        // A trailing odd float is no whole pair and is left out.
        const float* pairs = trace.pairs.data();
        appendGroup(out, trace.pairs.size() / 2, trace.color, true, [pairs](std::size_t i) {
            return std::pair{pairs[2 * i], pairs[2 * i + 1]};
        });
    }
    // Last, so it is drawn over the rest; nothing follows it, so it needs no transparent end.
    appendLines(out, cursor, kCursorColor, false);
}

qint64 grownBufferSize(qint64 currentBytes, qint64 neededBytes)
{
    if (neededBytes <= currentBytes)
        return currentBytes;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    if (neededBytes > limit)
        return -1;
    // Holding 40000 bytes, a need of 50000 gives 80000 and a need of 100000 gives exactly that.
    // Doubling stops at the limit.
    return std::min(limit, std::max(neededBytes, 2 * currentBytes));
}

} // namespace timeplot
