/*
 * Turns a table of header and cell values into a coloured surface in the unit cube, and maps
 * pixels and live values back onto it. A table is first expanded into a grid with two or more
 * entries per axis; drawing and picking both take their vertices from such a grid, so they agree
 * on where a cell lies. buildMesh writes positions before any camera is applied, so a camera move
 * needs just a new matrix from surfaceTransform, while pickCell applies that matrix itself, vertex
 * by vertex. No state is kept between calls and no lock is taken: a caller working on shared data
 * must hold its own.
 */
#include "view/surfaceplot/SurfaceGeometry.h"

#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "view/gpuplot/TimePlotGeometry.h"

namespace surfaceplot {

namespace {

// Position runs from 0 to 1, the channels from 0 to 255.
struct RampStop
{
    float position;
    std::array<float, 3> rgb;
};

// Positions must rise strictly from 0 to 1: rampChannels divides by the gap between neighbours and
// takes the first stop at or above t.
constexpr std::array<RampStop, 5> kRamp{{
    {0.0f, {0.0f, 255.0f, 255.0f}},
    {0.25f, {0.0f, 255.0f, 0.0f}},
    {0.5f, {255.0f, 255.0f, 0.0f}},
    {0.75f, {255.0f, 165.0f, 0.0f}},
    {1.0f, {255.0f, 0.0f, 0.0f}},
}};

// Blends linearly between the two stops around t. For t = 0.625 the segment is 0.5..0.75 and f is
// 0.5, so green is 255 - 90 * 0.5 = 210 and the result is (255, 210, 0).
std::array<int, 3> rampChannels(float t)
{
    // NaN is handled before the clamp, which would let it through to the conversion to int.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    std::size_t segment = kRamp.size() - 2;
    for (std::size_t i = 0; i + 1 < kRamp.size(); ++i) {
        // A t that equals an inner stop ends the segment below it, with f = 1, and so gets that
        // stop's exact colour.
        if (kRamp[i + 1].position >= t) {
            segment = i;
            break;
        }
    }
    const RampStop& low = kRamp[segment];
    const RampStop& high = kRamp[segment + 1];
    const float f = (t - low.position) / (high.position - low.position);
    std::array<int, 3> out{};
    for (std::size_t k = 0; k < 3; ++k)
        out[k] = int(low.rgb[k] + (high.rgb[k] - low.rgb[k]) * f);
    return out;
}

// Kept in 64 bits so that doubled sizes can be compared with it without overflow.
constexpr qint64 kMaxBufferBytes = std::numeric_limits<int>::max();

// A single entry becomes two identical ones.
QList<QList<float>> doubledRows(const QList<QList<float>>& cells)
{
    QList<QList<float>> out = cells;
    // Writing through the reference detaches the copy, so the caller's lists stay as they were.
    // Each column must hold an entry; expandGrid has checked that before it calls.
    for (QList<float>& column : out)
        column.append(column.first());
    return out;
}

} // namespace

float SurfaceGrid::u(int c) const
{
    return axisFraction(columns, c);
}

float SurfaceGrid::v(int r) const
{
    return axisFraction(rows, r);
}

float SurfaceGrid::height(float value) const
{
    // Not clamped: a value outside the range gives a fraction outside 0..1, and buildMesh clamps
    // it itself.
    const float span = range();
    return span > 0.0f ? (value - minValue) / span : 0.5f;
}

void updateValueRange(SurfaceTable& table)
{
    // The first cell seeds both limits, so no start value can distort them. If there is no cell at
    // all, the range becomes 0..1.
    bool first = true;
    for (const QList<float>& column : std::as_const(table.cellValues)) {
        for (float value : column) {
            if (first || value < table.minValue)
                table.minValue = value;
            if (first || value > table.maxValue)
                table.maxValue = value;
            first = false;
        }
    }
    if (first) {
        table.minValue = 0.0f;
        table.maxValue = 1.0f;
    }
    // A flat table with every cell at 5 gets the range 5..6, which leaves height a span to divide
    // by.
    if (!(table.minValue < table.maxValue))
        table.maxValue = table.minValue + 1.0f;
}

SurfaceGrid expandGrid(const SurfaceTable& table)
{
    SurfaceGrid grid;
    const qsizetype columns = table.columnValues.size();
    const qsizetype rows = table.rowValues.size();
    // Each early return hands back the default grid, whose empty axes make drawable() false;
    // buildMesh and pickCell rely on that.
    if (!table.valid || columns < 1 || rows < 1 || table.cellValues.size() != columns)
        return grid;
    // Checking every column's length here is what lets later code index cells[c][r] without a
    // test.
    for (const QList<float>& column : table.cellValues) {
        if (column.size() != rows)
            return grid;
    }
    grid.minValue = table.minValue;
    grid.maxValue = table.maxValue;
    grid.singleColumn = columns == 1;
    grid.singleRow = rows == 1;
    // The real header of a single column is dropped: one column at 7 becomes two identical ones at
    // 0 and 1.
    grid.columns = grid.singleColumn ? QList<float>{0.0f, 1.0f} : table.columnValues;
    grid.rows = grid.singleRow ? QList<float>{0.0f, 1.0f} : table.rowValues;
    // Rows are doubled before the column, so that the column appended below is already full
    // length.
    grid.cells = grid.singleRow ? doubledRows(table.cellValues) : table.cellValues;
    if (grid.singleColumn)
        grid.cells.append(grid.cells.first());
    return grid;
}

float axisFraction(const QList<float>& values, qsizetype i)
{
    // Needs a non-empty list. Headers 1000, 2000, 4000 place the middle one at 1000 / 3000, a
    // third of the way, so spacing follows the values and not the index.
    const float first = values.first();
    const float span = values.last() - first;
    return (values[i] - first) / (span > 0.0f ? span : 1.0f);
}

QMatrix4x4 surfaceTransform(const SurfaceCamera& camera, float aspect)
{
    QMatrix4x4 m;
    // At zoom 1 the cube's corners lie within 0.87 of its centre, well in front of the eye at
    // distance 2.
    m.perspective(45.0f, aspect, 0.001f, 10.0f);
    m.lookAt({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Listed from the last step applied to a point to the first.
    m.scale(float(camera.zoom));
    m.rotate(float(camera.elevation), 1.0f, 0.0f, 0.0f);
    m.rotate(float(camera.rotation), 0.0f, 0.0f, 1.0f);
    m.translate(-0.5f, -0.5f, -0.5f);
    // Together with the next step this maps v = 0.25 to -0.75 and then to 0.75, which puts row 0
    // at the top when looking straight down without rotation.
    m.scale(1.0f, -1.0f, 1.0f);
    m.translate(0.0f, -1.0f, 0.0f);
    return m;
}

ProjectedPoint project(const QMatrix4x4& transform, const QVector3D& uvw, const QSizeF& size)
{
    QVector4D p = transform * QVector4D(uvw, 1.0f);
    // The perspective divide is skipped for points almost in the eye's plane, where w is close to
    // 0.
    if (std::abs(p.w()) > 1e-5f)
        p = QVector4D(p.x() / p.w(), p.y() / p.w(), p.z() / p.w(), p.w());
    // From -1..1 to pixels, with y flipped because item coordinates grow downwards: (0, 0) on a
    // 400 x 300 item becomes (200, 150).
    return {QPointF((p.x() + 1.0f) / 2.0f * size.width(), (1.0f - p.y()) / 2.0f * size.height()), p.z()};
}

float aspectRatio(const QSizeF& size)
{
    return size.height() > 0 ? float(size.width() / size.height()) : 1.0f;
}

QColor rampColor(float t)
{
    const auto [r, g, b] = rampChannels(t);
    return QColor(r, g, b, 255);
}

qint64 meshVertexCount(qint64 columns, qint64 rows)
{
    if (columns < 2 || rows < 2)
        return 0;
    // One strip of 2 * rows vertices per pair of columns, plus 2 vertices per join. For 3 columns
    // and 4 rows: 2 * 2 * 4 + 2 * 1 = 18. buildMesh must write exactly this many.
    return (columns - 1) * 2 * rows + 2 * (columns - 2);
}

bool meshFitsOneBuffer(qint64 columns, qint64 rows)
{
    // With 28 bytes per vertex the limit is 76695844 vertices.
    return meshVertexCount(columns, rows) <= kMaxBufferBytes / kVertexBytes;
}

bool buildMesh(const SurfaceGrid& grid, std::vector<float>& out)
{
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    const bool fits = meshFitsOneBuffer(columns, rows);
    // A grid that is not drawable gives an empty mesh but still true; false is kept for a mesh
    // that is too large.
    if (!grid.drawable() || !fits) {
        out.clear();
        return fits;
    }
    // Every element is written below; a mesh of the same size reuses the
    // vector as it is.
    out.resize(std::size_t(meshVertexCount(columns, rows)) * kFloatsPerVertex);
    // Every vertex is computed once, one column ahead, and copied into the
    // two strips that share it.
    const std::size_t stride = kFloatsPerVertex;
    std::vector<float> left(std::size_t(rows) * stride);
    std::vector<float> right(left.size());
    // Row fractions are the same in every column, so they are computed once.
    std::vector<float> vs(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        vs[std::size_t(r)] = grid.v(r);
    // The order x, y, z, red, green, blue, alpha must match the vertex layout set up in
    // SurfacePlotRenderer.
    const auto fillColumn = [&](int c, std::vector<float>& column) {
        const float u = grid.u(c);
        const QList<float>& cells = grid.cells[c];
        float* p = column.data();
        for (int r = 0; r < rows; ++r) {
            const float w = std::clamp(grid.height(cells[r]), 0.0f, 1.0f);
            const auto [red, green, blue] = rampChannels(w);
            *p++ = u;
            *p++ = vs[std::size_t(r)];
            *p++ = w;
            *p++ = float(red) / 255.0f;
            *p++ = float(green) / 255.0f;
            *p++ = float(blue) / 255.0f;
            *p++ = 1.0f;
        }
    };
    float* p = out.data();
    const auto append = [&](const std::vector<float>& column, int r) {
        std::memcpy(p, column.data() + std::size_t(r) * stride, stride * sizeof(float));
        p += stride;
    };
    fillColumn(0, left);
    for (int c = 0; c + 1 < columns; ++c) {
        fillColumn(c + 1, right);
        for (int r = 0; r < rows; ++r) {
            append(left, r);
            append(right, r);
        }
        // Repeating the last vertex of this strip and the first of the next yields triangles
        // without area, so nothing shows between the strips. No join follows the last one.
        if (c + 2 < columns) {
            append(right, rows - 1);
            append(right, 0);
        }
        // The right column becomes the next strip's left one without being computed again; the old
        // left is overwritten.
        std::swap(left, right);
    }
    return true;
}

qint64 vertexBufferSize(qint64 currentBytes, qint64 neededBytes)
{
    const qint64 grown = timeplot::grownBufferSize(currentBytes, neededBytes);
    if (grown < 0 || neededBytes <= currentBytes)
        return grown;
    // Growing to at least twice the need spares a new buffer for each small increase: a need of
    // 300000 bytes gives 600000 or more.
    return std::max(grown, std::min(2 * neededBytes, kMaxBufferBytes));
}

CellPick pickCell(const SurfaceTable& table, const SurfaceCamera& camera, const QSizeF& size, const QPointF& point,
                  float radius)
{
    CellPick pick;
    const SurfaceGrid grid = expandGrid(table);
    if (!grid.drawable())
        return pick;
    const QMatrix4x4 transform = surfaceTransform(camera, aspectRatio(size));
    // A negative radius would turn positive when squared.
    radius = std::max(radius, 0.0f);
    const float radius2 = radius * radius;
    float bestDistance = 3.4028235e38f;
    float bestDepth = 3.4028235e38f;
    // Equal within one 100000th of 1 + the distance; the 1 keeps the test usable near 0. Vertices
    // that project onto the same spot are then told apart by depth and not by rounding.
    const auto sameDistance = [](float d, float b) {
        return std::min(std::abs(d + 1.0f), std::abs(b + 1.0f)) >= 100000.0f * std::abs((d + 1.0f) - (b + 1.0f));
    };
    for (int c = 0; c < grid.columnCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            const ProjectedPoint p = project(transform, grid.vertex(c, r), size);
            const float dx = float(p.point.x()) - float(point.x());
            const float dy = float(p.point.y()) - float(point.y());
            const float d = dx * dx + dy * dy;
            if (d > radius2)
                continue;
            const bool take = sameDistance(d, bestDistance) ? p.depth < bestDepth : d < bestDistance;
            if (!take)
                continue;
            bestDistance = d;
            bestDepth = p.depth;
            // Both copies of a doubled row or column stand for the model's index 0.
            pick = {true, grid.singleColumn ? 0 : c, grid.singleRow ? 0 : r};
        }
    }
    return pick;
}

AxisPosition axisPosition(const QList<float>& values, bool single, double value)
{
    AxisPosition position;
    // The doubled axis has no real header values to compare with, so the default, the middle, is
    // returned.
    if (single || values.size() < 2)
        return position;
    const double first = values.first();
    const double fraction = (value - first) / (double(values.last()) - first);
    // Equal first and last headers divide by zero: the result is NaN, taken as 0, or infinite,
    // which the clamp brings to 0 or 1.
    position.fraction = std::isnan(fraction) ? 0.0f : float(std::clamp(fraction, 0.0, 1.0));
    // The last interval whose lower header value does not exceed the value.
    const int last = int(values.size()) - 2;
    position.index = 0;
    // Headers 10, 20, 40 and the value 25 give index 1, t = 5 / 20 = 0.25 and fraction 0.5. Index
    // 0 remains for values below the second header and for NaN.
    for (int i = last; i > 0; --i) {
        if (double(values[i]) <= value) {
            position.index = i;
            break;
        }
    }
    const double low = values[position.index];
    const double span = double(values[position.index + 1]) - low;
    const double t = span > 0.0 ? (value - low) / span : 0.0;
    position.t = std::isnan(t) ? 0.0f : float(std::clamp(t, 0.0, 1.0));
    return position;
}

} // namespace surfaceplot
