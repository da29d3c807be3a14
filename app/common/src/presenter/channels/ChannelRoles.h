#pragma once

#include <QByteArray>
#include <QHash>

// The item-model roles of every channel list of the program.
namespace ChannelRoles {
enum Role {
    ChannelId = 256,
    BaseId,
    InstanceId,
    TypeName,
    TypeId,
    Name,
    Abbreviation,
    BaseUnits,
    BaseUnitsId,
    Units,
    UnitsId,
    Quantity,
    Version,
    IsEvent,
    IsString,
    IsPersistent,
    Category,
    Color,
    DecPlaces,
    DisplayMin,
    DisplayMax,
    WarningMin,
    WarningMax,
    Interpolate,
    VariableName,
    EnumerationText,
    AccessLevel,
    IsUser,
};
} // namespace ChannelRoles

// A copy of the one role-name table, roles 256 ("channelId") to 283 ("isUser").
[[nodiscard]] QHash<int, QByteArray> channelRoleNames();
