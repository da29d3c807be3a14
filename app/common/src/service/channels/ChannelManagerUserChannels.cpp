// The catalogue's user channels, user enumerations and enumeration
// associations, rebuilt from a device configuration's messages.
#include "service/channels/ChannelManager.h"

#include <QDebug>

#include "core/KorvanEnum.h"
#include "messages.pb.h"
#include "service/channels/EnumParser.h"

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Copies one message into a record. unitsId, units and decPlaces are not set here; they are
// derived later by applyUnitOverrides, so a record fresh from this function is not ready for
// display.
ChannelDefinition userChannel(const api::ChannelProperties& p)
{
    ChannelDefinition c;
    c.id = KorvanId(p.id());
    c.name = text(p.name());
    c.abbreviation = text(p.abbreviation());
    c.baseUnits = text(p.units());
    c.quantity = text(p.quantity());
    c.category = text(p.category());
    c.variableName = text(p.variablename());
    c.baseUnitsId = p.unitsid();
    // With 0 here applyUnitOverride takes the base unit, so the preference overrides do not reach
    // user channels.
    c.overrideUnitsId = 0;
    c.isEvent = c.id.event();
    c.isString = c.id.string();
    c.isRuntime = true;
    c.baseDecPlaces = boundedDecimalPlaces(qint64(p.decplaces()));
    c.displayMin = p.displaymin();
    c.displayMax = p.displaymax();
    c.warningMin = p.warningmin();
    c.warningMax = p.warningmax();
    c.interpolate = p.interpolate();
    c.lowpassFrequencyHz = p.lowpassfrequencyhz();
    c.lowpassFrequencyOverrideHz = p.lowpassfrequencyoverridehz();
    // An override of 0 means none: a filter of 10 with override 0 stays 10, with override 5 it
    // becomes 5.
    c.effectiveLowpassFrequencyHz =
        c.lowpassFrequencyOverrideHz != 0.0 ? c.lowpassFrequencyOverrideHz : c.lowpassFrequencyHz;
    // timeConstant stays 0: the live chain does not filter user channels.
    c.enumerationText = EnumParser::parseToMap(text(p.enumerationtext()).trimmed());
    return c;
}

} // namespace

// Channels come first, then events. Whether a record is an event is taken from its id, not from
// the list it came in.
QList<ChannelDefinition> ChannelManager::channelsFromProtobuf(const api::Channels& channels)
{
    QList<ChannelDefinition> result;
    result.reserve(channels.channels_size() + channels.events_size());
    for (const api::ChannelProperties& p : channels.channels())
        result.append(userChannel(p));
    for (const api::ChannelProperties& p : channels.events())
        result.append(userChannel(p));
    return result;
}

void ChannelManager::setUserChannelsFromProtobuf(std::shared_ptr<api::Channels> channels)
{
    // The index holds positions in m_userList, so the two must be replaced together. A null
    // message leaves both empty.
    m_userIndex.clear();
    m_userList = channels ? channelsFromProtobuf(*channels) : QList<ChannelDefinition>();
    for (int i = 0; i < m_userList.size(); ++i)
        m_userIndex.insert(m_userList.at(i).id, i);
    // Units and decimal places must be filled in before the list is announced, or listeners would
    // read incomplete records.
    applyUnitOverrides(m_userList);
    emit userChannelListReplaced();
    qInfo() << "Loaded" << m_userList.size() << "user channels.";
    emit channelPropertiesChanged();
}

void ChannelManager::setUserEnumsFromProtobuf(std::shared_ptr<api::UserEnums> userEnums)
{
    // The old tables are dropped first, so null means no user enumerations, and that is announced
    // too.
    m_userEnums = {};
    if (!userEnums) {
        qInfo() << "User enums is null";
        emit userEnumTablesReplaced();
        return;
    }
    for (const api::UserEnum& e : userEnums->enums()) {
        if (e.id() == 0 || e.values().empty())
            continue;
        QMap<int, QString> values;
        QMap<int, QString> shortNames;
        for (const api::EnumValue& v : e.values()) {
            // If a value occurs twice, the later name wins.
            values.insert(v.value(), text(v.name()));
            if (!v.shortname().empty())
                shortNames.insert(v.value(), text(v.shortname()));
        }
        // The configuration's enumeration id with the user bit (20) set.
        const uint key = KorvanEnum(e.id()).enumId() | (1u << 20);
        // For an enumId() of 5 the key is 5 + 1048576 = 1048581. A shortNames entry exists only if
        // at least one value has a short name.
        m_userEnums.values.insert(key, values);
        if (!shortNames.isEmpty())
            m_userEnums.shortNames.insert(key, shortNames);
        m_userEnums.names.insert(key, text(e.name()));
    }
    qInfo() << "Loaded" << m_userEnums.values.size() << "user enums from protobuf";
    emit userEnumTablesReplaced();
}

void ChannelManager::setEnumAssociationsFromProtobuf(const std::shared_ptr<api::EnumAssociations>& associations)
{
    m_enumAssociations.clear();
    if (!associations) {
        qInfo() << "No enum associations to load";
        return;
    }
    // Both ids are stored as sent; the user bit that setUserEnumsFromProtobuf puts in its keys is
    // not added here.
    for (const api::EnumAssociation& a : associations->associations())
        m_enumAssociations.insert(a.channelid(), a.enumid());
    qInfo() << "Loaded" << m_enumAssociations.size() << "channel-to-enum associations";
}
