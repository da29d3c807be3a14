#include "VehicleSimulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

#include "Course.h"
#include "telemetry.pb.h"

namespace sim {

namespace {

// The modelled channels, in batch order.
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
    Latitude,
    Longitude,
    SteeringAngle,
    PedalPosition,
    EngineTorque,
    EnginePower,
    LateralAcceleration,
    LongitudinalAcceleration,
    ModelledCount
};

// Identifiers as the shipped channel database names them.
constexpr std::array<quint32, ModelledCount> modelledIds{
    16777316u, // Engine Speed
    16777360u, // Drive Speed
    16842858u, // Throttle Position Sensor 1
    16777328u, // Gear
    16777317u, // Engine Coolant Temperature
    16777318u, // Engine Oil Temperature
    16777319u, // Engine Oil Pressure
    16777326u, // Fuel Pressure
    16777357u, // Brake Pressure Front
    16777516u, // Battery Voltage
    16777361u, // Wheel Speed FL
    16842897u, // Wheel Speed FR
    16908433u, // Wheel Speed RL
    16973969u, // Wheel Speed RR
    16779828u, // GPS Latitude
    16779829u, // GPS Longitude
    16779008u, // Steering Wheel Angle
    16842859u, // Pedal Position Sensor 1
    16777416u, // Engine Torque
    16777425u, // Engine Power
    16777377u, // G Force Lateral
    16777378u, // G Force Longitudinal
};

// The shipped database's other numeric channels, each a slow wave across
// its display range; whole numbers where the channel shows no decimals.
// Channels every user may see come first.
struct WaveChannel
{
    quint32 id;
    double min;
    double max;
    bool whole;
};

constexpr WaveChannel waveChannels[] = {
    {16777320u, -20.0, 100.0, false}, // Intake Air Temperature
    {16777321u, 0.0, 300.0, true}, // Manifold Absolute Pressure
    {16777324u, 0.6, 1.4, false}, // Lambda Bank 1
    {16777327u, 0.0, 150.0, false}, // Fuel Flow
    {16777329u, 0.0, 100.0, false}, // Engine Load
    {16777330u, -100.0, 250.0, true}, // Boost Pressure
    {16777331u, 0.0, 1100.0, true}, // Exhaust Temperature 1
    {16777334u, 0.0, 4.0, true}, // Engine State
    {16777335u, 0.0, 100.0, false}, // Fuel Level
    {16777337u, 60.0, 110.0, false}, // Barometric Pressure
    {16777338u, 0.0, 86400.0, true}, // Engine Run Time
    {16777339u, 0.0, 2000.0, true}, // Idle Target Speed
    {16777340u, 0.0, 9000.0, true}, // Rev Limit
    {16777341u, 0.0, 120.0, false}, // Fuel Used
    {16777344u, 0.0, 300.0, true}, // Engine Coolant Pressure
    {16777345u, 0.0, 100.0, true}, // Oil Level
    {16777347u, 0.0, 4000.0, true}, // Engine Fan Speed
    {16777356u, 0.0, 100.0, false}, // Clutch Position
    {16777358u, 0.0, 12000.0, true}, // Brake Pressure Rear
    {16777359u, -20.0, 160.0, false}, // Gearbox Oil Temperature
    {16777362u, -20.0, 160.0, false}, // Differential Temperature
    {16777363u, 0.0, 2.0, true}, // Shift Request
    {16777364u, 0.0, 3.0, true}, // Gearshift Control Status
    {16777365u, 0.0, 3000.0, true}, // Clutch Slip
    {16777366u, 0.0, 12.0, true}, // Traction Control Level
    {16777367u, 0.0, 3.0, true}, // Drive Mode
    {16777368u, 0.0, 9000.0, true}, // Prop Shaft Speed
    {16777369u, 0.0, 1000.0, true}, // Gearbox Oil Pressure
    {16777370u, -50.0, 50.0, false}, // Wheel Slip FL
    {16777376u, -120.0, 120.0, false}, // Yaw Rate
    {16777379u, -3.0, 3.0, false}, // G Force Vertical
    {16777380u, 0.0, 150.0, false}, // Suspension Position FL
    {16777381u, 0.0, 1000.0, true}, // Brake Disc Temperature FL
    {16777382u, 0.0, 150.0, false}, // Ride Height Front
    {16777383u, 0.0, 150.0, false}, // Ride Height Rear
    {16777384u, 0.0, 1.0, true}, // ABS Active
    {16777385u, -10.0, 10.0, false}, // Pitch Angle
    {16777386u, -10.0, 10.0, false}, // Roll Angle
    {16777387u, 40.0, 70.0, false}, // Brake Bias
    {16777388u, 0.0, 100.0, true}, // Brake Pad Wear FL
    {16777426u, 0.0, 600.0, true}, // Wheel Power
    {16777517u, 0.0, 150.0, false}, // Alternator Current
    {16777520u, 0.0, 100.0, true}, // Fan Duty
    {16777521u, 0.0, 100.0, true}, // Fuel Pump Duty
    {16777522u, 0.0, 1.0, true}, // Starter Active
    {16777523u, 0.0, 3.0, true}, // Ignition Switch
    {16777524u, 0.0, 1.0, true}, // Headlights On
    {16777525u, -100.0, 100.0, false}, // Battery Current
    {16777616u, 0.0, 350.0, true}, // Tyre Pressure FL
    {16777617u, 0.0, 150.0, false}, // Tyre Temperature FL
    {16777618u, 0.0, 150.0, false}, // Tyre Temperature Inner FL
    {16777619u, 0.0, 150.0, false}, // Tyre Temperature Outer FL
    {16777620u, 0.0, 4.0, true}, // TPMS Sensor Status FL
    {16777621u, 0.0, 100.0, true}, // Tyre Wear FL
    {16777717u, 40.0, 220.0, true}, // Driver Heart Rate
    {16777718u, 0.0, 1.0, true}, // Push To Pass Active
    {16777719u, 0.0, 1.0, true}, // Pit Limiter Active
    {16777816u, 0.0, 100.0, true}, // Lap Number
    {16777817u, 0.0, 300.0, false}, // Lap Time
    {16777818u, 0.0, 300.0, false}, // Last Lap Time
    {16777819u, 0.0, 300.0, false}, // Best Lap Time
    {16777820u, 0.0, 120.0, false}, // Sector Time 1
    {16777821u, 0.0, 7000.0, true}, // Lap Distance
    {16777822u, 0.0, 1000.0, false}, // Total Distance
    {16777823u, 0.0, 180.0, false}, // Session Time
    {16777824u, -5.0, 5.0, false}, // Delta To Best
    {16777825u, 0.0, 1.0, true}, // Pit Lane Active
    {16777827u, 1.0, 40.0, true}, // Running Position
    {16779009u, -1000.0, 1000.0, true}, // Steering Wheel Speed
    {16779010u, -20.0, 20.0, false}, // Steering Torque
    {16779816u, 0.0, 320.0, false}, // GPS Speed
    {16779817u, 0.0, 360.0, false}, // GPS Heading
    {16779818u, -100.0, 3000.0, false}, // GPS Altitude
    {16779819u, 0.0, 32.0, true}, // GPS Satellites
    {16779820u, 0.0, 5.0, true}, // GPS Fix Quality
    {16779821u, 0.0, 86400.0, false}, // GPS Time
    {16779822u, 0.0, 20.0, false}, // GPS HDOP
    {16780216u, -20.0, 100.0, false}, // Device Temperature
    {16780217u, 0.0, 86400.0, true}, // Device Uptime
    {16780218u, 8.0, 16.0, false}, // Device Supply Voltage
    {16780219u, 0.0, 100.0, false}, // Logger Memory Used
    {16780220u, 0.0, 3.0, true}, // Logger Status
    {16780221u, 0.0, 100.0, false}, // CAN Bus Load 1
    {16780224u, 0.0, 100.0, true}, // Telemetry Signal Strength
    {16780227u, 0.0, 1000.0, true}, // Device Sample Rate
    {16842860u, 0.6, 1.4, false}, // Lambda Bank 2
    {16842867u, 0.0, 1100.0, true}, // Exhaust Temperature 2
    {16842906u, -50.0, 50.0, false}, // Wheel Slip FR
    {16842916u, 0.0, 150.0, false}, // Suspension Position FR
    {16842917u, 0.0, 1000.0, true}, // Brake Disc Temperature FR
    {16842924u, 0.0, 100.0, true}, // Brake Pad Wear FR
    {16843054u, 4500.0, 5500.0, true}, // Sensor Supply Voltage 1
    {16843152u, 0.0, 350.0, true}, // Tyre Pressure FR
    {16843153u, 0.0, 150.0, false}, // Tyre Temperature FR
    {16843154u, 0.0, 150.0, false}, // Tyre Temperature Inner FR
    {16843155u, 0.0, 150.0, false}, // Tyre Temperature Outer FR
    {16843156u, 0.0, 4.0, true}, // TPMS Sensor Status FR
    {16843157u, 0.0, 100.0, true}, // Tyre Wear FR
    {16843356u, 0.0, 120.0, false}, // Sector Time 2
    {16845757u, 0.0, 100.0, false}, // CAN Bus Load 2
    {16908394u, 0.0, 100.0, false}, // Throttle Position Sensor 2
    {16908395u, 0.0, 100.0, false}, // Pedal Position Sensor 2
    {16908403u, 0.0, 1100.0, true}, // Exhaust Temperature 3
    {16908442u, -50.0, 50.0, false}, // Wheel Slip RL
    {16908452u, 0.0, 150.0, false}, // Suspension Position RL
    {16908453u, 0.0, 1000.0, true}, // Brake Disc Temperature RL
    {16908460u, 0.0, 100.0, true}, // Brake Pad Wear RL
    {16908590u, 4500.0, 5500.0, true}, // Sensor Supply Voltage 2
    {16908688u, 0.0, 350.0, true}, // Tyre Pressure RL
    {16908689u, 0.0, 150.0, false}, // Tyre Temperature RL
    {16908690u, 0.0, 150.0, false}, // Tyre Temperature Inner RL
    {16908691u, 0.0, 150.0, false}, // Tyre Temperature Outer RL
    {16908692u, 0.0, 4.0, true}, // TPMS Sensor Status RL
    {16908693u, 0.0, 100.0, true}, // Tyre Wear RL
    {16908892u, 0.0, 120.0, false}, // Sector Time 3
    {16973939u, 0.0, 1100.0, true}, // Exhaust Temperature 4
    {16973978u, -50.0, 50.0, false}, // Wheel Slip RR
    {16973988u, 0.0, 150.0, false}, // Suspension Position RR
    {16973989u, 0.0, 1000.0, true}, // Brake Disc Temperature RR
    {16973996u, 0.0, 100.0, true}, // Brake Pad Wear RR
    {16974224u, 0.0, 350.0, true}, // Tyre Pressure RR
    {16974225u, 0.0, 150.0, false}, // Tyre Temperature RR
    {16974226u, 0.0, 150.0, false}, // Tyre Temperature Inner RR
    {16974227u, 0.0, 150.0, false}, // Tyre Temperature Outer RR
    {16974228u, 0.0, 4.0, true}, // TPMS Sensor Status RR
    {16974229u, 0.0, 100.0, true}, // Tyre Wear RR
    {17039475u, 0.0, 1100.0, true}, // Exhaust Temperature 5
    {17105011u, 0.0, 1100.0, true}, // Exhaust Temperature 6
    {17170547u, 0.0, 1100.0, true}, // Exhaust Temperature 7
    {17236083u, 0.0, 1100.0, true}, // Exhaust Temperature 8
    {16777332u, 0.0, 5000.0, true}, // Knock Level 1 (access level 1)
    {16777333u, 0.0, 25.0, false}, // Injector Pulse Width 1 (access level 1)
    {16777336u, -200.0, 200.0, true}, // Crankcase Pressure (access level 1)
    {16842868u, 0.0, 5000.0, true}, // Knock Level 2 (access level 1)
    {16842869u, 0.0, 25.0, false}, // Injector Pulse Width 2 (access level 1)
    {16908404u, 0.0, 5000.0, true}, // Knock Level 3 (access level 1)
    {16908405u, 0.0, 25.0, false}, // Injector Pulse Width 3 (access level 1)
    {16973940u, 0.0, 5000.0, true}, // Knock Level 4 (access level 1)
    {16973941u, 0.0, 25.0, false}, // Injector Pulse Width 4 (access level 1)
    {17039476u, 0.0, 5000.0, true}, // Knock Level 5 (access level 1)
    {17039477u, 0.0, 25.0, false}, // Injector Pulse Width 5 (access level 1)
    {17105012u, 0.0, 5000.0, true}, // Knock Level 6 (access level 1)
    {17105013u, 0.0, 25.0, false}, // Injector Pulse Width 6 (access level 1)
    {17170548u, 0.0, 5000.0, true}, // Knock Level 7 (access level 1)
    {17170549u, 0.0, 25.0, false}, // Injector Pulse Width 7 (access level 1)
    {17236084u, 0.0, 5000.0, true}, // Knock Level 8 (access level 1)
    {17236085u, 0.0, 25.0, false}, // Injector Pulse Width 8 (access level 1)
    {16777325u, -10.0, 50.0, false}, // Ignition Angle (access level 2)
    {16777342u, -10.0, 60.0, false}, // VVT Intake Angle Bank 1 (access level 2)
    {16777343u, -60.0, 10.0, false}, // VVT Exhaust Angle Bank 1 (access level 2)
    {16777346u, -10.0, 50.0, false}, // Ignition Angle Cylinder 1 (access level 2)
    {16777417u, -100.0, 900.0, true}, // Torque Request (access level 2)
    {16842878u, -10.0, 60.0, false}, // VVT Intake Angle Bank 2 (access level 2)
    {16842879u, -60.0, 10.0, false}, // VVT Exhaust Angle Bank 2 (access level 2)
    {16842882u, -10.0, 50.0, false}, // Ignition Angle Cylinder 2 (access level 2)
    {16908418u, -10.0, 50.0, false}, // Ignition Angle Cylinder 3 (access level 2)
    {16973954u, -10.0, 50.0, false}, // Ignition Angle Cylinder 4 (access level 2)
    {17039490u, -10.0, 50.0, false}, // Ignition Angle Cylinder 5 (access level 2)
    {17105026u, -10.0, 50.0, false}, // Ignition Angle Cylinder 6 (access level 2)
    {17170562u, -10.0, 50.0, false}, // Ignition Angle Cylinder 7 (access level 2)
    {17236098u, -10.0, 50.0, false}, // Ignition Angle Cylinder 8 (access level 2)
    {16777519u, -20.0, 120.0, false}, // ECU Temperature (access level 3)
    {16780222u, 0.0, 255.0, true}, // CAN Error Count 1 (access level 3)
    {16780225u, 0.0, 100.0, false}, // CPU Usage (access level 3)
    {16845758u, 0.0, 255.0, true}, // CAN Error Count 2 (access level 3)
};

constexpr quint32 shiftUpEvent = 553648136u;
constexpr quint32 shiftDownEvent = 553648137u;
constexpr quint32 overRevEvent = 553648138u;

// Counts beyond the catalogue's channels continue on ids it does not know,
// far above its base ids.
constexpr quint32 firstUnknownId = (1u << 24) | 0x8000u;

constexpr std::array<double, 7> gearRatios{0, 3.6, 2.2, 1.5, 1.15, 0.95, 0.8};
constexpr double idleRpm = 900;
constexpr double revLimitRpm = 7200;
constexpr double rpmPerKmhInFirst = 80; // engine speed per km/h at ratio 1
constexpr double peakTorqueNm = 650;
constexpr double gravity = 9.81;

} // namespace

