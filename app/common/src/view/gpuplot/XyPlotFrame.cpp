/*
 * Turns channel samples into the vertices of an XY plot in two steps. synchronize takes the x
 * channel's samples, the pairs of each slot, both axis ranges and the cursor's sample from the
 * presenter; build then works from those members alone and writes one line strip and one dot list.
 * Transparent vertices separate the groups of the strip, so grid, traces and cursor can share it.
 * Vertices stay in channel units, and the uniform blocks carry the ranges that go with them.
 */
#include "view/gpuplot/XyPlotFrame.h"

#include "presenter/datalogger/DataLoggerPresenter.h"

#include <algorithm>
#include <cmath>

using timeplot::kTransparent;
using timeplot::packColor;
using timeplot::ValueSpan;
using timeplot::Vertex;

namespace {

// Measured in units of the crossing axis, not in pixels: grid lines run this far past both ends of
// the range, so the joins between them lie outside it.
constexpr float kJoinMargin = 1000.0f;
constexpr quint32 kCursorColor = 0xFFFF00FFu;

// A group after others starts with a transparent copy of its first vertex.
void startGroup(std::vector<Vertex>& out, float x, float y)
{
    // The copy makes the join from the previous group transparent at both ends, and the step from
    // the copy to the opaque first vertex has no length. An empty strip has nothing to join.
    if (!out.empty())
        out.push_back({x, y, kTransparent});
}

// Nine lines at the tenths of the range, joined beyond the other axis.
void appendGrid(std::vector<Vertex>& out, ValueSpan lines, ValueSpan across, quint32 color, bool horizontal)
{
    for (int j = 1; j <= 9; ++j) {
        // For a range of 0 to 50, j = 3 gives 15. The ends of the range get no line.
        const float at = (lines.high - lines.low) * float(j) / 10.0f + lines.low;
        float from = across.low - kJoinMargin;
        float to = across.high + kJoinMargin;
        if (j % 2 == 0)
            std::swap(from, to);
        const auto vertex = [&](float along, quint32 c) {
            return horizontal ? Vertex{along, at, c} : Vertex{at, along, c};
        };
        const Vertex first = vertex(from, color);
        startGroup(out, first.x, first.y);
        out.push_back(first);
        out.push_back(vertex(to, color));
        // Repeats the end point without colour, so that the line's colour does not fade out along
        // the join.
        out.push_back(vertex(to, kTransparent));
    }
}

} // namespace

void XyPlotFrame::synchronize(const XyPlotInputs& inputs, const DataLoggerPresenter* presenter)
{
    m_inputs = inputs;
    if (!presenter)
        return;
    constexpr auto index = PlotDataSource::INDEX_REALTIME_FIXED_WINDOW;

    // The x channel's own samples: for its autoscaled range and for finding
    // the sample at the cursor time.
    m_xTimes.clear();
    m_xValues.clear();
    if (m_inputs.xChannelId != 0) {
        m_scratch.x.clear();
        m_scratch.y.clear();
        presenter->getTimeSeries(index, m_inputs.xChannelId, m_scratch);
        // The y list alternates time and value: t0, v0, t1, v1 makes two pairs. The division drops
        // an unpaired last entry.
        const qsizetype pairs = m_scratch.y.size() / 2;
        m_xTimes.reserve(pairs);
        m_xValues.reserve(pairs);
        for (qsizetype k = 0; k < pairs; ++k) {
            m_xTimes.append(m_scratch.y.at(2 * k));
            m_xValues.append(m_scratch.y.at(2 * k + 1));
        }
    }

    ValueSpan x{m_inputs.xValueMin, m_inputs.xValueMax};
    // Without samples the fixed limits stay, since minmax_element would return end iterators that
    // must not be dereferenced.
    if (m_inputs.autoScaleX && !m_xValues.isEmpty()) {
        const auto [low, high] = std::minmax_element(m_xValues.cbegin(), m_xValues.cend());
        x = {*low, *high};
    }
    // The shader divides by the width of both ranges.
    m_xRange = timeplot::drawableValueRange(x.low, x.high);

    const IdList& ids = m_inputs.ids;
    ValueSpan values{m_inputs.valueMin, m_inputs.valueMax};
    // An index outside the slots, such as -1, keeps the fixed value limits.
    if (m_inputs.autoscaleIndex >= 0 && m_inputs.autoscaleIndex < ids.size()) {
        const ValueRange range = presenter->getValueRange(index, ids.at(m_inputs.autoscaleIndex));
        values = {float(range.min), float(range.max)};
    }
    m_valueRange = timeplot::drawableValueRange(values.low, values.high);

    // Pairs come from samples that hold both channels, so a gap in either
    // leaves out that sample instead of shifting every later pair.
    m_series.resize(std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SeriesRecord& record = m_series[std::size_t(i)];
        // Records are reused, so old pairs go before anything is skipped. Without an x channel
        // nothing refills them, and build would draw the previous pairs again.
        record.pairs.x.clear();
        record.pairs.y.clear();
        if (ids.at(i) == 0)
            continue;
        if (m_inputs.xChannelId != 0)
            presenter->getXYSeries(index, m_inputs.xChannelId, ids.at(i), record.pairs);
        record.color = i < m_inputs.colors.size() ? m_inputs.colors.at(i) : QColor(Qt::white);
    }

    m_hasCursor = false;
    if (!presenter->followNewData() && m_inputs.xChannelId != 0 && !m_xTimes.isEmpty()) {
        // Sample times are compared relative to the window's end: a cursor at 9000 with the end at
        // 10000 looks for -1000.
        const float target = float(presenter->cursorTimeMs() - presenter->windowEndTimeMs());
        qsizetype nearest = 0;
        float best = std::abs(m_xTimes.at(0) - target);
        for (qsizetype k = 1; k < m_xTimes.size(); ++k) {
            const float distance = std::abs(m_xTimes.at(k) - target);
            // On a tie the earlier index stays: times -20 and -10 with target -15 give index 0.
            if (distance < best) {
                best = distance;
                nearest = k;
            }
        }
        m_hasCursor = true;
        m_cursorX = m_xValues.at(nearest);
    }
}

