/*
 * Decides when a framebuffer plot is repainted and keeps its series' decimal places current. A
 * setter stores the pointer and emits its changed signal, whose handler connects the new object's
 * updated signal; from then on each update passes through updateRequested or
 * updateRequestedNoReason to update(). The scene graph then calls updatePaintNode, which goes on
 * to the base class only with OpenGL. The channel manager is looked up on first need and kept.
 */
#include "view/plotxyview/PlotView.h"

#include "service/channels/ChannelManager.h"
#include "service/channels/ChannelManagerCommon.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtDebug>

PlotView::PlotView(QQuickItem* parent) : QQuickFramebufferObject(parent)
{
    setMirrorVertically(true);
    setTextureFollowsItemSize(true);

    // Unique connections: a source set twice, or as both sources, reacts once.
    connect(this, &PlotView::plotDataChanged, this, [this](PlotDataSource* source) {
        if (source)
            connect(source, &PlotDataSource::updated, this, &PlotView::updateRequested, Qt::UniqueConnection);
    });
    connect(this, &PlotView::plotDataSecondaryChanged, this, [this](PlotDataSource* source) {
        if (source)
            connect(source, &PlotDataSource::updated, this, &PlotView::updateRequested, Qt::UniqueConnection);
    });
    connect(this, &PlotView::plotConfigChanged, this, [this](PlotConfig* config) {
        if (config)
            connect(config, &PlotConfig::updated, this, &PlotView::updateRequestedNoReason, Qt::UniqueConnection);
    });
    connect(this, &QQuickItem::focusChanged, this, &PlotView::repaint);
}

#define KV_POINTER_SETTER(Type, name)     \
    bool PlotView::set_##name(Type* name) \
    {                                     \
        if (m_##name == name)             \
            return false;                 \
        m_##name = name;                  \
        emit name##Changed(name);         \
        return true;                      \
    }

KV_POINTER_SETTER(PlotConfig, plotConfig)
KV_POINTER_SETTER(PlotDataSource, plotData)
KV_POINTER_SETTER(PlotDataSource, plotDataSecondary)

#undef KV_POINTER_SETTER

void PlotView::repaint()
{
    update();
}

void PlotView::updateRequested(PlotDataSource::PlotUpdateReason reason)
{
    // Done before the visibility test, so a hidden plot has the right decimals when it is shown.
    if (reason == PlotDataSource::UPDATE_STATIC_DATA)
        refreshDecimalPlaces();
    if (!isVisible())
        return;
    // New data for traces that are hidden and shown nowhere else.
    if ((reason == PlotDataSource::UPDATE_WINDOW || reason == PlotDataSource::UPDATE_NEW_DATA)
        && !realTimeTracesVisible() && legendDataIndex() != 0 && cursorDataIndex() != 0 && selectedDataIndex() != 0)
        return;
    update();
}

void PlotView::updateRequestedNoReason()
{
    update();
}

// The QML context and the initial property values are not there yet in the constructor, so the
// first refresh waits until here.
void PlotView::componentComplete()
{
    QQuickFramebufferObject::componentComplete();
    refreshDecimalPlaces();
}

void PlotView::refreshDecimalPlaces()
{
    // The lookup is repeated on each refresh until it yields a manager.
    if (!m_channelManager)
        m_channelManager = ChannelManager::fromQmlContext(this);
    if (!m_plotConfig || !m_channelManager)
        return;
    for (PlotSeriesConfigs* list : {m_plotConfig->xSeries(), m_plotConfig->ySeries()}) {
        if (!list)
            continue;
        for (int row = 0; row < list->rowCount(); ++row) {
            PlotSeriesConfig* series = list->element(row);
            // Such a series keeps the decimal places from its own configuration.
            if (series->overrideChannelManager())
                continue;
            // A negative answer leaves the present value; cast to uint it would become a huge
            // count.
            const int places = m_channelManager->decPlaces(series->seriesId());
            // Straight to the element: neither the list nor the configuration reports it.
            if (places >= 0)
                series->set_decPlaces(uint(places));
        }
    }
}

QSGNode* PlotView::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data)
{
    // The framebuffer object needs an OpenGL context; other scene graphs
    // (software, Direct3D, Vulkan) get nothing rather than a crash.
    const QQuickWindow* w = window();
    if (!w || w->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        if (!m_reportedBackend)
            qInfo() << "Framebuffer plots need an OpenGL scene graph; nothing is drawn with"
                    << (w ? w->rendererInterface()->graphicsApi() : QSGRendererInterface::Unknown);
        m_reportedBackend = true;
        // Returning null makes this function responsible for the node it returned earlier, so it
        // is deleted here.
        delete node;
        return nullptr;
    }
    return QQuickFramebufferObject::updatePaintNode(node, data);
}
