/*
 * Holds the one table that gives each channel role its QML name, so delegates can use the same
 * names on channel lists with different data behind them.
 */
#include "presenter/channels/ChannelRoles.h"

QHash<int, QByteArray> channelRoleNames()
{
    using namespace ChannelRoles;
    // Built on the first call and reused afterwards. Returning it by value is cheap because QHash
    // is implicitly shared, and a caller that inserts names, as ChannelPreferencesListModel does,
    // detaches its own copy and leaves this one unchanged.
    static const QHash<int, QByteArray> names{
        {ChannelId, "channelId"},
        {BaseId, "baseId"},
        {InstanceId, "instanceId"},
        {TypeName, "typeName"},
        {TypeId, "typeId"},
        {Name, "name"},
        {Abbreviation, "abbreviation"},
        {BaseUnits, "baseUnits"},
        {BaseUnitsId, "baseUnitsId"},
        {Units, "units"},
        {UnitsId, "unitsId"},
        {Quantity, "quantity"},
        {Version, "version"},
        {IsEvent, "isEvent"},
        {IsString, "isString"},
        {IsPersistent, "isPersistent"},
        {Category, "category"},
        {Color, "color"},
        {DecPlaces, "decPlaces"},
        {DisplayMin, "displayMin"},
        {DisplayMax, "displayMax"},
        {WarningMin, "warningMin"},
        {WarningMax, "warningMax"},
        {Interpolate, "interpolate"},
        {VariableName, "variableName"},
        {EnumerationText, "enumerationText"},
        {AccessLevel, "accessLevel"},
        {IsUser, "isUser"},
    };
    return names;
}
