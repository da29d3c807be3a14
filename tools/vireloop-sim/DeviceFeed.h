#pragma once

#include <QObject>
#include <QTimer>

#include "VehicleSimulator.h"

namespace sim {

class DeviceService;

// \brief Feeds a DeviceService like a vehicle's device: the simulated
// vehicle's values at the given rate, a few CAN frames of two buses whose
// bytes move, a notification every few seconds and a serial console line
// every second.
class DeviceFeed : public QObject
{
    Q_OBJECT

public:
    DeviceFeed(DeviceService& device, int channels, double rateHz, QObject* parent = nullptr);

    void start();

private:
    void tick();

    DeviceService& m_device;
    VehicleSimulator m_simulator;
    QTimer m_timer;
    double m_periodSeconds;
    quint64 m_ticks = 0;
    quint64 m_timestampMs = 0;
};

} // namespace sim
