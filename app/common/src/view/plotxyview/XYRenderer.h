#pragma once

#include "view/plotxyview/XYPlotPainter.h"

#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickFramebufferObject>

#include <atomic>

class PlotXYView;

// \brief Paints a PlotXYView with a QPainter into a multisampled OpenGL
// framebuffer object, from a copy of the view and its sources taken in
// synchronization.
//
// synchronize() runs on the render thread while the GUI thread is blocked;
// the cursor placed by a press is handed to the source's own thread.
class XYRenderer : public QQuickFramebufferObject::Renderer, protected QOpenGLFunctions
{
public:
    XYRenderer();
    ~XYRenderer() override;

    void render() override;
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;

    // Paints the last copy onto any painter of size pixels; nothing before
    // the first synchronization.
    void paint(QPainter& painter, QSize size);
    [[nodiscard]] const xyview::XYPlotState& state() const { return m_state; }

private:
    void copyView(PlotXYView& view);
    void copyData(PlotDataSource* source);

    xyview::XYPlotState m_state;
    xyview::PaintCaches m_caches;
    std::atomic_bool m_synchronized{false};
    QRect m_publishedSurface;
    QPointer<QQuickItem> m_item;
    QQuickWindow* m_window = nullptr;
};
