/*
 * Paints one frame of the XY plot from a state snapshot. paint first computes the plotting surface
 * and the two axis bands and stores them in the state, then draws from back to front: background,
 * grid, reference lines, axes and captions, and, clipped to the surface, traces, cursor, legend
 * and crosshair. The axes show the x series and the first y series, while the other y series are
 * mapped by their own range unless all share the first one's. Tick lists, text widths and prepared
 * labels sit in the caller's caches and are reused when the same caches are passed again.
 */
#include "view/plotxyview/XYPlotPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace xyview {

namespace {

// Far outside any surface, and well inside what the painter and an int hold.
constexpr double kPixelLimit = 1e6;

// Converting NaN or a double beyond int's range to int is undefined in C++, so both are dealt with
// first: NaN becomes 0, infinity and 1e9 become 1000000.
int toPixel(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// The key is the text alone, so the stored widths hold for one font; a caller that changes the
// font must empty the cache.
int cachedWidth(PaintCaches& caches, const QFontMetrics& fm, const QString& text)
{
    auto it = caches.widths.constFind(text);
    if (it == caches.widths.constEnd())
        it = caches.widths.insert(text, fm.horizontalAdvance(text));
    return *it;
}

QColor seriesColor(const XYPlotState& s, const SeriesState& series)
{
    return s.darkBackground ? series.darkColor : series.lightColor;
}

// The trace colour of a data index for the background, or the series colour.
QColor traceColor(const XYPlotState& s, int index, const SeriesState& series)
{
    // A colour pair holds the shade for a dark background first and the one for a light background
    // second. The index is not checked here and must be within the table.
    const PlotDataSource::TraceColors& colors = s.traceColors[std::size_t(index)];
    if (colors)
        return s.darkBackground ? colors->first : colors->second;
    return seriesColor(s, series);
}

// With equal ends a value has no place on the axis. A range whose max is below its min still
// counts as having a width.
bool hasWidth(const SeriesState& series)
{
    return series.max != series.min;
}

void paintCursor(QPainter& p, const XYPlotState& s, const QFontMetrics& fm)
{
    const SeriesState& y0 = s.y[0];
    const SeriesState& x = s.x;
    if (!hasWidth(x) || !hasWidth(y0))
        return;
    // paint calls this only while the loop stands at cursorDataIndex, so the index is known to be
    // in range.
    const std::size_t index = std::size_t(s.cursorDataIndex);
    const double cx = s.cursorX[index][0];
    const double cy = s.cursorY[index][0];
    const QRect& r = s.surface;
    QColor color = s.cursorColor;
    color.setAlphaF(0.5f);
    p.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The vertical line spans the whole range of the first y series at the cursor's x; the
    // horizontal one spans the x range at its y.
    p.drawLine(valueToPixel(r, x.min, x.max, y0.min, y0.max, cx, y0.min),
               valueToPixel(r, x.min, x.max, y0.min, y0.max, cx, y0.max));
    p.drawLine(valueToPixel(r, x.min, x.max, y0.min, y0.max, x.min, cy),
               valueToPixel(r, x.min, x.max, y0.min, y0.max, x.max, cy));
    const QPoint dot = valueToPixel(r, x.min, x.max, y0.min, y0.max, cx, cy);
    // A point drawn with a round pen 10 pixels wide gives the filled dot; the same pen colours the
    // text below.
    p.setPen(QPen(seriesColor(s, y0), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(dot);
    const int baseline = r.y() + r.height() - 5;
    const QString value = QString::number(cx, 'f', x.decPlaces);
    // With a second scale the scaled value takes the bottom line and the plain value moves one
    // line up, so the two do not overlap.
    if (x.secondScaleVisible) {
        p.drawText(QPoint(dot.x(), baseline), QString::number(cx * x.secondScaleMultiplier, 'f', x.decPlaces));
        p.drawText(QPoint(dot.x(), baseline - fm.height()), value);
    } else {
        p.drawText(QPoint(dot.x(), baseline), value);
    }
}

void paintLegend(QPainter& p, XYPlotState& s, PaintCaches& caches, const QFontMetrics& fm)
{
    const QPoint origin = s.surface.topLeft();
    // The widest caption sets where the values start, so they line up in one column; rows with id
    // 0 are unused and do not count. With the surface at 40, a font of 12 pixels and a widest
    // caption of 80, the values start at 40 + 24 + 90 = 154.
    int nameWidth = 0;
    for (int j = 0; j < s.yCount; ++j)
        if (s.y[std::size_t(j)].id != 0)
            nameWidth = std::max(nameWidth, cachedWidth(caches, fm, s.y[std::size_t(j)].captionText));
    nameWidth += 10;
    const int valueColumn = origin.x() + 2 * s.fontPixelSize + nameWidth;
    const int legendIndex = s.legendDataIndex;
    // An index outside the table means no legend at all; it would otherwise index past the
    // colours.
    if (legendIndex < 0 || legendIndex >= kIndexCount)
        return;
    if (legendIndex == 0 && !s.available[0])
        return;

    int baseline = origin.y() + fm.height();
    for (int j = 0; j < s.yCount; ++j) {
        const SeriesState& series = s.y[std::size_t(j)];
        if (series.id == 0)
            continue;
        p.setPen(QPen(traceColor(s, legendIndex, series), 0));
        // Static text is placed by its top edge, drawText by its baseline; taking off the ascent
        // puts the caption on the same line as the values.
        p.drawStaticText(QPointF(origin.x() + 5, baseline - fm.ascent()), series.caption);
        if (legendIndex == 0) {
            p.drawText(QPoint(valueColumn, baseline),
                       QString::number(s.cursorY[0][std::size_t(j)], 'f', series.decPlaces));
        } else {
            // Away from the live data, each row shows one value per available additional
            // reference, and those without data take no column. At a device pixel ratio of 2 the
            // columns start 0, 300 and 600 pixels after the first.
            double column = 0.0;
            for (int k = PlotDataSource::INDEX_ADDITIONAL_REFERENCE_0;
                 k <= PlotDataSource::INDEX_ADDITIONAL_REFERENCE_12; ++k) {
                if (!s.available[std::size_t(k)])
                    continue;
                const int x = valueColumn + int(column);
                p.setPen(QPen(traceColor(s, k, series), 0));
                p.drawText(QPoint(x, baseline),
                           QString::number(s.cursorY[std::size_t(k)][std::size_t(j)], 'f', series.decPlaces));
                // The box marks the column of the data index that the legend stands for.
                if (k == legendIndex) {
                    p.setPen(QPen(traceColor(s, k, series), 3));
                    p.drawRect(x - 5, baseline - fm.height() + 5, 150, fm.height());
                }
                column += 150.0 * s.devicePixelRatio;
            }
        }
        baseline += fm.height();
    }
}

// The four lines end 8 pixels from the pointer, at the rim of the circle, and leave its middle
// free. They are drawn towards the item's edges, but the clip set in paint cuts them at the
// surface.
void paintHover(QPainter& p, const XYPlotState& s, QSize size)
{
    const QPointF h = s.hoverPosition;
    p.setPen(QPen(QColor(QStringLiteral("white"))));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(h, 8.0, 8.0);
    p.drawLine(QPointF(0, h.y()), QPointF(h.x() - 8, h.y()));
    p.drawLine(QPointF(h.x(), 0), QPointF(h.x(), h.y() - 8));
    p.drawLine(QPointF(size.width(), h.y()), QPointF(h.x() + 8, h.y()));
    p.drawLine(QPointF(h.x(), size.height()), QPointF(h.x(), h.y() + 8));
    p.drawText(QPoint(toPixel(h.x()), s.surface.y() + s.surface.height() - 2), s.hoverXText);
    p.drawText(QPoint(s.surface.x() + 2, toPixel(h.y() - 2)), s.hoverYText);
}

} // namespace

// Maps linearly, with y turned round because pixels grow downwards. On a surface at (40, 0) of 400
// x 200 with x 0 .. 100 and y 0 .. 10, the value (25, 5) lands at 40 + 100 = 140 and 200 - 100 =
// 100. A range without width would divide by zero and gives (0, 0).
QPoint valueToPixel(const QRect& r, double x0, double x1, double y0, double y1, double vx, double vy)
{
    if (x1 == x0 || y1 == y0)
        return {0, 0};
    const double px = r.x() + r.width() * (vx - x0) / (x1 - x0);
    const double py = r.y() + r.height() - r.height() * (vy - y0) / (y1 - y0);
    return {toPixel(px), toPixel(py)};
}

QPointF pixelToValue(const QRect& r, double x0, double x1, double y0, double y1, QPoint pixel)
{
    // QRect::right() is left + width - 1, so the last pixel column reads as x1: 439 for left 40
    // and width 400. A surface one pixel wide or high would divide by zero.
    if (r.right() == r.left() || r.bottom() == r.top())
        return {0.0, 0.0};
    const double x = double(pixel.x() - r.left()) * (x1 - x0) / double(r.right() - r.left()) + x0;
    const double y = double(r.bottom() - pixel.y()) * (y1 - y0) / double(r.bottom() - r.top()) + y0;
    return {x, y};
}

// The reference is good only until the next call, which may clear the cache, so callers draw with
// it at once.
const QStaticText& cachedStaticText(PaintCaches& caches, const QString& text)
{
    // Moving axis ranges keep producing new label texts, so the cache is emptied as a whole once
    // it passes the limit. This happens before the lookup, so the label returned is in the cache.
    if (caches.staticTexts.size() > kStaticTextCacheLimit) {
        caches.staticTexts.clear();
        qInfo() << "Static Text Cache Flush";
    }
    auto it = caches.staticTexts.find(text);
    if (it == caches.staticTexts.end()) {
        QStaticText label(text);
        label.setPerformanceHint(QStaticText::AggressiveCaching);
        it = caches.staticTexts.insert(text, label);
    }
    return *it;
}

// Writes surface, xBand and yBand into s for use after the call. The first y series is read
// whatever yCount says, so it must exist. The clip is still set on return.
void paint(QPainter& p, QSize size, XYPlotState& s, PaintCaches& caches)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::LosslessImageRendering);
    QFont font = p.font();
    // A pixel size must be above 0; otherwise the painter's own font size stays.
    if (s.fontPixelSize > 0)
        font.setPixelSize(s.fontPixelSize);
    p.setFont(font);
    // Read after setFont, since the whole layout is measured in this font.
    const QFontMetrics fm = p.fontMetrics();
    const int width = size.width();
    const int height = size.height();

    // Layout.
    const double left = s.yAxis.visible ? fm.height() * 2.5 : 0.0;
    // The x band holds marks and one line of labels, or two lines with a second scale. For 640 x
    // 480, a font height of 16 and both axes visible, left is 40 and bottom 32, which leaves a
    // surface of 600 x 448; a second scale raises bottom to 48.
    const double bottom = !s.xAxis.visible ? 0.0 : s.x.secondScaleVisible ? fm.height() * 3.0 : fm.height() * 2.0;
    s.surface = QRect(int(left), 0, int(width - left), int(height - bottom));
    s.xBand = QRect(int(left), s.surface.height(), s.surface.width(), int(bottom));
    s.yBand = QRect(0, 0, int(left), s.surface.height());
    const QRect& surface = s.surface;

    p.fillRect(QRect(0, 0, width, height), s.background);
    if (s.hasFocus) {
        p.setPen(QPen(s.focusColor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 1, width - 2, height - 2);
    }

    const SeriesState& x = s.x;
    const SeriesState& y0 = s.y[0];
    // A range that cannot be divided leaves these lists empty, and the grid lines, marks and
    // labels of that axis drop out without further tests.
    axisticks::generateTicks(caches.xTicks, surface.x(), surface.width(), x.min, x.max, s.xAxis.majorDivisions,
                             s.xAxis.minorDivisions, false);
    // Reversed, so that the smallest value sits at the bottom of the surface.
    axisticks::generateTicks(caches.yTicks, surface.y(), surface.height(), y0.min, y0.max, s.yAxis.majorDivisions,
                             s.yAxis.minorDivisions, true);
    const axisticks::TickLists& xTicks = caches.xTicks;
    const axisticks::TickLists& yTicks = caches.yTicks;
    assert(xTicks.majorTickPixelPositions.size() == xTicks.majorTickValues.size());
    assert(yTicks.majorTickPixelPositions.size() == yTicks.majorTickValues.size());

    // Grid.
    const double top = surface.y();
    const double bottomEdge = surface.y() + surface.height();
    const double leftEdge = surface.x();
    const double rightEdge = surface.x() + surface.width();
    p.setPen(QPen(s.majorGrid, 1));
    for (double at : xTicks.majorTickPixelPositions)
        p.drawLine(QPointF(at, top), QPointF(at, bottomEdge));
    p.setPen(QPen(s.minorGrid, 1));
    for (double at : xTicks.minorTickPixelPositions)
        p.drawLine(QPointF(at, top), QPointF(at, bottomEdge));
    p.setPen(QPen(s.majorGrid, 1));
    for (double at : yTicks.majorTickPixelPositions)
        p.drawLine(QPointF(leftEdge, at), QPointF(rightEdge, at));
    p.setPen(QPen(s.minorGrid, 1));
    for (double at : yTicks.minorTickPixelPositions)
        p.drawLine(QPointF(leftEdge, at), QPointF(rightEdge, at));

    // Reference lines.
    const auto map = [&surface](const SeriesState& sx, const SeriesState& sy, double vx, double vy) {
        return valueToPixel(surface, sx.min, sx.max, sy.min, sy.max, vx, vy);
    };
    p.setPen(QPen(s.foreground, 3, Qt::DashLine));
    // Each line runs from y0's min to its max, which is the full height of the surface.
    for (auto [visible, value] :
         {std::pair{x.referenceMinVisible, x.referenceMin}, std::pair{x.referenceMaxVisible, x.referenceMax}}) {
        if (visible)
            p.drawLine(map(x, y0, value, y0.min), map(x, y0, value, y0.max));
    }
    for (int j = 0; j < s.yCount; ++j) {
        const SeriesState& series = s.y[std::size_t(j)];
        p.setPen(QPen(seriesColor(s, series), 3, Qt::DashLine));
        for (auto [visible, value] : {std::pair{series.referenceMinVisible, series.referenceMin},
                                      std::pair{series.referenceMaxVisible, series.referenceMax}}) {
            if (visible)
                p.drawLine(map(x, series, x.min, value), map(x, series, x.max, value));
        }
    }

    // Axis lines, then tick marks and labels.
    p.setPen(QPen(s.foreground, 2));
    p.drawLine(QPointF(s.xBand.x(), s.xBand.y()), QPointF(s.xBand.x() + s.xBand.width(), s.xBand.y()));
    p.drawLine(QPointF(s.yBand.x() + s.yBand.width(), s.yBand.y()),
               QPointF(s.yBand.x() + s.yBand.width(), s.yBand.y() + s.yBand.height()));
    const int tick = s.fontPixelSize;
    const int minorTick = s.fontPixelSize / 2;
    // All marks of both axes are collected in one path and stroked once after the labels.
    QPainterPath marks;
    if (s.xAxis.visible) {
        const double bandTop = s.xBand.y();
        // Chosen so that the overline of the text falls 2 pixels above the lower end of the major
        // mark.
        const double labelTop = bandTop + tick - fm.ascent() + fm.overlinePos() - 2;
        for (std::size_t i = 0; i < xTicks.majorTickPixelPositions.size(); ++i) {
            const double at = xTicks.majorTickPixelPositions[i];
            marks.moveTo(at, bandTop);
            marks.lineTo(at, bandTop + tick);
            const double value = xTicks.majorTickValues[i];
            // Six significant digits hide the rounding left over from multiplying steps:
            // 0.30000000000000004 is shown as 0.3.
            p.drawStaticText(QPointF(toPixel(at), labelTop), cachedStaticText(caches, QString::number(value, 'g', 6)));
            if (x.secondScaleVisible)
                p.drawStaticText(QPointF(toPixel(at), labelTop + fm.height()),
                                 cachedStaticText(caches, QString::number(value * x.secondScaleMultiplier, 'g', 6)));
        }
        for (double at : xTicks.minorTickPixelPositions) {
            marks.moveTo(at, bandTop);
            marks.lineTo(at, bandTop + minorTick);
        }
    }
    if (s.yAxis.visible) {
        const double bandRight = s.yBand.x() + s.yBand.width();
        for (std::size_t i = 0; i < yTicks.majorTickPixelPositions.size(); ++i) {
            const double at = yTicks.majorTickPixelPositions[i];
            marks.moveTo(bandRight, at);
            marks.lineTo(bandRight - tick, at);
            // Moving up by the ascent puts the label's baseline on the tick.
            p.drawStaticText(QPointF(s.yBand.x(), toPixel(at - fm.ascent())),
                             cachedStaticText(caches, QString::number(yTicks.majorTickValues[i], 'g', 6)));
        }
        for (double at : yTicks.minorTickPixelPositions) {
            marks.moveTo(bandRight, at);
            marks.lineTo(bandRight - minorTick, at);
        }
    }
    p.strokePath(marks, QPen(s.foreground, 2));

    // Captions.
    p.setPen(QPen(s.majorGrid, 1));
    if (s.xAxis.visible && s.showXCaption) {
        // Captions are right-aligned by taking off the measured width and end 5 pixels before the
        // edge. They stand above the x band, inside the surface; a second scale's caption takes
        // the lower line and pushes the x caption up by one.
        const double right = s.xBand.x() + s.xBand.width() - 5;
        double captionTop = s.xBand.y() - fm.ascent() - 5;
        if (x.secondScaleVisible) {
            p.drawStaticText(QPointF(right - cachedWidth(caches, fm, x.secondScaleText), captionTop),
                             x.secondScaleCaption);
            captionTop -= fm.height();
        }
        p.drawStaticText(QPointF(right - cachedWidth(caches, fm, x.captionText), captionTop), x.caption);
    }
    if (s.yAxis.visible && s.showYCaption) {
        // After the quarter turn text runs upwards and negative x points down from the top of the
        // band, so starting at -5 - width makes the caption end 5 pixels below the top. save and
        // restore keep the turn away from the clip and the traces that follow.
        p.save();
        p.translate(s.yBand.x() + s.yBand.width() + fm.overlinePos(), s.yBand.y());
        p.rotate(-90);
        p.drawStaticText(QPointF(-5 - cachedWidth(caches, fm, y0.captionText), -fm.ascent()), y0.caption);
        p.restore();
    }

    // Must come after the band labels, which lie outside the surface and would be cut. From here
    // on, values outside the axis ranges cannot paint over the bands.
    p.setClipRect(surface);

    // Traces, the selected data index last.
    std::vector<int> order;
    for (int k = 0; k < kIndexCount; ++k)
        if (s.available[std::size_t(k)])
            order.push_back(k);
    // A swap, not a move: 0, 1, 2, 3 with 1 selected becomes 0, 3, 2, 1. When the selected index
    // has no data, the order stays as it is.
    const auto selected = std::find(order.begin(), order.end(), s.selectedDataIndex);
    if (selected != order.end())
        std::iter_swap(selected, order.end() - 1);
    for (int k : order) {
        if (k >= PlotDataSource::INDEX_UNKNOWN
            || (k == PlotDataSource::INDEX_ADDITIONAL_REFERENCE_BEST && !s.bestReferenceTraces))
            continue;
        // Hiding the live traces skips only the drawing of index 0; its cursor below is still
        // painted.
        if (k != 0 || s.realTimeTraces) {
            for (int j = 0; j < s.yCount; ++j) {
                const SeriesState& series = s.y[std::size_t(j)];
                const PlotSeriesData& d = s.data[std::size_t(k)][std::size_t(j)];
                // Points are pairs from two lists, so lists of different length are not drawn. The
                // test for empty also makes the first point below available.
                if (series.id == 0 || d.x.size() != d.y.size() || d.x.isEmpty())
                    continue;
                // With the shared range the traces of all series can be read off the labelled y
                // axis, which shows the first one.
                const SeriesState& range = s.scaleAllFromFirst ? y0 : series;
                QPainterPath path;
                path.moveTo(map(x, range, d.x.at(0), d.y.at(0)));
                for (qsizetype i = 1; i < d.x.size(); ++i)
                    path.lineTo(map(x, range, d.x.at(i), d.y.at(i)));
                const int penWidth = s.traceWidth + (k == s.selectedDataIndex ? 2 : 0);
                p.strokePath(path,
                             QPen(traceColor(s, k, series), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            }
        }
        // Painted inside the loop, the cursor lies over the traces of its own data index and under
        // those drawn later.
        if (k == s.cursorDataIndex)
            paintCursor(p, s, fm);
    }

    // The legend and then the crosshair come last, so no trace covers them.
    if (s.showLegend)
        paintLegend(p, s, caches, fm);
    if (s.hoverActive)
        paintHover(p, s, size);
}

} // namespace xyview
