#pragma once

#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>
#include <QVector3D>

#include <vector>

#include "view/surfaceplot/SurfacePlotSharedData.h"

// Geometry of the table surface, shared by the renderer, the overlay and the
// item's picking so that lines lie on the drawn surface and a click lands on
// the vertex the user sees. Every vertex (column c, row r) maps into the unit
// cube as (u, v, w): header fractions across the columns and rows, value
// fraction upwards. No GPU objects here.
namespace surfaceplot {

// position float3 + colour float4, tightly packed.
inline constexpr int kFloatsPerVertex = 7;
inline constexpr qint64 kVertexBytes = kFloatsPerVertex * qint64(sizeof(float));
// Room for 8192 vertices.
inline constexpr qint64 kInitialVertexBufferBytes = 229376;
inline constexpr qint64 kUniformBytes = 64;

// The table with a single row (column) doubled into two identical rows
// (columns) at header values 0 and 1, so that it spans the whole cube.
struct SurfaceGrid
{
    QList<float> columns;
    QList<float> rows;
    QList<QList<float>> cells;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    // The model had exactly one column (row).
    bool singleColumn = false;
    bool singleRow = false;

    [[nodiscard]] int columnCount() const { return int(columns.size()); }
    [[nodiscard]] int rowCount() const { return int(rows.size()); }
    // Both axes have two entries or more.
    [[nodiscard]] bool drawable() const { return columns.size() >= 2 && rows.size() >= 2; }
    [[nodiscard]] float cell(int c, int r) const { return cells[c][r]; }
    [[nodiscard]] float range() const { return maxValue - minValue; }
    [[nodiscard]] float u(int c) const;
    [[nodiscard]] float v(int r) const;
    // Value fraction; 0.5 when the range is not positive.
    [[nodiscard]] float height(float value) const;
    [[nodiscard]] float w(int c, int r) const { return height(cell(c, r)); }
    [[nodiscard]] QVector3D vertex(int c, int r) const { return {u(c), v(r), w(c, r)}; }
};

// Smallest and largest cell value; the largest is the smallest plus 1 when it
// is not above it.
void updateValueRange(SurfaceTable& table);

// Not drawable when the table is not valid or not rectangular.
[[nodiscard]] SurfaceGrid expandGrid(const SurfaceTable& table);

// Fraction of values[i] between the first and the last value; a span that is
// not positive counts as 1.
[[nodiscard]] float axisFraction(const QList<float>& values, qsizetype i);

// Projection (45 degrees, near 0.001, far 10) x view from (0, 0, 2) x model:
// v turned into 1 - v, the cube centred, turned by rotation about the value
// axis, tilted by elevation about x, scaled by zoom.
[[nodiscard]] QMatrix4x4 surfaceTransform(const SurfaceCamera& camera, float aspect);

struct ProjectedPoint
{
    QPointF point;
    // Smaller is nearer to the viewer.
    float depth = 0.0f;
};

// (u, v, w) to item pixels of an item of the size.
[[nodiscard]] ProjectedPoint project(const QMatrix4x4& transform, const QVector3D& uvw, const QSizeF& size);

// Width / height, 1 without height.
[[nodiscard]] float aspectRatio(const QSizeF& size);

// Aqua, lime, yellow, orange, red at 0, 0.25, 0.5, 0.75, 1; t clamped to
// 0..1, NaN as 0; channels truncated.
[[nodiscard]] QColor rampColor(float t);

// Vertices of the joined strips of a drawable grid; 64-bit, it may exceed
// what one buffer can hold.
[[nodiscard]] qint64 meshVertexCount(qint64 columns, qint64 rows);

// The mesh of a grid of this size fits one vertex buffer.
[[nodiscard]] bool meshFitsOneBuffer(qint64 columns, qint64 rows);

// One triangle strip over all columns, strips joined by degenerate
// triangles; 7 floats per vertex. False, with out empty, when the mesh is
// larger than one vertex buffer can be.
bool buildMesh(const SurfaceGrid& grid, std::vector<float>& out);

// Size of a vertex buffer of currentBytes that must hold neededBytes: the
// current one when it suffices, else twice the need (capped); -1 when no
// buffer can hold it.
[[nodiscard]] qint64 vertexBufferSize(qint64 currentBytes, qint64 neededBytes);

struct CellPick
{
    bool found = false;
    int col = -1;
    int row = -1;
};

// The model cell whose projected vertex lies nearest to point and within
// radius; of two at the same distance the nearer to the viewer.
[[nodiscard]] CellPick pickCell(const SurfaceTable& table, const SurfaceCamera& camera, const QSizeF& size,
                                const QPointF& point, float radius);

// Where a live value stands on an (expanded) axis: its header fraction, the
// cell interval [index, index + 1] whose header values enclose it and the
// position t inside that interval, all clamped to the axis.
struct AxisPosition
{
    float fraction = 0.5f;
    int index = 0;
    float t = 0.5f;
};

[[nodiscard]] AxisPosition axisPosition(const QList<float>& values, bool single, double value);

} // namespace surfaceplot
