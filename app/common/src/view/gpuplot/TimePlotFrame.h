#pragma once

#include "core/KorvanId.h"
#include "view/gpuplot/PlotListTypes.h"
#include "view/gpuplot/TimePlotGeometry.h"

#include <QColor>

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
// synchronization, one vertex group per slot that the presenter's series are
// written into, the grid and cursor lines and the uniform block.
//
// Lives on the render thread. The line strip is kept in pieces (grid, the
// traces in slot order, cursor) that know whether they changed since they
// were last uploaded: a frame whose ids, colours, window, width and logged
// data are as before queries nothing and uploads nothing, and one where only
// the cursor moved uploads the cursor. Arrays keep their capacity, so a
// frame of unchanged size allocates nothing.
class TimePlotFrame
{
public:
    // A run of the strip, to be uploaded at vertex `offset`.
    struct Piece
    {
        std::span<const timeplot::Vertex> vertices;
        qsizetype offset = 0;
        bool changed = false;
    };

    // Render thread, GUI thread blocked: copies the inputs and, with a
    // presenter, pulls its window and those series whose inputs changed.
    // Without one the series, lines and uniform block keep what they held.
    void synchronize(const TimePlotInputs& inputs, const DataLoggerPresenter* presenter);

    [[nodiscard]] std::span<const Piece> pieces() const { return m_pieces; }
    [[nodiscard]] qsizetype vertexCount() const { return m_vertexCount; }
    // The pieces as uploaded: none is changed until the next synchronize.
    void markUploaded();
    // The whole line strip in one list: grid, traces in slot order, cursor.
    [[nodiscard]] std::vector<timeplot::Vertex> strip() const;

    [[nodiscard]] const timeplot::UniformBlock& uniform() const { return m_uniform; }
    [[nodiscard]] QColor clearColor() const { return m_inputs.backgroundColor; }

private:
    // What the series were pulled for; any change pulls them again.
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
    // Where a piece's vertices went with the last upload; -1 for nowhere.
    struct Uploaded
    {
        qsizetype offset = -1;
        qsizetype count = 0;
        bool dirty = true;
    };
    struct SeriesRecord
    {
        QColor color;
        quint32 packedColor = 0;
        KorvanId::Raw id = 0;
        bool pulled = false;
        timeplot::VertexArray vertices;
        Uploaded uploaded;
    };

    void pullSeries(SeriesRecord& record, KorvanId::Raw id, const DataLoggerPresenter* presenter);
    void layOut();
    void addPiece(std::span<const timeplot::Vertex> vertices, Uploaded& uploaded);

    TimePlotInputs m_inputs;
    SeriesKey m_seriesKey;
    bool m_seriesKeyValid = false;
    std::vector<SeriesRecord> m_records;
    timeplot::LineList m_verticalLines;
    timeplot::LineList m_horizontalLines;
    timeplot::LineList m_cursorLine;
    timeplot::UniformBlock m_uniform;
    std::vector<timeplot::Vertex> m_grid;
    std::vector<timeplot::Vertex> m_gridScratch;
    Uploaded m_gridUploaded;
    std::vector<timeplot::Vertex> m_cursor;
    std::vector<timeplot::Vertex> m_cursorScratch;
    Uploaded m_cursorUploaded;
    std::vector<Piece> m_pieces;
    std::vector<Uploaded*> m_pieceUploads;
    qsizetype m_vertexCount = 0;
};
