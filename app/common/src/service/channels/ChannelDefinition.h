#pragma once

#include <QMap>
#include <QString>

#include <algorithm>
#include <limits>

#include "core/KorvanId.h"

// Decimal places come from databases and preference files: beyond what a
// double carries they would only ask for huge strings of zeros. A channel's
// own places are 0 or more, the user's offset may be negative.
inline constexpr int MaxDecimalPlaces = std::numeric_limits<double>::max_digits10;

[[nodiscard]] constexpr int boundedDecimalPlaces(qint64 places)
{
    return int(std::clamp<qint64>(places, -MaxDecimalPlaces, MaxDecimalPlaces));
}

// Decimal places a value is shown with: the channel's plus the user's offset.
[[nodiscard]] constexpr int shownDecimalPlaces(int places, int offset)
{
    return int(std::clamp<qint64>(qint64(places) + offset, 0, MaxDecimalPlaces));
}

// One channel or event definition of the catalogue. The default record is
// also the record of id 0.
struct ChannelDefinition
{
    KorvanId id;
    QString name;
    QString abbreviation;
    uint baseUnitsId = 0; // unit the value is stored in
    uint unitsId = 0; // unit the value is shown in
    uint overrideUnitsId = 0; // the user's units override, 0 for none
    QString baseUnits;
    QString units;
    QString quantity;
    bool isEvent = false;
    bool isString = false;
    bool isRuntime = true;
    QString category;
    QString color;
    int baseDecPlaces = 0;
    int decPlaces = 0; // decimal places in the displayed unit
    int decPlacesOffset = 0; // the user's offset on top of decPlaces
    double displayMin = 0.0;
    double displayMax = 100.0;
    double warningMin = 0.0;
    double warningMax = 100.0;
    bool neverStale = false;
    bool interpolate = false;
    double lowpassFrequencyHz = 0.0;
    double lowpassFrequencyOverrideHz = 0.0;
    double effectiveLowpassFrequencyHz = 0.0;
    double timeConstant = 0.0; // seconds; 0 means unfiltered
    QString variableName;
    QMap<int, QString> enumerationText;
    int accessLevel = 0; // an AccessLevel::Level value

    // Stores the user's low-pass override (0 for none) and filters with it
    // where it is not 0, else with the database frequency.
    void setLowpassOverride(double overrideHz)
    {
        constexpr double kTwoPi = 6.283185307179586;
        lowpassFrequencyOverrideHz = overrideHz;
        effectiveLowpassFrequencyHz = overrideHz != 0.0 ? overrideHz : lowpassFrequencyHz;
        timeConstant = effectiveLowpassFrequencyHz == 0.0 ? 0.0 : 1.0 / (kTwoPi * effectiveLowpassFrequencyHz);
    }
};
