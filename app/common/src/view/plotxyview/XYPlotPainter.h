#pragma once

#include "presenter/datalogger/PlotDataSource.h"
#include "presenter/datalogger/PlotSeriesData.h"
#include "view/plotxyview/AxisTicks.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <array>

class QPainter;

namespace xyview {

inline constexpr int kMaxYSeries = 16;
inline constexpr int kIndexCount = PlotDataSource::INDEX_COUNT;
// A channel for which no point lists are asked.
inline constexpr uint kNoPointsChannel = 0x21000002u;
inline constexpr int kStaticTextCacheLimit = 256;

struct SeriesState
{
    uint id = 0;
    double min = 0.0;
    double max = 0.0;
    int decPlaces = 3;
    QString captionText;
    QStaticText caption;
    QColor darkColor;
    QColor lightColor;
    bool referenceMinVisible = false;
    bool referenceMaxVisible = false;
    double referenceMin = 0.0;
    double referenceMax = 0.0;
    // x series only.
    bool secondScaleVisible = false;
    double secondScaleMultiplier = 0.0;
    QString secondScaleText;
    QStaticText secondScaleCaption;
};

struct AxisState
{
    int majorDivisions = 0;
    int minorDivisions = 0;
    bool visible = true;
};

// \brief Everything one frame of the XY plot paints, copied from the view
// and its sources in synchronization. Painting writes the layout back.
struct XYPlotState
{
    // Device pixels, as the last painting laid them out.
    QRect surface;
    QRect xBand;
    QRect yBand;

    bool hasFocus = false;
    QColor focusColor;
    QColor background;
    bool darkBackground = true;
    QColor foreground;
    QColor majorGrid;
    QColor minorGrid;
    QColor cursorColor;
    int fontPixelSize = 12;
    int traceWidth = 1;

    bool realTimeTraces = true;
    bool bestReferenceTraces = false;
    bool showXCaption = true;
    bool showYCaption = true;
    bool showLegend = true;
    bool scaleAllFromFirst = false;

    int legendDataIndex = 0;
    int cursorDataIndex = 0;
    int selectedDataIndex = 0;
    qreal devicePixelRatio = 1.0;

    AxisState xAxis;
    AxisState yAxis;
    SeriesState x;
    std::array<SeriesState, kMaxYSeries> y;
    int yCount = 0;

    std::array<std::array<PlotSeriesData, kMaxYSeries>, kIndexCount> data;
    std::array<std::array<float, kMaxYSeries>, kIndexCount> cursorX{};
    std::array<std::array<float, kMaxYSeries>, kIndexCount> cursorY{};
    std::array<PlotDataSource::TraceColors, kIndexCount> traceColors;
    PlotDataSource::DataIndexFlags available{};

    bool hoverActive = false;
    QPointF hoverPosition{-1.0, -1.0};
    QString hoverXText;
    QString hoverYText;
    QPoint lastPress;
};

// Layout caches that live as long as the renderer.
struct PaintCaches
{
    QHash<QString, QStaticText> staticTexts;
    QHash<QString, int> widths;
    axisticks::TickLists xTicks;
    axisticks::TickLists yTicks;
};

// Value to pixel inside surface over the ranges; (0, 0) for a range of no
// width. Clamped before truncation, so any double maps to a pixel.
[[nodiscard]] QPoint valueToPixel(const QRect& surface, double x0, double x1, double y0, double y1, double vx,
                                  double vy);
// Pixel to value with the rectangle's inclusive right and bottom edges.
[[nodiscard]] QPointF pixelToValue(const QRect& surface, double x0, double x1, double y0, double y1, QPoint pixel);

// A cached static text of the label; the cache is emptied when it has grown
// past its limit.
const QStaticText& cachedStaticText(PaintCaches& caches, const QString& text);

// Paints the whole plot onto a painter of size pixels and lays out the
// surface and bands in state.
void paint(QPainter& painter, QSize size, XYPlotState& state, PaintCaches& caches);

} // namespace xyview
