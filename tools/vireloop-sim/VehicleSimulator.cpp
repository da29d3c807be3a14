#include "VehicleSimulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "telemetry.pb.h"

namespace sim {

namespace {

constexpr quint32 version1 = 1u << 24;
constexpr quint32 eventBit = 1u << 29;

constexpr quint32 channelId(quint32 baseId, quint32 index = 0)
{
    return version1 | (index << 16) | baseId;
}

// The modelled channels, in batch order; further channels are waves.
enum Modelled {
    EngineSpeed,
    VehicleSpeed,
    ThrottlePosition,
    Gear,
    CoolantTemperature,
    OilTemperature,
    OilPressure,
    FuelPressure,
    BrakePressure,
    BatteryVoltage,
    WheelSpeedFL,
    WheelSpeedFR,
    WheelSpeedRL,
    WheelSpeedRR,
    ModelledCount
};

constexpr std::array<quint32, ModelledCount> modelledIds{
    channelId(100), channelId(101), channelId(102), channelId(103), channelId(104),
    channelId(105), channelId(106), channelId(107), channelId(108), channelId(109),
    channelId(110, 0), channelId(110, 1), channelId(110, 2), channelId(110, 3)};

constexpr quint32 gearShiftEvent = eventBit | version1 | 2;
constexpr quint32 hardBrakeEvent = eventBit | version1 | 3;
constexpr quint32 revLimitEvent = eventBit | version1 | 4;

constexpr quint32 firstWaveBaseId = 200;
constexpr std::array<double, 7> gearRatios{0, 3.6, 2.2, 1.5, 1.15, 0.95, 0.8};
constexpr double idleRpm = 900;
constexpr double revLimitRpm = 7200;
constexpr double rpmPerKmhInFirst = 80; // engine speed per km/h at ratio 1

} // namespace

VehicleSimulator::VehicleSimulator(int channelCount, quint32 seed)
    : m_random(seed)
{
    channelCount = std::max(channelCount, 0);
    for (int i = 0; i < channelCount; ++i)
        m_channelIds.append(i < ModelledCount ? modelledIds[size_t(i)]
                                              : channelId(firstWaveBaseId + quint32(i - ModelledCount)));
}

void VehicleSimulator::advance(double dt)
{
    m_time += dt;
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    // The driver: hold an intent (accelerate, cruise, brake) for a few seconds.
    m_phaseTimer -= dt;
    if (m_phaseTimer <= 0) {
        const double pick = unit(m_random);
        if (pick < 0.5 || m_speedKmh < 20) {
            m_throttle = 0.5 + 0.5 * unit(m_random);
            m_brake = 0;
        } else if (pick < 0.8) {
            m_throttle = 0.15 + 0.15 * unit(m_random);
            m_brake = 0;
        } else {
            m_throttle = 0;
            m_brake = 0.3 + 0.7 * unit(m_random);
            if (m_brake > 0.8)
                m_firedEvents.append(hardBrakeEvent);
        }
        m_phaseTimer = 2 + 4 * unit(m_random);
    }

    // Longitudinal dynamics in km/h per second.
    const double drive = m_throttle * 14.0 / gearRatios[size_t(m_gear)] * gearRatios[1] / 3.6;
    const double drag = 0.0009 * m_speedKmh * m_speedKmh + 0.4;
    const double braking = m_brake * 30.0;
    m_speedKmh = std::max(0.0, m_speedKmh + (drive - drag - braking) * dt);

    // Engine speed follows the gear; shift up near the limit, down when lugging.
    const auto rpmAt = [&](int gear) { return m_speedKmh * rpmPerKmhInFirst * gearRatios[size_t(gear)] / 3.6 * 2.2; };
    if (rpmAt(m_gear) > 6500 && m_gear < 6) {
        ++m_gear;
        m_firedEvents.append(gearShiftEvent);
    } else if (rpmAt(m_gear) < 1800 && m_gear > 1) {
        --m_gear;
        m_firedEvents.append(gearShiftEvent);
    }
    double rpm = std::max(idleRpm, rpmAt(m_gear));
    if (rpm >= revLimitRpm) {
        rpm = revLimitRpm;
        m_firedEvents.append(revLimitEvent);
    }
    m_engineRpm += (rpm - m_engineRpm) * std::min(1.0, dt * 8);

    // Temperatures warm up towards a load-dependent level.
    const double load = m_engineRpm / revLimitRpm;
    m_coolantC += (88 + 6 * load - m_coolantC) * std::min(1.0, dt / 60);
    m_oilC += (95 + 20 * load - m_oilC) * std::min(1.0, dt / 120);
}

double VehicleSimulator::channelValue(int index)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::mt19937& random = m_random;
    switch (index) {
    case EngineSpeed:
        return std::round(m_engineRpm + 8 * noise(random));
    case VehicleSpeed:
        return m_speedKmh;
    case ThrottlePosition:
        return 100 * m_throttle;
    case Gear:
        return m_gear;
    case CoolantTemperature:
        return m_coolantC;
    case OilTemperature:
        return m_oilC;
    case OilPressure: // kPa, rises with engine speed, drops as the oil thins
        return 150 + 0.07 * m_engineRpm - 0.6 * (m_oilC - 25) + 3 * noise(random);
    case FuelPressure:
        return 380 + 4 * noise(random);
    case BrakePressure:
        return 12000 * m_brake;
    case BatteryVoltage:
        return 13.8 + 0.05 * noise(random) - (m_engineRpm < 1000 ? 0.4 : 0);
    case WheelSpeedFL:
    case WheelSpeedFR:
    case WheelSpeedRL:
    case WheelSpeedRR:
        return m_speedKmh * (1 + 0.003 * (index - WheelSpeedFL)) + 0.2 * noise(random);
    default: {
        const int wave = index - ModelledCount;
        const double period = 4.0 + (wave % 17);
        return 50 + 40 * std::sin(2 * std::numbers::pi * m_time / period + wave);
    }
    }
}

void VehicleSimulator::step(double dtSeconds, quint64 timestampMs, api::TelemetryContent& content)
{
    advance(dtSeconds);
    content.Clear();
    content.set_timestampms(timestampMs);
    content.mutable_channels()->Reserve(int(m_channelIds.size() + m_firedEvents.size()));
    for (int i = 0; i < m_channelIds.size(); ++i) {
        api::ChannelUpdate* update = content.add_channels();
        update->set_channel_id(m_channelIds[i]);
        update->set_value(channelValue(i));
    }
    for (const quint32 event : std::as_const(m_firedEvents)) {
        api::ChannelUpdate* update = content.add_channels();
        update->set_channel_id(event);
        update->set_value(1);
    }
    m_firedEvents.clear();
}

} // namespace sim
