/*
 * Turns a copy of the plot's state into 2-D shapes in item pixels, then paints them over the
 * surface. The work has two stages: overlayLayout expands the table to a grid, projects it and
 * derives lines, selection, marker and labels without a painter, and paint strokes the finished
 * shapes in a fixed order, later ones covering earlier ones. One snapshot feeds the whole layout,
 * so a frame does not mix two states. Text is measured in the first stage and drawn in the second,
 * so both have to use the same pixel size and weight.
 */
#include "view/surfaceplot/TableSurfacePlotOverlay.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "view/surfaceplot/SurfaceGeometry.h"

namespace surfaceplot {

namespace {

constexpr int kLabelPixels = 9;
constexpr int kCaptionPixels = 11;
const QColor kLabelColor(150, 150, 150);
const QColor kCaptionColor(200, 200, 200);

// The size is set in pixels because addLabel reads it back with pixelSize(), which gives -1 for a
// font sized in points.
QFont sizedFont(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    return font;
}

// Projections of every grid vertex, by column then row.
class ProjectedGrid
{
public:
    // Projects each vertex once, since an inner vertex is shared by four grid lines and may be
    // needed again for the selection. The loop order has to match the index formula in at().
    ProjectedGrid(const SurfaceGrid& grid, const QMatrix4x4& transform, const QSizeF& size) : m_rows(grid.rowCount())
    {
        m_points.reserve(std::size_t(grid.columnCount()) * std::size_t(m_rows));
        for (int c = 0; c < grid.columnCount(); ++c)
            for (int r = 0; r < m_rows; ++r)
                m_points.push_back(project(transform, grid.vertex(c, r), size).point);
    }

    // No range check. With 3 rows, column 2 and row 1 are at 2 * 3 + 1 = 7.
    [[nodiscard]] QPointF at(int c, int r) const { return m_points[std::size_t(c) * std::size_t(m_rows) + r]; }

private:
    int m_rows;
    std::vector<QPointF> m_points;
};

// First and last selected index of an axis of count entries; empty when
// last < first.
std::pair<int, int> selectedSpan(int bound1, int bound2, int count, bool single)
{
    // An axis flagged as single ignores the bounds and yields index 0 alone.
    if (single)
        return {0, 0};
    // The bounds may come in either order and the larger one is exclusive: 5 and 2 on an axis of
    // 10 give first 2 and last 4. std::clamp needs count to be at least 1.
    const int first = std::clamp(std::min(bound1, bound2), 0, count - 1);
    const int last = std::max(std::min(count, std::max(bound1, bound2)) - 1, 0);
    return {first, last};
}

// The origin is the left end of the text baseline, so callers do the centring or right-alignment
// themselves.
void addLabel(OverlayLayout& layout, const QFont& font, const QColor& color, const QString& text, QPointF origin)
{
    layout.labels.append({origin, text, font.pixelSize(), color});
}

} // namespace

OverlayLayout overlayLayout(const SurfacePlotState& state, const QSizeF& size, const QFont& font)
{
    OverlayLayout layout;
    const SurfaceGrid grid = expandGrid(state.table);
    if (!grid.drawable())
        return layout;
    layout.visible = true;
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    const QMatrix4x4 transform = surfaceTransform(state.camera, aspectRatio(size));
    // Maps a point of the plot's box, with u along the columns, v along the rows and w as height
    // above the floor, to item pixels.
    const auto at = [&](float u, float v, float w) { return project(transform, {u, v, w}, size).point; };
    const ProjectedGrid vertex(grid, transform, size);

    layout.floor << at(0, 0, 0) << at(1, 0, 0) << at(1, 1, 0) << at(0, 1, 0);

    // Lines along the columns first, then along the rows. A grid of 4 by 3 vertices gives 3 * 3 +
    // 4 * 2 = 17 lines.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
            layout.grid.append({vertex.at(c, r), vertex.at(c + 1, r)});
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r + 1 < rows; ++r)
            layout.grid.append({vertex.at(c, r), vertex.at(c, r + 1)});

