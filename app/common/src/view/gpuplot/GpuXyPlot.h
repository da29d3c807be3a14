#pragma once

#include "platform/RhiItem.h"
#include "core/PropertyMacros.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "view/gpuplot/PlotListTypes.h"

#include <QColor>
#include <QPointer>

// \brief Logged channels against another logged channel, drawn on the GPU:
// each plotted channel's values over the x channel's values from the same
// samples of the presenter's window, as traces or as round dots, over a grid
// of tenths of both ranges, with a line at the cursor's x value while the
// presenter does not follow new data.
//
// Keys and the wheel pan and zoom the presenter's window as on the time
// plot; there is no mouse handling. The renderer reads the presenter during
// synchronization, on the render thread.
class GpuXyPlot : public RhiItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "GpuXyPlot")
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
    KV_PROPERTY(uint, xChannelId, 0)
    KV_PROPERTY(double, xValueMin, 0.0)
    KV_PROPERTY(double, xValueMax, 0.0)
    KV_PROPERTY(bool, autoScaleX, false)
    KV_PROPERTY(double, valueMin, 0.0)
    KV_PROPERTY(double, valueMax, 0.0)
    KV_PROPERTY(int, autoscaleIndex, 0)
    KV_PROPERTY(bool, connectPoints, false)
    // Announced for the QML around the plot; the drawing does not read it.
    KV_PROPERTY(bool, disableRendering, false)

public:
    explicit GpuXyPlot(QQuickItem* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    RhiItemRenderer* createRenderer() override;

private:
    // Guarded: a presenter destroyed before the plot reads as none.
    QPointer<DataLoggerPresenter> m_presenter;
};
