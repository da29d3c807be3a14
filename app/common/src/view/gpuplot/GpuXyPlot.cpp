/*
 * Connects an x-y plot item to its presenter. Changes of the plotted ids, the x channel, either
 * axis' limits or scaling, the point style and the visibility ask for a repaint, as does the
 * presenter's updated signal. Key and wheel events reach the presenter through the helper shared
 * with the time plot, then continue to the base class.
 */
#include "view/gpuplot/GpuXyPlot.h"

#include "view/gpuplot/PlotInput.h"
#include "view/gpuplot/XYPlotRenderer.h"

GpuXyPlot::GpuXyPlot(QQuickItem* parent) : RhiItem(parent)
{
    // With no button accepted, presses pass to the items below, so a click here does not take the
    // focus.
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    setFlag(QQuickItem::ItemIsFocusScope, true);

    const auto repaint = [this] { update(); };
    connect(this, &GpuXyPlot::plottedIdsChanged, this, repaint);
    connect(this, &GpuXyPlot::xChannelIdChanged, this, repaint);
    connect(this, &GpuXyPlot::xValueMinChanged, this, repaint);
    connect(this, &GpuXyPlot::xValueMaxChanged, this, repaint);
    connect(this, &GpuXyPlot::autoScaleXChanged, this, repaint);
    connect(this, &GpuXyPlot::valueMinChanged, this, repaint);
    connect(this, &GpuXyPlot::valueMaxChanged, this, repaint);
    connect(this, &GpuXyPlot::autoscaleIndexChanged, this, repaint);
    connect(this, &GpuXyPlot::connectPointsChanged, this, repaint);
    connect(this, &QQuickItem::visibleChanged, this, repaint);
}

bool GpuXyPlot::set_presenter(DataLoggerPresenter* presenter)
{
    if (m_presenter == presenter)
        return false;
    // The guarded pointer is null if the old presenter is gone, and then there is nothing to
    // disconnect.
    if (m_presenter)
        disconnect(m_presenter, &PlotDataSource::updated, this, nullptr);
    m_presenter = presenter;
    if (presenter)
        connect(presenter, &PlotDataSource::updated, this, [this] { update(); });
    emit presenterChanged(presenter);
    return true;
}

bool GpuXyPlot::event(QEvent* event)
{
    gpuplot::applyKeyOrWheel(m_presenter, event);
    return RhiItem::event(event);
}

RhiItemRenderer* GpuXyPlot::createRenderer()
{
    return new XYPlotRenderer;
}
