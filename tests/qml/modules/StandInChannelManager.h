#pragma once

#include <QObject>
#include <QStandardItemModel>

// The channel catalogue's two lists as the pickers see them: roles "name" and "channelId".
class StandInChannelManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* allChannels READ allChannels CONSTANT)
    Q_PROPERTY(QAbstractItemModel* allEvents READ allEvents CONSTANT)

public:
    explicit StandInChannelManager(QObject* parent = nullptr);

    [[nodiscard]] QAbstractItemModel* allChannels() { return &m_channels; }
    [[nodiscard]] QAbstractItemModel* allEvents() { return &m_events; }

private:
    QStandardItemModel m_channels;
    QStandardItemModel m_events;
};
