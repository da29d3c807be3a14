#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

#include "core/LiveValueBatch.h"

namespace api {
class CANBusMsg;
class Notification;
class Rs232Payload;
class SignalValues;
} // namespace api

// The Qt values that the data-stream reader publishes for each message a
// device sends. Every message comes from outside: nothing here trusts a
// length or an encoding.
namespace devicelink {

// Appends one pair per live value: a double, or the UTF-8 text of valueStr
// when the id's string bit is set.
void appendLiveValues(const api::SignalValues& message, LiveValueList& values);

// A text field of a device message: UTF-8 up to the first NUL byte.
[[nodiscard]] QString textUpToNul(const std::string& bytes);

// One entry per data byte of the frame, each the byte's unsigned value.
[[nodiscard]] QList<uint> canData(const api::CANBusMsg& frame);

// The decimal text of the notification's type number.
[[nodiscard]] QString notificationType(const api::Notification& message);

// The low 8 bits of each entry, in order.
[[nodiscard]] QByteArray serialBytes(const api::Rs232Payload& message);

} // namespace devicelink