VehicleSimulator::VehicleSimulator(int channelCount, quint32 seed) : m_random(seed)
{
    channelCount = std::max(channelCount, 0);
    for (int i = 0; i < channelCount; ++i) {
        if (i < ModelledCount)
            m_channelIds.append(modelledIds[size_t(i)]);
        else if (i < knownChannelCount())
            m_channelIds.append(waveChannels[i - ModelledCount].id);
        else
            m_channelIds.append(firstUnknownId + quint32(i - knownChannelCount()));
    }
}

int VehicleSimulator::knownChannelCount()
{
    return ModelledCount + int(std::size(waveChannels));
}

void VehicleSimulator::advance(double dt)
{
    m_time += dt;
    if (dt <= 0)
        return;

    // The driver takes the course's speed at each point, from rest at first:
    // the pedals follow from the acceleration that takes.
    const Course& course = Course::ring();
    const double speed = m_speedKmh / 3.6;
    const double aimed = course.at(m_distance).speed;
    const double next = std::min(aimed, speed + Course::driveLimit * dt);
    m_acceleration = (next - speed) / dt;
    m_distance = std::fmod(m_distance + 0.5 * (speed + next) * dt, std::max(course.length(), 1.0));
    m_speedKmh = next * 3.6;
    const double resistance = 0.0012 * next * next + 0.1; // air and rolling, m/s²
    if (m_acceleration > -resistance) {
        m_throttle = std::clamp(0.15 + (m_acceleration + resistance) / Course::driveLimit, 0.0, 1.0);
        m_brake = 0;
    } else {
        m_throttle = 0;
        m_brake = std::clamp(-(m_acceleration + resistance) / Course::brakeLimit, 0.0, 1.0);
    }

    // Engine speed follows the gear; shift up near the limit, down when the
    // lower gear has room.
    const auto rpmAt = [&](int gear) { return m_speedKmh * rpmPerKmhInFirst * gearRatios[size_t(gear)] / 3.6 * 2.2; };
    if (rpmAt(m_gear) > 6500 && m_gear < 6) {
        ++m_gear;
        m_firedEvents.append(shiftUpEvent);
    } else if (m_gear > 1 && rpmAt(m_gear - 1) < 5200) {
        --m_gear;
        m_firedEvents.append(shiftDownEvent);
    }
    double rpm = std::max(idleRpm, rpmAt(m_gear));
    if (rpm >= revLimitRpm) {
        rpm = revLimitRpm;
        m_firedEvents.append(overRevEvent);
    }
    m_engineRpm += (rpm - m_engineRpm) * std::min(1.0, dt * 8);

    // Temperatures warm up towards a load-dependent level.
    const double load = m_engineRpm / revLimitRpm;
    m_coolantC += (88 + 6 * load - m_coolantC) * std::min(1.0, dt / 60);
    m_oilC += (95 + 20 * load - m_oilC) * std::min(1.0, dt / 120);
}

