/*
 * Wraps serialised telemetry content in an api::TelemetryUpdate and returns that message's bytes.
 * The overload taking a message serialises it and passes on to the byte overload, which sets the
 * payload type and, for LZ4, the raw size, since a raw block doesn't record its decompressed
 * length.
 */
#include "TelemetryFrame.h"

#include <lz4.h>

#include <string>

#include "telemetry.pb.h"

namespace sim {

QByteArray encodeTelemetryFrame(const api::TelemetryContent& content, bool lz4)
{
    const std::string bytes = content.SerializeAsString();
    // fromRawData doesn't copy, so bytes has to live until the call returns.
    return encodeTelemetryFrame(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), lz4);
}

QByteArray encodeTelemetryFrame(const QByteArray& contentBytes, bool lz4)
{
    api::TelemetryUpdate update;
    if (!lz4) {
        update.set_payloadtype(0);
        update.set_payload(contentBytes.constData(), size_t(contentBytes.size()));
    } else {
        const int capacity = LZ4_compressBound(int(contentBytes.size()));
        std::string block(size_t(capacity), '\0');
        const int size =
            LZ4_compress_default(contentBytes.constData(), block.data(), int(contentBytes.size()), capacity);
        Q_ASSERT(size > 0 || contentBytes.isEmpty());
        block.resize(size_t(qMax(size, 0)));
        update.set_payloadtype(1);
        update.set_payload(std::move(block));
        update.set_payloadrawsize(quint32(contentBytes.size()));
    }
    const std::string frame = update.SerializeAsString();
    return QByteArray(frame.data(), qsizetype(frame.size()));
}

} // namespace sim
