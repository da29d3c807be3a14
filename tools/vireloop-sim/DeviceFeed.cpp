/*
 * Plays a vehicle's device on a timer: each tick advances the simulator by one period and
 * publishes its values, and some ticks add CAN frames, a serial line or a notification. Those
 * extras are picked by counting ticks, and the timestamp grows by the timer interval per tick, so
 * neither reads the wall clock.
 */
#include "DeviceFeed.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "DeviceService.h"
#include "messages.pb.h"
#include "telemetry.pb.h"

namespace sim {

// A rate of zero or less falls back to one tick per second.
DeviceFeed::DeviceFeed(DeviceService& device, int channels, double rateHz, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_simulator(channels)
    , m_periodSeconds(rateHz > 0 ? 1.0 / rateHz : 1.0)
{
    // QTimer takes whole milliseconds here: 60 Hz gives 16.67, set as 17.
    m_timer.setInterval(int(std::lround(m_periodSeconds * 1000)));
    connect(&m_timer, &QTimer::timeout, this, &DeviceFeed::tick);
}

void DeviceFeed::start()
{
    m_timer.start();
}

void DeviceFeed::tick()
{
    ++m_ticks;
    m_timestampMs += quint64(m_timer.interval());

    api::TelemetryContent content;
    m_simulator.step(m_periodSeconds, m_timestampMs, content);
    api::SignalValues live;
    live.set_timestamp(m_timestampMs);
    for (const api::ChannelUpdate& update : content.channels()) {
        api::SignalValue* value = live.add_livevalue();
        value->set_channelid(update.channel_id());
        value->set_value(update.value());
    }
    m_device.publish(live);

    // Ticks in a second, at least 1. At 50 Hz the CAN group goes out every 5 ticks, the serial
    // line every 50 and the notification every 250. Below 10 Hz the division by 10 gives 0, so the
    // divisor is raised to 1.
    const quint64 perSecond = quint64(std::max(1.0, std::round(1.0 / m_periodSeconds)));
    if (m_ticks % std::max<quint64>(1, perSecond / 10) == 0) {
        api::CANRxMsgGroup group;
        const quint64 step = m_ticks;
        for (const auto& [device, id] :
             {std::pair{"CAN1", 0x100u}, std::pair{"CAN1", 0x1A0u}, std::pair{"CAN2", 0x18FEF100u}}) {
            api::CANBusMsg* frame = group.add_msgs()->mutable_msg();
            frame->set_device(device);
            frame->set_id(id);
            // Standard CAN ids have 11 bits, so anything above 0x7FF needs the extended format.
            frame->set_extendedid(id > 0x7FF);
            std::string data(8, '\0');
            // At tick 300 (0x12C) byte 0 is 0x2C, byte 1 is 0x12 and byte 7 is 0xFF, as 300
            // divides by 3.
            data[0] = char(step & 0xFF);
            data[1] = char((step >> 4) & 0xFF);
            data[2] = char(id & 0xFF);
            data[7] = char(step % 3 == 0 ? 0xFF : 0x00);
            frame->set_data(data);
        }
        m_device.publish(group);
    }
    if (m_ticks % perSecond == 0) {
        const QByteArray line = QStringLiteral("sim: %1 s\r\n").arg(m_timestampMs / 1000).toUtf8();
        api::Rs232Payload serial;
        for (const char byte : line)
            serial.add_data(quint32(static_cast<unsigned char>(byte)));
        m_device.publish(serial);
    }
    if (m_ticks % (perSecond * 5) == 0) {
        api::Notification notification;
        notification.set_type(api::NotificationInfo);
        notification.set_message("Simulated device running for " + std::to_string(m_timestampMs / 1000) + " s");
        notification.set_ts(m_timestampMs);
        m_device.publish(notification);
    }
}

} // namespace sim