double VehicleSimulator::engineTorque() const
{
    if (m_throttle <= 0)
        return -25; // engine braking
    const double band = std::clamp((m_engineRpm - idleRpm) / (revLimitRpm - idleRpm), 0.0, 1.0);
    return m_throttle * peakTorqueNm * (0.75 + 0.25 * std::sin(std::numbers::pi * band));
}

double VehicleSimulator::channelValue(int index)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::mt19937& random = m_random;
    switch (index) {
    case EngineSpeed: return std::round(m_engineRpm + 8 * noise(random));
    case VehicleSpeed: return m_speedKmh;
    case ThrottlePosition: return 100 * m_throttle;
    case Gear: return m_gear;
    case CoolantTemperature: return m_coolantC;
    case OilTemperature: return m_oilC;
    case OilPressure: // kPa, rises with engine speed, drops as the oil thins
        return 150 + 0.07 * m_engineRpm - 0.6 * (m_oilC - 25) + 3 * noise(random);
    case FuelPressure: return 380 + 4 * noise(random);
    case BrakePressure: return 12000 * m_brake;
    case BatteryVoltage: return 13.8 + 0.05 * noise(random) - (m_engineRpm < 1000 ? 0.4 : 0);
    case WheelSpeedFL:
    case WheelSpeedFR:
    case WheelSpeedRL:
    case WheelSpeedRR: return m_speedKmh * (1 + 0.003 * (index - WheelSpeedFL)) + 0.2 * noise(random);
    case Latitude: return Course::ring().at(m_distance).lat;
    case Longitude: return Course::ring().at(m_distance).lon;
    case SteeringAngle: // left positive, through a 14:1 rack on a 2.7 m wheelbase
        return std::atan(2.7 * Course::ring().at(m_distance).curvature) * 14 * 180 / std::numbers::pi;
    case PedalPosition: return 100 * m_throttle;
    case EngineTorque: return engineTorque();
    case EnginePower: // kW
        return std::max(0.0, engineTorque() * m_engineRpm / 9549);
    case LateralAcceleration: { // g, to the right positive
        const double speed = m_speedKmh / 3.6;
        return -speed * speed * Course::ring().at(m_distance).curvature / gravity + 0.02 * noise(random);
    }
    case LongitudinalAcceleration: // g, forward positive
        return m_acceleration / gravity + 0.02 * noise(random);
    default: {
        const int wave = index - ModelledCount;
        const double period = 4.0 + (wave % 17);
        const double phase = std::sin(2 * std::numbers::pi * m_time / period + wave);
        if (wave >= int(std::size(waveChannels)))
            return 50 + 40 * phase;
        const WaveChannel& channel = waveChannels[wave];
        const double value = (channel.min + channel.max) / 2 + 0.4 * (channel.max - channel.min) * phase;
        return channel.whole ? std::round(value) : value;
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
