#pragma once

#include <QColor>
#include <QtGlobal>

#include <span>
#include <vector>

// Geometry of the time plot: what one frame draws, as plain data, built from
// the values copied at synchronization. No GPU objects here.
namespace timeplot {

// One vertex: time in ms relative to the window end (or to the origin of a
// trace that follows new data), value, colour 0xRRGGBBAA.
struct Vertex
{
    float x;
    float y;
    quint32 color;
};
static_assert(sizeof(Vertex) == 12);

struct LinePoint
{
    float x;
    float y;
};
using LineList = std::vector<LinePoint>;

// Uniform block "buf" of the vertex stage.
struct UniformBlock
{
    float timeStart = 0.0f;
    float timeEnd = 0.0f;
    float valueLow = 0.0f;
    float valueHigh = 0.0f;
};
static_assert(sizeof(UniformBlock) == 16);

struct ValueSpan
{
    float low;
    float high;
};

// A trace: its packed colour and its (time, value) pairs.
struct Trace
{
    quint32 color;
    std::span<const float> pairs;
};

inline constexpr quint32 kCursorColor = 0xFFFF00FFu;
inline constexpr quint32 kTransparent = 0u;
inline constexpr qsizetype kInitialVertexBufferBytes = 40000;

// 0xRRGGBBAA from the 8-bit components; an invalid colour packs as opaque black.
[[nodiscard]] quint32 packColor(const QColor& color);

// The shader divides by high - low: equal ends are moved apart (by one unit or
// 5 % of the value, whichever is more) so a flat trace shows in the middle.
[[nodiscard]] ValueSpan drawableValueRange(float low, float high);

// timeStart = -windowTotalTimeMs, timeEnd = 0; a window of no width becomes
// one millisecond wide so the shader never divides by zero.
[[nodiscard]] UniformBlock uniformBlock(double windowTotalTimeMs, ValueSpan range);

// Vertical lines at every whole division inside the window, joined outside
// the value range.
void buildVerticalGrid(LineList& out, double timePerDivisionMs, double windowTotalTimeMs, ValueSpan range);
// Nine lines at the value tenths, joined outside the time axis.
void buildHorizontalGrid(LineList& out, double windowTotalTimeMs, ValueSpan range);
// The cursor from the top to the bottom of the range; empty while following.
void buildCursorLine(LineList& out, bool followNewData, double cursorTimeMs, double windowEndTimeMs, ValueSpan range);

// One line strip: horizontal grid, vertical grid, the traces, the cursor.
// Groups are joined through transparent copies of their end vertices.
void buildVertices(std::vector<Vertex>& out, const LineList& horizontal, const LineList& vertical,
                   std::span<const Trace> traces, const LineList& cursor, quint32 gridColor);

// Size for a vertex buffer of currentBytes that must hold neededBytes: the
// current size when it suffices, else at least double. Returns -1 when the
// need exceeds what a buffer can hold.
[[nodiscard]] qint64 grownBufferSize(qint64 currentBytes, qint64 neededBytes);

} // namespace timeplot
