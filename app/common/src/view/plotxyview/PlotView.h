#pragma once

#include "core/PropertyMacros.h"
#include "presenter/datalogger/PlotDataSource.h"
#include "view/plotxyview/PlotConfig.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickFramebufferObject>

class ChannelManagerCommon;

// \brief Base of the plots painted into an OpenGL framebuffer object: the
// configuration, two data sources, font, colours, flags and data indexes
// that the renderer copies, and the repaints their changes call for.
//
// Keeps the decimal places of configured series in step with the channel
// catalogue. Under a scene graph that is not OpenGL it draws nothing and
// says so once in the log. The configuration and sources belong to others;
// one that is deleted reads as null.
class PlotView : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(PlotConfig* plotConfig READ plotConfig WRITE set_plotConfig NOTIFY plotConfigChanged)
    Q_PROPERTY(PlotDataSource* plotData READ plotData WRITE set_plotData NOTIFY plotDataChanged)
    Q_PROPERTY(PlotDataSource* plotDataSecondary READ plotDataSecondary WRITE set_plotDataSecondary NOTIFY
                   plotDataSecondaryChanged)
    KV_PROPERTY(QFont, font, {})
    KV_PROPERTY(QColor, backgroundColor, QColor(Qt::black))
    KV_PROPERTY(QColor, foregroundColor, QColor(Qt::white))
    KV_PROPERTY(QColor, cursorColor, QColor(Qt::yellow))
    KV_PROPERTY(QColor, focusColor, QColor(Qt::blue))
    KV_PROPERTY(bool, realTimeTracesVisible, true)
    KV_PROPERTY(bool, referenceBestTracesVisible, false)
    KV_PROPERTY(bool, showXAxisLabel, true)
    KV_PROPERTY(bool, showYAxisLabel, true)
    KV_PROPERTY(bool, showLegend, true)
    KV_PROPERTY(int, dataLineWidth, 1)
    KV_PROPERTY(int, legendDataIndex, 0)
    KV_PROPERTY(int, cursorDataIndex, 0)
    KV_PROPERTY(int, selectedDataIndex, 0)

public:
    explicit PlotView(QQuickItem* parent = nullptr);

    [[nodiscard]] PlotConfig* plotConfig() const { return m_plotConfig; }
    [[nodiscard]] PlotDataSource* plotData() const { return m_plotData; }
    [[nodiscard]] PlotDataSource* plotDataSecondary() const { return m_plotDataSecondary; }

signals:
    void plotConfigChanged(PlotConfig* plotConfig);
    void plotDataChanged(PlotDataSource* plotData);
    void plotDataSecondaryChanged(PlotDataSource* plotDataSecondary);

public slots:
    bool set_plotConfig(PlotConfig* plotConfig);
    bool set_plotData(PlotDataSource* plotData);
    bool set_plotDataSecondary(PlotDataSource* plotDataSecondary);
    void repaint();

private slots:
    void updateRequested(PlotDataSource::PlotUpdateReason reason);
    void updateRequestedNoReason();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    void refreshDecimalPlaces();

    QPointer<PlotConfig> m_plotConfig;
    QPointer<PlotDataSource> m_plotData;
    QPointer<PlotDataSource> m_plotDataSecondary;
    ChannelManagerCommon* m_channelManager = nullptr;
    bool m_reportedBackend = false;
};
