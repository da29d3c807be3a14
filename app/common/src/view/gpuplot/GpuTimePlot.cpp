/*
 * Connects a plot item to its presenter. A change of the ids, the value limits, the autoscale slot
 * or the visibility, and the presenter's updated signal, each ask for a repaint; the renderer
 * created here then reads the item when the frame is synchronized. Keys and wheel go to the
 * presenter before the base class sees the event, and a left press or drag becomes a cursor time
 * in placeCursor.
 */
#include "view/gpuplot/GpuTimePlot.h"

#include "view/gpuplot/PlotInput.h"
#include "view/gpuplot/PlotRenderer.h"

#include <QMouseEvent>

GpuTimePlot::GpuTimePlot(QQuickItem* parent) : RhiItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAntialiasing(true);
    setFlag(QQuickItem::ItemIsFocusScope, true);

    const auto repaint = [this] { update(); };
    connect(this, &GpuTimePlot::plottedIdsChanged, this, repaint);
    connect(this, &GpuTimePlot::valueMinChanged, this, repaint);
    connect(this, &GpuTimePlot::valueMaxChanged, this, repaint);
    connect(this, &GpuTimePlot::autoscaleIndexChanged, this, repaint);
    connect(this, &QQuickItem::visibleChanged, this, repaint);
}

bool GpuTimePlot::set_presenter(DataLoggerPresenter* presenter)
{
    if (m_presenter == presenter)
        return false;
    // Without this the old presenter would go on repainting the plot; the null slot drops every
    // connection of that signal to this item.
    if (m_presenter)
        disconnect(m_presenter, &PlotDataSource::updated, this, nullptr);
    m_presenter = presenter;
    if (presenter)
        connect(presenter, &PlotDataSource::updated, this, [this] { update(); });
    emit presenterChanged(presenter);
    return true;
}

bool GpuTimePlot::event(QEvent* event)
{
    gpuplot::applyKeyOrWheel(m_presenter, event);
    // The base ignores keys and wheel, so they travel on as usual.
    return RhiItem::event(event);
}

// Press and move stay accepted, so a left or right press takes the grab.
void GpuTimePlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        placeCursor(event->position().x());
}

void GpuTimePlot::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        placeCursor(event->position().x());
}

void GpuTimePlot::mouseReleaseEvent(QMouseEvent*)
{}

void GpuTimePlot::placeCursor(qreal x)
{
    // The width test also guards the division below.
    if (!m_presenter || !m_presenter->paused() || width() <= 0)
        return;
    // With a width of 400, x = 100 in a 2000 ms window from 5000 ms on gives 100 / 400 * 2000 +
    // 5000 = 5500 ms.
    const double t = x / width() * m_presenter->windowTotalTimeMs() + m_presenter->windowStartTimeMs();
    m_presenter->setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, t);
    forceActiveFocus();
}

RhiItemRenderer* GpuTimePlot::createRenderer()
{
    return new PlotRenderer;
}
