/*
 * Builds the item models that present the channel manager's channels, events, units and enums. Two
 * list models, fixed and user, sit at the base; filters split them into channels and events, and
 * concatenators join the fixed and user sides again. The manager's signals refresh only the base
 * models, and the filters and concatenators are fed from those. The list models point into the
 * manager's lists, which is why the destructor detaches them.
 */
#include "presenter/channels/ChannelCatalogue.h"

#include <QDebug>

#include "presenter/channels/ChannelListModel.h"
#include "presenter/channels/ChannelOnlyFilter.h"
#include "presenter/channels/EnumListModel.h"
#include "presenter/channels/EventOnlyFilter.h"
#include "presenter/channels/ListModelConcatenator.h"
#include "presenter/channels/PersistentFilter.h"

ChannelCatalogue::ChannelCatalogue(QString tablePrefix, QString locale, QObject* parent)
    : ChannelManager(std::move(tablePrefix), std::move(locale), parent)
{
    // All models are children of the catalogue and must exist before the wiring below refers to
    // them.
    m_fixedChannelsAndEvents = new ChannelListModel(this);
    m_fixedChannels = new ChannelOnlyFilter(this);
    m_fixedEvents = new EventOnlyFilter(this);
    m_persistentChannels = new PersistentFilter(this);
    m_userChannelsAndEvents = new ChannelListModel(this);
    m_userChannels = new ChannelOnlyFilter(this);
    m_userEvents = new EventOnlyFilter(this);
    m_allChannelsAndEvents = new ListModelConcatenator(this);
    m_allChannels = new ListModelConcatenator(this);
    m_allEvents = new ListModelConcatenator(this);
    m_allUnits = new QStringListModel(this);
    m_fixedEnums = new EnumListModel(this);
    m_userEnums = new EnumListModel(this);

    m_fixedChannels->setSourceModel(m_fixedChannelsAndEvents);
    m_fixedEvents->setSourceModel(m_fixedChannelsAndEvents);
    m_persistentChannels->setSourceModel(m_fixedChannelsAndEvents);
    m_userChannels->setSourceModel(m_userChannelsAndEvents);
    m_userEvents->setSourceModel(m_userChannelsAndEvents);
    // In each of the three joined models the fixed source is added before the user source.
    m_allChannelsAndEvents->addSourceModel(m_fixedChannelsAndEvents);
    m_allChannelsAndEvents->addSourceModel(m_userChannelsAndEvents);
    // Joins the filtered models rather than the base lists, so events stay out of the channel list
    // and channels out of the event list.
    m_allChannels->addSourceModel(m_fixedChannels);
    m_allChannels->addSourceModel(m_userChannels);
    m_allEvents->addSourceModel(m_fixedEvents);
    m_allEvents->addSourceModel(m_userEvents);

    // The first receivers of these signals, so the models are up to date
    // before channelPropertiesChanged and the per-channel signals follow.
    connect(this, &ChannelManager::fixedChannelListReplaced, this, [this] {
        m_allUnits->setStringList(unitConversion().allUnitSymbols());
        // The model receives the address of the manager's list, not a list of its own. The unit
        // symbols are set first, so they are current when the channel model announces its new
        // content.
        m_fixedChannelsAndEvents->setChannels(&fixedChannelList());
    });
    // A change to a single fixed channel is passed on as a row notification, without setting the
    // whole list again.
    connect(this, &ChannelManager::fixedChannelChanged, m_fixedChannelsAndEvents, &ChannelListModel::notifyRowChanged);
    connect(this, &ChannelManager::userChannelListReplaced, this,
            [this] { m_userChannelsAndEvents->setChannels(&userChannelList()); });
    connect(this, &ChannelManager::fixedEnumTablesReplaced, this, [this] {
        const ChannelEnumTables& tables = fixedEnumTables();
        // The tables hand over values, names and short names as three separate lists.
        m_fixedEnums->setEnums(tables.values, tables.names, tables.shortNames);
        qInfo() << "Fixed enums model updated with" << m_fixedEnums->rowCount() << "items";
    });
    connect(this, &ChannelManager::userEnumTablesReplaced, this, [this] {
        const ChannelEnumTables& tables = userEnumTables();
        m_userEnums->setEnums(tables.values, tables.names, tables.shortNames);
    });
}

// As child objects the models are deleted in the QObject destructor, which runs after this class
// and ChannelManager have been torn down. Until then they must not hold a pointer to a list.
ChannelCatalogue::~ChannelCatalogue()
{
    // The models reference the catalogue's lists; let them go before the lists do.
    m_fixedChannelsAndEvents->setChannels(nullptr);
    m_userChannelsAndEvents->setChannels(nullptr);
}
