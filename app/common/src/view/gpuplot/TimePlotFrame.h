#pragma once

#include "core/KorvanId.h"
#include "view/gpuplot/LiveTrace.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/gpuplot/TimePlotGeometry.h"
#include "view/gpuplot/TraceRing.h"

#include <QColor>

#include <optional>
#include <span>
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
    // Width of the drawn texture in pixels: the columns the series are
    // reduced to. 0 keeps every sample.
    int pixelWidth = 0;
};

// \brief What one frame of the time plot draws: the copies taken at
// synchronization, one trace per slot that the presenter's series are
// written into, the grid and cursor lines and the uniform blocks.
//
// Lives on the render thread. Grid, traces and cursor each have a region of
// the vertex buffer and are drawn as line strips of their own, and each
// knows what of it changed since it was last uploaded: a frame whose ids,
// colours, window, width and logged data are as before queries nothing and
// uploads nothing, and one where only the cursor moved uploads the cursor.
//
// While the presenter follows new data the traces' x is relative to a fixed
// origin and the window moves through a uniform block of its own: a frame
// writes and uploads only the samples stored since the last one (see
// LiveTrace). Everything is written again when the window jumps back or
// changes its length, the width or the reduction changes, the origin moves
// on, the logger changed other than by stored samples, or the window holds
// the oldest samples of a full logger, which drops them as new ones come.
// Arrays keep their capacity, so a frame of unchanged size allocates
// nothing.
class TimePlotFrame
{
public:
    // What a draw's x is relative to: the window end (uniform()) or the
    // origin of the traces that follow new data (originUniform()).
    enum class Axis { WindowEnd, Origin };
    // One line strip: `count` vertices of the buffer from `first` on.
    struct Draw
    {
        qsizetype first = 0;
        qsizetype count = 0;
        Axis axis = Axis::WindowEnd;
    };
    // Vertices for the vertex buffer, from vertex `offset` on.
    struct Upload
    {
        qsizetype offset = 0;
        std::span<const timeplot::Vertex> vertices;
    };

    // Render thread, GUI thread blocked: copies the inputs and, with a
    // presenter, pulls its window and what of its series changed. Without
    // one the series, lines and uniform blocks keep what they held.
    void synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter);

    // In drawing order: grid, traces in slot order, cursor.
    [[nodiscard]] std::span<const Draw> draws() const { return m_draws; }
    // Vertices drawn.
    [[nodiscard]] qsizetype vertexCount() const { return m_vertexCount; }
    // Vertices the buffer holds: the regions of grid, traces and cursor.
    [[nodiscard]] qsizetype bufferVertexCount() const { return m_bufferVertexCount; }
    // What changed since markUploaded, or everything (for a new buffer).
    [[nodiscard]] std::span<const Upload> uploads(bool everything);
    // The uploads as done: nothing is changed until the next synchronize.
    void markUploaded();
    // The vertices of every draw in drawing order, with x relative to the
    // window start, as the vertex stage places them; a trace that wraps in
    // its ring as one strip.
    [[nodiscard]] std::vector<timeplot::Vertex> drawnVertices() const;

    [[nodiscard]] const timeplot::UniformBlock& uniform() const { return m_uniform; }
    [[nodiscard]] const timeplot::UniformBlock& originUniform() const { return m_originUniform; }
    [[nodiscard]] QColor clearColor() const { return m_inputs.backgroundColor; }

private:
    // What the pulled series were pulled for; any change pulls them again.
    struct SeriesKey
    {
        const DataLoggerPresenter* presenter = nullptr;
        bool follow = false;
        double windowStart = 0.0;
        double windowEnd = 0.0;
        int columns = 0;
        quint64 generation = 0;
        bool operator==(const SeriesKey&) const = default;
    };
    // What the grid was built for.
    struct GridKey
    {
        double division = 0.0;
        double window = 0.0;
        float low = 0.0f;
        float high = 0.0f;
        quint32 color = 0;
        bool operator==(const GridKey&) const = default;
    };
    // What the live traces were built for; any change builds them anew.
    struct LiveKey
    {
        const DataLoggerPresenter* presenter = nullptr;
        qint64 windowMs = 0;
        int columns = 0;
        TimestampMs origin = 0;
        bool operator==(const LiveKey&) const = default;
    };
    // Where the live traces stand: the logger's state they hold and the
    // window start they were trimmed to.
    struct LiveMark
    {
        bool valid = false;
        LiveKey key;
        quint64 generation = 0;
        quint64 stored = 0;
        TimestampMs start = 0;
    };
    // A piece's place in the buffer, and where it went with the last
    // upload; -1 for nowhere.
    struct Region
    {
        qsizetype offset = -1;
        qsizetype uploadedOffset = -1;
    };
    struct SeriesRecord
    {
        QColor color;
        quint32 packedColor = 0;
        KorvanId::Raw id = 0;
        bool pulled = false;
        // The trace follows new data: x from the origin.
        bool live = false;
        timeplot::TraceRing vertices;
        timeplot::LiveTrace liveTrace;
        Region region;
    };
    // A piece whose vertices are written whole.
    struct LinePiece
    {
        std::vector<timeplot::Vertex> vertices;
        std::vector<timeplot::Vertex> scratch;
        bool dirty = true;
        Region region;

        // Takes the scratch's vertices when they differ.
        void takeScratch();
    };

    // Builds or moves on the traces while following new data; false when
    // the logged samples do not allow it (times out of order).
    bool followLive(const DataLoggerPresenter* presenter, timeplot::ValueSpan range);
    void pullSeries(const DataLoggerPresenter* presenter);
    void pullRecord(SeriesRecord& record, KorvanId::Raw id, const DataLoggerPresenter* presenter);
    // Sets the record's id and colour for slot i; true when they changed.
    bool assign(SeriesRecord& record, qsizetype i, KorvanId::Raw id);
    static void empty(SeriesRecord& record);
    // Calls f(record, id, changed) for each slot with a channel, after
    // setting its id and colour; a slot without one is emptied.
    template <typename F>
    void forEachTrace(F&& f)
    {
        const IdList& ids = m_inputs.ids;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            SeriesRecord& record = m_records[std::size_t(i)];
            const KorvanId::Raw id = ids.at(i);
            if (id == 0) {
                empty(record);
                continue;
            }
            const bool changed = assign(record, i, id);
            f(record, id, changed);
        }
    }
    [[nodiscard]] bool laidOut(qsizetype i) const;
    void layOut();

    TimePlotInputs m_inputs;
    std::optional<GridKey> m_gridKey;
    SeriesKey m_seriesKey;
    bool m_seriesKeyValid = false;
    LiveMark m_live;
    std::vector<SeriesRecord> m_records;
    timeplot::TraceRing m_scratch;
    timeplot::LineList m_verticalLines;
    timeplot::LineList m_horizontalLines;
    timeplot::LineList m_cursorLine;
    timeplot::UniformBlock m_uniform;
    timeplot::UniformBlock m_originUniform;
    LinePiece m_grid;
    LinePiece m_cursor;
    std::vector<Draw> m_draws;
    std::vector<Upload> m_uploads;
    qsizetype m_vertexCount = 0;
    qsizetype m_bufferVertexCount = 0;
};
