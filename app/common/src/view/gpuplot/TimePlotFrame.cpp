#include "view/gpuplot/TimePlotFrame.h"

#include "presenter/datalogger/DataLoggerPresenter.h"

using namespace timeplot;

void TimePlotFrame::synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter)
{
    m_inputs = inputs;
    if (!presenter)
        return;
    constexpr auto index = PlotDataSource::INDEX_REALTIME_FIXED_WINDOW;
    const IdList& ids = m_inputs.ids;

    ValueSpan range{m_inputs.valueMin, m_inputs.valueMax};
    if (m_inputs.autoscaleIndex >= 0 && m_inputs.autoscaleIndex < ids.size()) {
        const ValueRange autoscale = presenter->getValueRange(index, ids.at(m_inputs.autoscaleIndex));
        range = {float(autoscale.min), float(autoscale.max)};
    }
    range = drawableValueRange(range.low, range.high);
    const double windowTotalTimeMs = presenter->windowTotalTimeMs();
    m_uniform = uniformBlock(windowTotalTimeMs, range);

    m_series.resize(std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SeriesRecord& record = m_series[std::size_t(i)];
        record.data.y.clear();
        if (ids.at(i) == 0)
            continue;
        presenter->getTimeSeries(index, ids.at(i), record.data);
        record.color = i < m_inputs.colors.size() ? m_inputs.colors.at(i) : QColor(Qt::white);
    }

    buildVerticalGrid(m_verticalLines, presenter->timePerDivisionMs(), windowTotalTimeMs, range);
    buildHorizontalGrid(m_horizontalLines, windowTotalTimeMs, range);
    buildCursorLine(m_cursorLine, presenter->followNewData(), presenter->cursorTimeMs(), presenter->windowEndTimeMs(),
                    range);
}

const std::vector<Vertex>& TimePlotFrame::buildVertices()
{
    m_traces.clear();
    const IdList& ids = m_inputs.ids;
    // After the ids changed without a presenter some slots have no record yet.
    for (qsizetype i = 0; i < ids.size() && std::size_t(i) < m_series.size(); ++i) {
        if (ids.at(i) == 0)
            continue;
        const SeriesRecord& record = m_series[std::size_t(i)];
        m_traces.push_back({packColor(record.color), {record.data.y.constData(), std::size_t(record.data.y.size())}});
    }
    timeplot::buildVertices(m_vertices, m_horizontalLines, m_verticalLines, m_traces, m_cursorLine,
                            packColor(m_inputs.gridlineColor));
    return m_vertices;
}
