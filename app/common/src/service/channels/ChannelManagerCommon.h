#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include "service/AccessLevel.h"
#include "core/KorvanId.h"

// \brief What every consumer of channel metadata may ask of the channel
// catalogue: names, units, decimal places, display texts, unit conversion,
// access levels, export flags and the preference database as bytes.
//
// Ids without a record get fixed fallback answers, never an error. GUI
// thread only.
class ChannelManagerCommon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ChannelManagerCommon() override = default;

signals:
    void channelUnitsChanged(KorvanId id);
    void channelLowpassFilterChanged(KorvanId id);
    void channelDecimalPlacesChanged(KorvanId id);
    void channelExportedChanged(KorvanId id);
    // A list was reloaded or rebuilt, or an export flag changed.
    void channelPropertiesChanged();

public slots:
    virtual QString name(KorvanId::Raw id) = 0;
    virtual QString variableName(KorvanId::Raw id) = 0;
    virtual QString displayValue(KorvanId::Raw id, QVariant value, bool convertUnits = true) = 0;
    virtual QString units(KorvanId::Raw id) = 0;
    virtual int decPlaces(KorvanId::Raw id) = 0;
    // rawValue in the database unit converted to the displayed unit.
    virtual double value(KorvanId::Raw id, double rawValue) = 0;
    // value in the displayed unit converted back to the database unit.
    virtual double rawValue(KorvanId::Raw id, double value) = 0;
    virtual AccessLevel::Level accessLevel(KorvanId::Raw id) = 0;
    virtual QByteArray getPreferencesDatabaseAsBytes() const = 0;
    virtual void setPreferencesDatabaseFromBytes(QByteArray data) = 0;
    virtual bool exportEnabled(KorvanId::Raw id) = 0;
};
