/*
 * Converts protobuf messages into Qt values with free functions that keep no state between calls.
 */
#include "DataStreamMessages.h"

#include <cstring>

#include "messages.pb.h"

namespace devicelink {

void appendLiveValues(const api::SignalValues& message, LiveValueList& values)
{
    // Appends after what the list already holds, so a caller that reuses one list must clear it
    // first.
    values.reserve(values.size() + message.livevalue_size());
    for (const api::SignalValue& value : message.livevalue()) {
        const KorvanId id(value.channelid());
        if (id.string())
            values.append({id, QVariant(QString::fromStdString(value.valuestr()))});
        else
            values.append({id, QVariant(value.value())});
    }
}

QString textUpToNul(const std::string& bytes)
{
    // The search is bounded by the size, so text without a NUL is taken whole, while "AB\0CD"
    // gives "AB".
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    const qsizetype size = nul ? static_cast<const char*>(nul) - bytes.data() : qsizetype(bytes.size());
    return QString::fromUtf8(bytes.data(), size);
}

QList<uint> canData(const api::CANBusMsg& frame)
{
    QList<uint> data;
    data.reserve(qsizetype(frame.data().size()));
    // The cast through unsigned char matters where char is signed: byte 0xFF would otherwise
    // become 4294967295 and not 255.
    for (const char byte : frame.data())
        data.append(uint(static_cast<unsigned char>(byte)));
    return data;
}

QString notificationType(const api::Notification& message)
{
    return QString::number(int(message.type()));
}

QByteArray serialBytes(const api::Rs232Payload& message)
{
    QByteArray bytes;
    bytes.reserve(message.data_size());
    for (const quint32 entry : message.data())
        bytes.append(char(entry & 0xFFu));
    return bytes;
}

} // namespace devicelink