    // One negative bound on either axis means that nothing is selected.
    if (std::min(state.selX1, state.selX2) >= 0 && std::min(state.selY1, state.selY2) >= 0) {
        const auto [c0, c1] = selectedSpan(state.selX1, state.selX2, columns, grid.singleColumn);
        const auto [r0, r1] = selectedSpan(state.selY1, state.selY2, rows, grid.singleRow);
        // Only edges with both ends inside the selection are added. Columns 2..4 with rows 3..4
        // give 4 + 3 edges and 6 vertices; a single cell gives no edge, just its vertex.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c < c1; ++c)
                layout.selection.append({vertex.at(c, r), vertex.at(c + 1, r)});
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r < r1; ++r)
                layout.selection.append({vertex.at(c, r), vertex.at(c, r + 1)});
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r)
                layout.selectedVertices.append(vertex.at(c, r));
    }

    if (!std::isnan(state.activeX) && !std::isnan(state.activeY)) {
        // The cell interval comes from the header values enclosing the live
        // value, so the marker stands on the surface also between unevenly
        // spaced breakpoints.
        const AxisPosition x = axisPosition(grid.columns, grid.singleColumn, state.activeX);
        const AxisPosition y = axisPosition(grid.rows, grid.singleRow, state.activeY);
        const int ci = x.index;
        const int cj = y.index;
        const float tx = x.t;
        const float ty = y.t;
        // Values beyond the height range are held at the floor or the top of the box, so marker
        // and sections do not leave it.
        const auto height = [&](float value) { return std::clamp(grid.height(value), 0.0f, 1.0f); };
        // Bilinear blend of the four surrounding cells. With tx = 0.25 and ty = 0.5 the weights
        // are 0.375, 0.125, 0.375 and 0.125, which add up to 1. The cells at ci + 1 and cj + 1 are
        // read too, so both indices must leave room for a successor.
        const float value = (1 - tx) * (1 - ty) * grid.cell(ci, cj) + tx * (1 - ty) * grid.cell(ci + 1, cj)
            + (1 - tx) * ty * grid.cell(ci, cj + 1) + tx * ty * grid.cell(ci + 1, cj + 1);
        layout.marker = true;
        layout.markerTop = at(x.fraction, y.fraction, height(value));
        layout.markerBase = at(x.fraction, y.fraction, 0);
        const qreal tipX = layout.markerTop.x();
        const qreal tipY = layout.markerTop.y();
        // The arrow points down at the live point: a head 8 pixels high and a shaft 5 wide that
        // ends 22 above the tip. The offsets are item pixels added after projection, so zoom does
        // not scale it.
        layout.markerArrow << QPointF(tipX, tipY) << QPointF(tipX - 8, tipY - 8) << QPointF(tipX - 2.5, tipY - 8)
                           << QPointF(tipX - 2.5, tipY - 22) << QPointF(tipX + 2.5, tipY - 22)
                           << QPointF(tipX + 2.5, tipY - 8) << QPointF(tipX + 8, tipY - 8);
        // Each section follows the surface at one fixed live value, so it blends only across the
        // other axis: ty between two rows here, tx between two columns below.
        for (int c = 0; c < columns; ++c) {
            const float v = (1 - ty) * grid.cell(c, cj) + ty * grid.cell(c, cj + 1);
            layout.columnSection << at(grid.u(c), y.fraction, height(v));
        }
        for (int r = 0; r < rows; ++r) {
            const float v = (1 - tx) * grid.cell(ci, r) + tx * grid.cell(ci + 1, r);
            layout.rowSection << at(x.fraction, grid.v(r), height(v));
        }
    }

    // A negative turn is shifted by a full circle before the comparisons that choose the box edges
    // for the labels. At -30 it becomes 330 and both edges are 1; at 200 the column labels stay at
    // 0 while the row labels move to 1.
    double rotation = state.camera.rotation;
    if (rotation < 0)
        rotation += 360.0;
    const float y0 = rotation < 270.0 ? 0.0f : 1.0f;
    const float x0 = rotation < 180.0 ? 0.0f : 1.0f;
    const QFont labelFont = sizedFont(font, kLabelPixels);
    const QFont captionFont = sizedFont(font, kCaptionPixels);
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics captionMetrics(captionFont);
    if (!grid.singleColumn) {
        // From 13 entries on, every second one is labelled: 12 columns get 12 labels, 13 get 7.
        const int step = columns < 13 ? 1 : 2;
        for (int c = 0; c < columns; c += step) {
            const QPointF p = at(grid.u(c), y0, -0.07f);
            // Four significant digits keep labels short: 0.123456 reads 0.1235 and 12000 reads
            // 1.2e+04.
            const QString text = QString::number(grid.columns[c], 'g', 4);
            addLabel(layout, labelFont, kLabelColor, text,
                     {p.x() - labelMetrics.horizontalAdvance(text) / 2.0, p.y() + labelMetrics.height()});
        }
    }
    if (!grid.singleRow) {
        const int step = rows < 13 ? 1 : 2;
        for (int r = 0; r < rows; r += step) {
            const QPointF p = at(x0, grid.v(r), -0.07f);
            const QString text = QString::number(grid.rows[r], 'g', 4);
            // Right-aligned, ending 3 pixels left of the projected point, whereas column labels
            // are centred below theirs.
            addLabel(layout, labelFont, kLabelColor, text,
                     {p.x() - labelMetrics.horizontalAdvance(text) - 3, p.y() + 0.4 * labelMetrics.height()});
        }
    }
    // Captions sit at the middle of the labelled edge and lower than the ticks, at -0.12 against
    // -0.07. An axis flagged as single gets neither ticks nor caption.
    if (!state.captionX.isEmpty() && !grid.singleColumn) {
        const QPointF p = at(0.5f, y0, -0.12f);
        addLabel(layout, captionFont, kCaptionColor, state.captionX,
                 {p.x() - captionMetrics.horizontalAdvance(state.captionX) / 2.0, p.y() + captionMetrics.height()});
    }
    if (!state.captionY.isEmpty() && !grid.singleRow) {
        const QPointF p = at(x0, 0.5f, -0.12f);
        addLabel(layout, captionFont, kCaptionColor, state.captionY,
                 {p.x() - captionMetrics.horizontalAdvance(state.captionY) / 2.0, p.y() + captionMetrics.height()});
    }
    return layout;
}

} // namespace surfaceplot

