#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QQuickPaintedItem>

#include <memory>

#include "view/surfaceplot/SurfacePlotSharedData.h"

namespace surfaceplot {

struct OverlayLabel
{
    QPointF origin; // of the baseline
    QString text;
    int pixelSize = 11;
    QColor color;
};

// What the overlay draws for one state, in item pixels.
struct OverlayLayout
{
    // False without a drawable table: nothing is painted.
    bool visible = false;
    QPolygonF floor;
    QList<QLineF> grid;
    QList<QLineF> selection;
    QList<QPointF> selectedVertices;
    // The live point, while both live values are numbers.
    bool marker = false;
    QPointF markerTop;
    QPointF markerBase;
    QPolygonF markerArrow;
    QPolygonF columnSection;
    QPolygonF rowSection;
    // Column labels, row labels, then the captions.
    QList<OverlayLabel> labels;
};

// font: the painter's font, whose family the labels keep.
[[nodiscard]] OverlayLayout overlayLayout(const SurfacePlotState& state, const QSizeF& size, const QFont& font);

} // namespace surfaceplot

// \brief The 2-D layer of a TableSurfacePlot: floor outline, wire grid,
// selection, live-point marker with its two sections, tick labels and axis
// captions, drawn over the GPU surface with the same transform.
//
// A child of the plot of the plot's size; takes no mouse input. Painted on
// the render thread from a copy of the shared record.
class TableSurfacePlotOverlay : public QQuickPaintedItem
{
    Q_OBJECT

public:
    TableSurfacePlotOverlay(std::shared_ptr<SurfacePlotSharedData> shared, QQuickItem* parent);
    ~TableSurfacePlotOverlay() override;

    void paint(QPainter* painter) override;

private:
    std::shared_ptr<SurfacePlotSharedData> m_shared;
};
