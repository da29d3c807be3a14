#pragma once

#include "view/plotxyview/PlotView.h"

#include <QPoint>
#include <QRect>

// \brief The framebuffer plot of every configured y channel against the x
// channel, once per data index its sources offer, with axes, grid,
// reference lines, captions, legend, cursor and a hover crosshair.
//
// The left button places the cursor (through the primary source, in the
// next synchronization), Left and Right step it, the right button switches
// the crosshair.
class PlotXYView : public PlotView
{
    Q_OBJECT
    Q_PROPERTY(QRect plottingSurfaceRect READ plottingSurfaceRect NOTIFY plottingSurfaceRectChanged)

public:
    explicit PlotXYView(QQuickItem* parent = nullptr);

    [[nodiscard]] QRect plottingSurfaceRect() const { return m_plottingSurfaceRect; }
    Renderer* createRenderer() const override;

    // Read by the renderer while the GUI thread is blocked.
    [[nodiscard]] bool hoverActive() const { return m_hoverActive; }
    [[nodiscard]] QPoint hoverPosition() const { return m_hoverPosition; }
    [[nodiscard]] QPoint pressPosition() const { return m_pressPosition; }
    // Stores the surface laid out last and announces a change (render thread).
    void publishPlottingSurfaceRect(const QRect& rect);

signals:
    void plottingSurfaceRectChanged(QRect plottingSurfaceRect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QRect m_plottingSurfaceRect;
    bool m_hoverEnabled = false;
    bool m_hoverActive = false;
    QPoint m_hoverPosition;
    QPoint m_pressPosition;
};
