/*
 * Exposes one channel's value, text, units and status as properties that follow a data source.
 * Without a window, each arrival is shown directly. With one, the first value after an idle frame
 * shows at once, while later ones wait and the latest is shown when the next frame starts. Status
 * and unit changes skip this pacing. The connected source and window are remembered so that a
 * change can detach the old object before attaching the new one.
 */
#include "RealtimeChannelValueModel.h"

#include "service/channels/ChannelManager.h"

#include <utility>

RealtimeChannelValueModel::RealtimeChannelValueModel(QObject* parent) : QObject(parent)
{
    connect(this, &RealtimeChannelValueModel::realTimeDataSourceChanged, this,
            &RealtimeChannelValueModel::onSourceChanged, Qt::DirectConnection);
    connect(this, &RealtimeChannelValueModel::channelIdChanged, this, &RealtimeChannelValueModel::updateAll);
    connect(this, &RealtimeChannelValueModel::windowChanged, this, &RealtimeChannelValueModel::onWindowChanged,
            Qt::DirectConnection);
}

void RealtimeChannelValueModel::onSourceChanged(RealtimeChannelData* source)
{
    if (m_connectedSource) {
        // Without a signal or slot given, this removes all connections from the old source to this
        // object, including the destroyed handler.
        disconnect(m_connectedSource, nullptr, this, nullptr);
        disconnect(m_connectedSource->channelManager(), nullptr, this, nullptr);
    }
    m_connectedSource = source;
    if (source) {
        connect(source, &RealtimeChannelData::realtimeChannelValuesChanged, this,
                &RealtimeChannelValueModel::channelValuesArrived);
        connect(source, &RealtimeChannelData::realtimeChannelStatusChanged, this,
                &RealtimeChannelValueModel::updateChannelStatus);
        // A source that goes away leaves the element without one, not with a dangling pointer.
        connect(source, &QObject::destroyed, this, [this] { set_realTimeDataSource(nullptr); });
        connect(source->channelManager(), &ChannelManagerCommon::channelUnitsChanged, this,
                &RealtimeChannelValueModel::channelManagerChannelUnitsChanging, Qt::UniqueConnection);
    }
    updateAll();
}

void RealtimeChannelValueModel::onWindowChanged(QQuickWindow* window)
{
    if (m_connectedWindow)
        disconnect(m_connectedWindow, nullptr, this, nullptr);
    m_connectedWindow = window;
    m_shownThisFrame = false;
    m_pacing = false;
    if (window) {
        connect(window, &QQuickWindow::afterAnimating, this, &RealtimeChannelValueModel::frameStarting);
        connect(window, &QObject::destroyed, this, [this] { set_window(nullptr); });
    }
    // A value still waiting for a frame of the previous window is shown now, because that window's
    // frames no longer reach this object.
    if (std::exchange(m_valuePending, false))
        updateChannelValue();
}

void RealtimeChannelValueModel::channelValuesArrived()
{
    if (!m_connectedWindow) {
        updateChannelValue();
        return;
    }
    if (!m_shownThisFrame && !m_pacing) {
        m_shownThisFrame = true;
        updateChannelValue();
        return;
    }
    // One mark is enough: the frame reads the latest value from the source, so values in between
    // are skipped.
    if (m_valuePending)
        return;
    // The value as shown is read again at once: only its text can change
    // (another format), and that asks for a frame by itself.
    if (latestValue() == m_value) {
        updateChannelValue();
        return;
    }
    m_valuePending = true;
    // Asks for a frame; an idle window might otherwise not draw one, and the pending value would
    // stay unseen.
    m_connectedWindow->update();
}

// Before the frame's scene is synchronised, on the GUI thread.
void RealtimeChannelValueModel::frameStarting()
{
    m_shownThisFrame = false;
    // Pacing lasts as long as each frame finds a pending value. If 1, 2 and 3 arrive before a
    // frame, 1 shows at once and 3 at the frame; a 4 after it waits for the next frame.
    m_pacing = std::exchange(m_valuePending, false);
    if (m_pacing)
        updateChannelValue();
}

void RealtimeChannelValueModel::updateAll()
{
    // The current value is read right below, so a mark left from the previous source or channel
    // has nothing more to show.
    m_valuePending = false;
    updateChannelValue();
    updateChannelStatus();
    updateUnits();
}

QVariant RealtimeChannelValueModel::latestValue() const
{
    return m_realTimeDataSource && m_channelId != 0 ? m_realTimeDataSource->getChannelValue(m_channelId) : QVariant();
}

void RealtimeChannelValueModel::updateChannelValue()
{
    if (m_realTimeDataSource && m_channelId != 0) {
        const QVariant latest = latestValue();
        if (latest.isValid()) {
            set_value(latest);
            set_displayValue(m_realTimeDataSource->channelManager()->displayValue(m_channelId, latest, true));
            set_valid(true);
            return;
        }
    }
    // The flag goes off before the value and text are emptied, and above it goes on after they are
    // filled, so it is not true while they are blank.
    set_valid(false);
    set_value({});
    set_displayValue({});
}

void RealtimeChannelValueModel::updateChannelStatus()
{
    if (m_realTimeDataSource && m_channelId != 0) {
        const auto status = m_realTimeDataSource->channelStatus(m_channelId);
        set_stale(status == RealtimeChannelData::ChannelStatus::Stale);
        set_timedOut(status == RealtimeChannelData::ChannelStatus::TimedOut);
        return;
    }
    // With no source or channel 0 neither flag is set, whereas a chosen channel that has had no
    // value counts as timed out unless it is never stale.
    set_stale(false);
    set_timedOut(false);
}

void RealtimeChannelValueModel::updateUnits()
{
    set_units(m_realTimeDataSource ? m_realTimeDataSource->channelManager()->units(m_channelId) : QString());
}

void RealtimeChannelValueModel::channelManagerChannelUnitsChanging(KorvanId id)
{
    if (id.raw() == m_channelId)
        updateUnits();
}
