#pragma once

#include <QList>
#include <QtGlobal>

#include <random>

namespace api {
class TelemetryContent;
}

namespace sim {

// \brief Values that move like a vehicle's driven round the shipped course
// (Course::ring()): position, speed, steering, pedals, gear, engine speed,
// torque, power and g-forces follow the road, temperatures and pressures
// the engine; further channels up to the requested count are slow waves; a
// few events fire now and then (a shift up or down, an over-rev warning).
//
// The channels and events are those of the shipped channel database, the
// modelled ones first; only counts above knownChannelCount() add ids that
// it does not know.
//
// Deterministic for a given seed.
class VehicleSimulator
{
public:
    explicit VehicleSimulator(int channelCount, quint32 seed = 1);

    // Advances the model by dtSeconds and returns the batch at timestampMs:
    // every channel once, then the events that fired in this step.
    void step(double dtSeconds, quint64 timestampMs, api::TelemetryContent& content);

    [[nodiscard]] int channelCount() const { return int(m_channelIds.size()); }

    // How many channels the shipped channel database has for the simulator.
    [[nodiscard]] static int knownChannelCount();

    // Raw identifiers of the simulated channels, in batch order.
    [[nodiscard]] const QList<quint32>& channelIds() const { return m_channelIds; }

private:
    void advance(double dt);
    [[nodiscard]] double channelValue(int index);
    [[nodiscard]] double engineTorque() const;

    QList<quint32> m_channelIds;
    std::mt19937 m_random;
    double m_time = 0;
    double m_throttle = 0.3; // 0..1
    double m_brake = 0; // 0..1
    double m_speedKmh = 0;
    double m_engineRpm = 900;
    int m_gear = 1;
    double m_coolantC = 25;
    double m_oilC = 25;
    double m_distance = 0; // metres from the start line
    double m_acceleration = 0; // m/s², forward
    QList<quint32> m_firedEvents;
};

} // namespace sim