void XyPlotFrame::build()
{
    m_lines.clear();
    m_points.clear();
    const quint32 grid = packColor(m_inputs.gridlineColor);
    // The grid goes in first, so traces and cursor follow it in drawing order. It takes 71
    // vertices: 3 for the first line and 4 for each of the other 17.
    appendGrid(m_lines, m_valueRange, m_xRange, grid, true);
    appendGrid(m_lines, m_xRange, m_valueRange, grid, false);

    const IdList& ids = m_inputs.ids;
    // After the ids changed without a presenter some slots have no record yet.
    for (qsizetype i = 0; i < ids.size() && std::size_t(i) < m_series.size(); ++i) {
        const SeriesRecord& record = m_series[std::size_t(i)];
        const qsizetype n = std::min(record.pairs.x.size(), record.pairs.y.size());
        if (ids.at(i) == 0 || n == 0)
            continue;
        const float* xs = record.pairs.x.constData();
        const float* ys = record.pairs.y.constData();
        const quint32 color = packColor(record.color);
        if (m_inputs.connectPoints) {
            // The leading transparent vertex also joins the group to the last.
            m_lines.push_back({xs[0], ys[0], kTransparent});
            for (qsizetype k = 0; k < n; ++k)
                m_lines.push_back({xs[k], ys[k], color});
            m_lines.push_back({xs[n - 1], ys[n - 1], kTransparent});
        } else {
            // Dots are separate instances, so they need no transparent vertices between slots.
            for (qsizetype k = 0; k < n; ++k)
                m_points.push_back({xs[k], ys[k], color});
        }
    }

    if (m_hasCursor) {
        startGroup(m_lines, m_cursorX, m_valueRange.high);
        m_lines.push_back({m_cursorX, m_valueRange.high, kCursorColor});
        m_lines.push_back({m_cursorX, m_valueRange.low, kCursorColor});
        m_lines.push_back({m_cursorX, m_valueRange.low, kTransparent});
    }
}

xyplot::LineUniformBlock XyPlotFrame::lineUniform() const
{
    // The values are positional and must follow the field order of the block. The fifth is the
    // mode: 0 here, 1 in pointUniform.
    return {m_xRange.low, m_xRange.high, m_valueRange.low, m_valueRange.high, 0.0f};
}

xyplot::PointUniformBlock XyPlotFrame::pointUniform(float pixelWidth, float pixelHeight) const
{
    return {m_xRange.low, m_xRange.high, m_valueRange.low, m_valueRange.high, 1.0f, pixelWidth, pixelHeight};
}