TableSurfacePlotOverlay::TableSurfacePlotOverlay(std::shared_ptr<SurfacePlotSharedData> shared, QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_shared(std::move(shared))
{
    // A transparent fill leaves the surface beneath visible wherever nothing is painted.
    setFillColor(Qt::transparent);
    setAcceptedMouseButtons(Qt::NoButton);
}

TableSurfacePlotOverlay::~TableSurfacePlotOverlay() = default;

void TableSurfacePlotOverlay::paint(QPainter* painter)
{
    // The painter's font is passed on before any change to it, so measuring and drawing start from
    // the same family.
    const surfaceplot::OverlayLayout layout = surfaceplot::overlayLayout(m_shared->snapshot(), size(), painter->font());
    if (!layout.visible)
        return;

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(60, 60, 60, 255), 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(layout.floor);

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(0, 0, 0, 210), 1.8, Qt::SolidLine, Qt::RoundCap));
    painter->drawLines(layout.grid);

    painter->setPen(QPen(QColor(0, 128, 255, 200), 1.5, Qt::SolidLine));
    painter->drawLines(layout.selection);
    for (const QPointF& p : layout.selectedVertices) {
        // Pen and brush are set again for every vertex, because the inner dot switches the pen off
        // and leaves a filled brush behind.
        painter->setPen(QPen(QColor(0, 128, 255, 240), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(p, 6, 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(80, 180, 255, 230));
        painter->drawEllipse(p, 3, 3);
    }

    if (layout.marker) {
        const QColor magenta(255, 28, 140);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(QColor(255, 28, 140, 210), 1.8, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(layout.markerBase, layout.markerTop);

        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 28, 140, 220));
        painter->drawPolygon(layout.markerArrow);
        // The second pass adds a light outline to the filled arrow, so it stands out against the
        // surface.
        painter->setPen(QPen(QColor(255, 255, 255, 180), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(layout.markerArrow);

        painter->setPen(Qt::NoPen);
        painter->setBrush(magenta);
        painter->drawEllipse(layout.markerTop, 3.5, 3.5);

        painter->setPen(QPen(QColor(255, 28, 140, 200), 1.5, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(layout.columnSection);
        painter->drawPolyline(layout.rowSection);
    }

    painter->setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter->font();
    for (const surfaceplot::OverlayLabel& label : layout.labels) {
        // Repeats what sizedFont did for measuring; another size or weight here would shift the
        // centred and right-aligned texts.
        font.setPixelSize(label.pixelSize);
        font.setWeight(QFont::Normal);
        painter->setFont(font);
        painter->setPen(label.color);
        painter->drawText(label.origin, label.text);
    }
}
