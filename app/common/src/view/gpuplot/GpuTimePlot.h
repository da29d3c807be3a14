#pragma once

#include "platform/RhiItem.h"
#include "core/PropertyMacros.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "view/gpuplot/PlotListTypes.h"

#include <QColor>
#include <QPointer>

// \brief Logged channel values against time, drawn on the GPU: one coloured
// trace per non-zero id over the presenter's time window, a grid of time
// divisions and value tenths, and the cursor while the presenter does not
// follow new data.
//
// Arrow keys and the wheel pan and zoom the presenter's window; while it is
// paused a left click or drag places its cursor. The renderer reads the
// presenter during synchronization, on the render thread.
class GpuTimePlot : public RhiItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "GpuTimePlot")
    Q_PROPERTY(DataLoggerPresenter* presenter READ presenter WRITE set_presenter NOTIFY presenterChanged)

public:
    [[nodiscard]] DataLoggerPresenter* presenter() const { return m_presenter; }
    Q_SIGNAL void presenterChanged(DataLoggerPresenter* presenter);
    // Connects the new presenter's updated signal to a repaint.
    Q_SLOT bool set_presenter(DataLoggerPresenter* presenter);

private:
    KV_PROPERTY(QColor, backgroundColor, {})
    KV_PROPERTY(QColor, gridlineColor, {})
    KV_PROPERTY(IdList, plottedIds, {})
    KV_PROPERTY(ColorList, plottedColors, {})
    KV_PROPERTY(double, valueMin, 0.0)
    KV_PROPERTY(double, valueMax, 0.0)
    KV_PROPERTY(int, autoscaleIndex, 0)
    KV_PROPERTY(bool, disableRendering, false)

public:
    explicit GpuTimePlot(QQuickItem* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    RhiItemRenderer* createRenderer() override;

private:
    void placeCursor(qreal x);

    // Guarded: a presenter destroyed before the plot reads as none.
    QPointer<DataLoggerPresenter> m_presenter;
};
