#pragma once

#include "presenter/datalogger/PlotSeriesData.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/gpuplot/TimePlotGeometry.h"

#include <QColor>

#include <vector>

class DataLoggerPresenter;

// The item's values that a frame of the time plot depends on.
struct TimePlotInputs
{
    IdList ids;
    ColorList colors;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
    QColor gridlineColor;
    QColor backgroundColor;
    int autoscaleIndex = 0;
};

// \brief What one frame of the time plot draws: the copies taken at
// synchronization, the series pulled from the presenter, the grid and cursor
// lines, the uniform block and the vertex list.
//
// Lives on the render thread. Its lists are emptied but keep their capacity,
// so a frame of unchanged size allocates nothing.
class TimePlotFrame
{
public:
    // Render thread, GUI thread blocked: copies the inputs and, with a
    // presenter, pulls its window and series. Without one the series, lines
    // and uniform block keep what they held.
    void synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter);

    // The line strip of the frame: grid, traces in slot order, cursor.
    const std::vector<timeplot::Vertex>& buildVertices();

    [[nodiscard]] const timeplot::UniformBlock& uniform() const { return m_uniform; }
    [[nodiscard]] QColor clearColor() const { return m_inputs.backgroundColor; }

private:
    struct SeriesRecord
    {
        QColor color;
        PlotSeriesData data;
    };

    TimePlotInputs m_inputs;
    std::vector<SeriesRecord> m_series;
    timeplot::LineList m_verticalLines;
    timeplot::LineList m_horizontalLines;
    timeplot::LineList m_cursorLine;
    timeplot::UniformBlock m_uniform;
    std::vector<timeplot::Trace> m_traces;
    std::vector<timeplot::Vertex> m_vertices;
};
