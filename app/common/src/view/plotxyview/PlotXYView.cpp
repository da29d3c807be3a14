/*
 * Turns mouse, hover and key input into state that the renderer picks up at its next
 * synchronization. The handlers store positions in item coordinates and ask for a repaint; they
 * compute no plot values. Only the arrow keys act at once, by moving the cursor of the primary
 * source.
 */
#include "view/plotxyview/PlotXYView.h"

#include "view/plotxyview/XYRenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>

PlotXYView::PlotXYView(QQuickItem* parent) : PlotView(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
}

QQuickFramebufferObject::Renderer* PlotXYView::createRenderer() const
{
    return new XYRenderer;
}

void PlotXYView::publishPlottingSurfaceRect(const QRect& rect)
{
    // Comparing first keeps a frame with an unchanged layout from waking the bindings on the
    // property.
    if (rect == m_plottingSurfaceRect)
        return;
    m_plottingSurfaceRect = rect;
    emit plottingSurfaceRectChanged(rect);
}

void PlotXYView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        forceActiveFocus();
        update();
    } else if (event->button() == Qt::RightButton) {
        m_hoverEnabled = !m_hoverEnabled;
        // Switching off hides the crosshair at once; switching on shows it only with the next
        // hover event, which supplies the position.
        if (!m_hoverEnabled)
            m_hoverActive = false;
        update();
    }
}

void PlotXYView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag with the left button moves the cursor like repeated presses; other buttons do not.
    if (!event->buttons().testFlag(Qt::LeftButton))
        return;
    m_pressPosition = event->position().toPoint();
    update();
}

void PlotXYView::mouseReleaseEvent(QMouseEvent*)
{}

void PlotXYView::mouseDoubleClickEvent(QMouseEvent*)
{}

void PlotXYView::hoverEnterEvent(QHoverEvent*)
{
    if (m_hoverEnabled)
        m_hoverActive = true;
    update();
}

void PlotXYView::hoverMoveEvent(QHoverEvent* event)
{
    if (m_hoverEnabled) {
        m_hoverActive = true;
        m_hoverPosition = event->position().toPoint();
    }
    update();
}

void PlotXYView::hoverLeaveEvent(QHoverEvent*)
{
    m_hoverActive = false;
    update();
}

void PlotXYView::keyPressEvent(QKeyEvent* event)
{
    // Ignored keys travel on to the parent item.
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        event->ignore();
        return;
    }
    // Left gives -3 and Shift+Left gives -10.
    const int size = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 3;
    const int step = event->key() == Qt::Key_Left ? -size : size;
    PlotDataSource* source = plotData();
    PlotConfig* config = plotConfig();
    PlotSeriesConfigs* xSeries = config ? config->xSeries() : nullptr;
    if (source && xSeries && xSeries->rowCount() > 0) {
        const PlotDataSource::DataIndexFlags available = source->availableDataIndexes();
        // The step goes to the lowest available data index, or to INDEX_UNKNOWN when there is
        // none, and is measured on the channel of the first x row.
        int first = PlotDataSource::INDEX_UNKNOWN;
        for (int k = 0; k < PlotDataSource::INDEX_COUNT; ++k) {
            if (available[std::size_t(k)]) {
                first = k;
                break;
            }
        }
        source->offsetCursorLogPosition(PlotDataSource::DataIndex(first), xSeries->element(0)->seriesId(), step);
    }
    update();
}

void PlotXYView::keyReleaseEvent(QKeyEvent*)
{}
