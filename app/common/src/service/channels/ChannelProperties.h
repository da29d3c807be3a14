#pragma once

#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>

#include "core/KorvanId.h"
#include "core/PropertyMacros.h"

// \brief How a user or a file describes one channel: texts, colour, decimal
// places, display and warning limits. A value type; its JSON form has no key
// for `variableName` and is read without `color`.
class ChannelProperties
{
    Q_GADGET
    KV_GADGET_PROPERTY(QString, name, {})
    KV_GADGET_PROPERTY(QString, abbreviation, {})
    KV_GADGET_PROPERTY(QString, units, {})
    KV_GADGET_PROPERTY(QColor, color, {})
    KV_GADGET_PROPERTY(QString, quantity, {})
    KV_GADGET_PROPERTY(QString, category, {})
    KV_GADGET_PROPERTY(int, decPlaces, 3)
    KV_GADGET_PROPERTY(double, displayMin, 0.0)
    KV_GADGET_PROPERTY(double, displayMax, 0.0)
    KV_GADGET_PROPERTY(double, warningMin, 0.0)
    KV_GADGET_PROPERTY(double, warningMax, 0.0)
    KV_GADGET_PROPERTY(bool, interpolate, true)
    KV_GADGET_PROPERTY(QString, variableName, {})

public:
    // Overwrites every field that has a key; a missing key or one of another
    // type gives that field's JSON default (empty, 0, interpolate true).
    void fromJson(const QJsonObject& json);
    [[nodiscard]] QJsonObject toJson() const;

    // Every field but `variableName`.
    friend bool operator==(const ChannelProperties& a, const ChannelProperties& b);
};

using ChannelIdToProperties = QMap<KorvanId, ChannelProperties>;

Q_DECLARE_METATYPE(ChannelProperties)
Q_DECLARE_METATYPE(ChannelIdToProperties)

// The map's short name beside its spelled-out one, "QMap<KorvanId,ChannelProperties>".
void registerChannelPropertiesMetaTypes();
