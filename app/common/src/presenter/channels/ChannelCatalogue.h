#pragma once

#include <QStringListModel>

#include "core/PropertyMacros.h"
#include "service/channels/ChannelManager.h"

// moc needs the models' full types for the properties, users of this header
// do not.
class ChannelListModel;
class ChannelOnlyFilter;
class EnumListModel;
class EventOnlyFilter;
class ListModelConcatenator;
class PersistentFilter;
Q_MOC_INCLUDE("presenter/channels/ChannelListModel.h")
Q_MOC_INCLUDE("presenter/channels/ChannelOnlyFilter.h")
Q_MOC_INCLUDE("presenter/channels/EnumListModel.h")
Q_MOC_INCLUDE("presenter/channels/EventOnlyFilter.h")
Q_MOC_INCLUDE("presenter/channels/ListModelConcatenator.h")
Q_MOC_INCLUDE("presenter/channels/PersistentFilter.h")

// \brief The channel catalogue as the scenes see it ("channelManager"): the
// catalogue with the item models over its channel, unit and enumeration
// lists, kept in step through the catalogue's change signals.
//
// The models are made once and owned here; GUI thread only.
class ChannelCatalogue : public ChannelManager
{
    Q_OBJECT
    KV_READONLY_PROPERTY(ChannelListModel*, fixedChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ChannelOnlyFilter*, fixedChannels, nullptr)
    KV_READONLY_PROPERTY(EventOnlyFilter*, fixedEvents, nullptr)
    KV_READONLY_PROPERTY(PersistentFilter*, persistentChannels, nullptr)
    KV_READONLY_PROPERTY(ChannelListModel*, userChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ChannelOnlyFilter*, userChannels, nullptr)
    KV_READONLY_PROPERTY(EventOnlyFilter*, userEvents, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allChannelsAndEvents, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allChannels, nullptr)
    KV_READONLY_PROPERTY(ListModelConcatenator*, allEvents, nullptr)
    KV_READONLY_PROPERTY(QStringListModel*, allUnits, nullptr)
    KV_READONLY_PROPERTY(EnumListModel*, fixedEnums, nullptr)
    KV_READONLY_PROPERTY(EnumListModel*, userEnums, nullptr)

public:
    explicit ChannelCatalogue(QString tablePrefix = {}, QString locale = QStringLiteral("en"),
                              QObject* parent = nullptr);
    ~ChannelCatalogue() override;
};
