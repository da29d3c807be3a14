#pragma once

#include <QByteArray>

namespace api {
class TelemetryContent;
}

namespace sim {

// One binary WebSocket message of the telemetry service: an api::TelemetryUpdate
// whose payload is the serialised content, plain (type 0) or as one LZ4 block
// (type 1, with the decompressed length in payloadRawSize).
[[nodiscard]] QByteArray encodeTelemetryFrame(const api::TelemetryContent& content, bool lz4);

// The same from content bytes that are already serialised.
[[nodiscard]] QByteArray encodeTelemetryFrame(const QByteArray& contentBytes, bool lz4);

} // namespace sim
