/*
 * Converts channel descriptions to and from JSON, compares them and makes their types known to
 * Qt's meta-type system. The three field lists are kept by hand and differ on purpose or by need
 * in colour and variableName, so a new property has to be considered in each of them.
 */
#include "service/channels/ChannelProperties.h"

// The colour and variableName keep whatever the object held before the call.
void ChannelProperties::fromJson(const QJsonObject& json)
{
    m_name = json.value(QLatin1String("name")).toString();
    m_abbreviation = json.value(QLatin1String("abbreviation")).toString();
    m_units = json.value(QLatin1String("units")).toString();
    m_quantity = json.value(QLatin1String("quantity")).toString();
    m_category = json.value(QLatin1String("category")).toString();
    // A missing key or a fractional number such as 2.5 gives 0, not the 3 of a new object.
    m_decPlaces = json.value(QLatin1String("decPlaces")).toInt();
    m_displayMin = json.value(QLatin1String("displayMin")).toDouble();
    m_displayMax = json.value(QLatin1String("displayMax")).toDouble();
    m_warningMin = json.value(QLatin1String("warningMin")).toDouble();
    m_warningMax = json.value(QLatin1String("warningMax")).toDouble();
    m_interpolate = json.value(QLatin1String("interpolate")).toBool(true);
}

QJsonObject ChannelProperties::toJson() const
{
    // QColor::name() writes the colour as #RRGGBB, so its alpha value is not kept.
    return {
        {QLatin1String("name"), m_name},
        {QLatin1String("abbreviation"), m_abbreviation},
        {QLatin1String("units"), m_units},
        {QLatin1String("color"), m_color.name()},
        {QLatin1String("quantity"), m_quantity},
        {QLatin1String("category"), m_category},
        {QLatin1String("decPlaces"), m_decPlaces},
        {QLatin1String("displayMin"), m_displayMin},
        {QLatin1String("displayMax"), m_displayMax},
        {QLatin1String("warningMin"), m_warningMin},
        {QLatin1String("warningMax"), m_warningMax},
        {QLatin1String("interpolate"), m_interpolate},
    };
}

// The colour counts here, so an object rebuilt from its own JSON can compare unequal.
bool operator==(const ChannelProperties& a, const ChannelProperties& b)
{
    return a.m_name == b.m_name && a.m_abbreviation == b.m_abbreviation && a.m_units == b.m_units
        && a.m_color == b.m_color && a.m_quantity == b.m_quantity && a.m_category == b.m_category
        && a.m_decPlaces == b.m_decPlaces && a.m_displayMin == b.m_displayMin && a.m_displayMax == b.m_displayMax
        && a.m_warningMin == b.m_warningMin && a.m_warningMax == b.m_warningMax && a.m_interpolate == b.m_interpolate;
}

void registerChannelPropertiesMetaTypes()
{
    qRegisterMetaType<ChannelProperties>("ChannelProperties");
    qRegisterMetaType<ChannelIdToProperties>("ChannelIdToProperties");
}
