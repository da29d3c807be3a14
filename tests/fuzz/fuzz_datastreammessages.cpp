// libFuzzer target: the bytes of a device's stream message, parsed as each of
// the four stream message types and turned into the Qt values the data-stream
// reader publishes.
#include <cstddef>
#include <cstdint>

#include "core/LiveValueBatch.h"
#include "messages.pb.h"
#include "service/devicelink/DataStreamMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int length = int(size);
    api::SignalValues live;
    if (live.ParseFromArray(data, length)) {
        LiveValueList values;
        devicelink::appendLiveValues(live, values);
    }
    api::CANRxMsgGroup frames;
    if (frames.ParseFromArray(data, length)) {
        for (const api::CANRxMsg& received : frames.msgs()) {
            (void)devicelink::textUpToNul(received.msg().device());
            (void)devicelink::canData(received.msg());
        }
    }
    api::Notification notification;
    if (notification.ParseFromArray(data, length)) {
        (void)devicelink::notificationType(notification);
        (void)devicelink::textUpToNul(notification.message());
    }
    api::Rs232Payload serial;
    if (serial.ParseFromArray(data, length))
        (void)devicelink::serialBytes(serial);
    return 0;
}
