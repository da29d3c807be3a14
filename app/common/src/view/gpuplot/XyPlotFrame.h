#pragma once

#include "presenter/datalogger/PlotSeriesData.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/gpuplot/TimePlotGeometry.h"

#include <QColor>
#include <QList>

#include <vector>

class DataLoggerPresenter;

namespace xyplot {

// Uniform block "buf" of the line pipeline: mode 0.
struct LineUniformBlock
{
    float xStart = 0.0f;
    float xEnd = 0.0f;
    float valueLow = 0.0f;
    float valueHigh = 0.0f;
    float mode = 0.0f;
};
static_assert(sizeof(LineUniformBlock) == 20);

// Uniform block "buf" of the dot pipeline: mode 1 and the target's size in
// pixels, which gives the dots their size.
struct PointUniformBlock
{
    float xStart = 0.0f;
    float xEnd = 0.0f;
    float valueLow = 0.0f;
    float valueHigh = 0.0f;
    float mode = 1.0f;
    float pixelWidth = 1.0f;
    float pixelHeight = 1.0f;
};
static_assert(sizeof(PointUniformBlock) == 28);

inline constexpr qsizetype kInitialVertexBufferBytes = 120000;
inline constexpr float kDotSizePixels = 6.0f;

} // namespace xyplot

// The item's values that a frame of the XY plot depends on.
struct XyPlotInputs
{
    uint xChannelId = 0;
    float xValueMin = 0.0f;
    float xValueMax = 0.0f;
    bool autoScaleX = false;
    bool connectPoints = false;
    IdList ids;
    ColorList colors;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
    QColor gridlineColor;
    QColor backgroundColor;
    int autoscaleIndex = 0;
};

// \brief What one frame of the XY plot draws: the copies taken at
// synchronization, the x channel's samples, one list of (x, y) pairs per
// slot, the cursor line, and from them the line strip and the dot list.
//
// Lives on the render thread. Its lists keep their capacity between frames.
class XyPlotFrame
{
public:
    // Render thread, GUI thread blocked: copies the inputs and, with a
    // presenter, pulls the x channel and every slot's pairs. Without one
    // everything but the inputs keeps what it held.
    void synchronize(const XyPlotInputs& inputs, const DataLoggerPresenter* presenter);

    // Grid, traces (when points are connected) and cursor as one line strip;
    // the dots (when they are not) as a second list, one vertex per dot.
    void build();

    [[nodiscard]] const std::vector<timeplot::Vertex>& lineVertices() const { return m_lines; }
    [[nodiscard]] const std::vector<timeplot::Vertex>& pointVertices() const { return m_points; }
    [[nodiscard]] xyplot::LineUniformBlock lineUniform() const;
    [[nodiscard]] xyplot::PointUniformBlock pointUniform(float pixelWidth, float pixelHeight) const;
    [[nodiscard]] QColor clearColor() const { return m_inputs.backgroundColor; }
    [[nodiscard]] bool hasCursorLine() const { return m_hasCursor; }
    [[nodiscard]] float cursorX() const { return m_cursorX; }

private:
    struct SeriesRecord
    {
        QColor color;
        PlotSeriesData pairs;
    };

    XyPlotInputs m_inputs;
    PlotSeriesData m_scratch;
    QList<float> m_xTimes;
    QList<float> m_xValues;
    std::vector<SeriesRecord> m_series;
    // Until a presenter gives ranges: the drawable form of 0 .. 0.
    timeplot::ValueSpan m_xRange{-1.0f, 1.0f};
    timeplot::ValueSpan m_valueRange{-1.0f, 1.0f};
    bool m_hasCursor = false;
    float m_cursorX = 0.0f;
    std::vector<timeplot::Vertex> m_lines;
    std::vector<timeplot::Vertex> m_points;
};
