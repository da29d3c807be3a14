/*
 * Connects to a WebSocket service and turns its binary messages into lists of channel values with
 * one time stamp each. loginAndConnect opens the socket under a deadline, and success, failure,
 * cancelling or expiry ends that attempt. onBinaryMessageReceived unpacks two layers: an envelope,
 * and the content inside it, which readContent parses directly or after LZ4 decompression. A
 * separate timer turns the bits received into a rate, whether connected or not.
 */
#include "TelemetryClient.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <google/protobuf/arena.h>
#include <lz4.h>

#include <limits>
#include <memory>

#include "WebSocketConventions.h"
#include "telemetry.pb.h"

namespace {

// For 67108864 raw bytes the LZ4 bound is 67108864 + 263172 + 16 = 67372052, and the message limit
// lies 4194304 above it. The check keeps a later change of either constant from making the socket
// refuse content that readContent would accept.
static_assert(TelemetryClient::maxMessageBytes > quint64(LZ4_COMPRESSBOUND(TelemetryClient::maxPayloadRawSize)));

// The fixed quint32 type lets any received number be cast to the enum; unlisted ones pass the
// switch in readContent.
enum class PayloadType : quint32 { Raw = 0, Compressed = 1 };

// Reads the content of a parsed envelope. False when it cannot be read
// completely; content then holds whatever was read and must not be used.
bool readContent(const api::TelemetryUpdate& update, api::TelemetryContent& content)
{
    const std::string& payload = update.payload();
    switch (PayloadType(update.payloadtype())) {
    case PayloadType::Raw: return content.ParseFromString(payload);
    case PayloadType::Compressed: {
        const quint32 rawSize = update.payloadrawsize();
        // Zero means empty content, which counts as read: the batch then has no values and time
        // stamp 0.
        if (rawSize == 0)
            return true;
        // Checked before the allocation, because the size comes from the message. The payload
        // bound keeps the cast to int below from overflowing.
        if (rawSize > TelemetryClient::maxPayloadRawSize || payload.size() > size_t(std::numeric_limits<int>::max()))
            return false;
        const std::unique_ptr<char[]> buffer(new char[rawSize]);
        const int decoded = LZ4_decompress_safe(payload.data(), buffer.get(), int(payload.size()), int(rawSize));
        // A negative result marks a malformed block and a smaller one a block shorter than
        // announced; both reject the content as a whole.
        if (decoded != int(rawSize))
            return false;
        return content.ParseFromArray(buffer.get(), int(rawSize));
    }
    }
    return true; // any other type carries no content
}

} // namespace

TelemetryClient::TelemetryClient(QObject* parent)
    : QObject(parent)
    , m_socket(websocket::createSocket(this))
    , m_attempt(new ConnectionAttempt(connectDeadlineMs, this))
    , m_dataRateTimer(new QTimer(this))
{
    websocket::limitIncoming(*m_socket, maxMessageBytes, this,
                             [this] { emit errorOccurred(websocket::oversizedMessageText()); });
    connect(m_attempt, &ConnectionAttempt::inProgressChanged, this, &TelemetryClient::connectingChanged);
    connect(m_attempt, &ConnectionAttempt::timedOut, this, &TelemetryClient::onAttemptTimedOut);
    connect(m_socket, &QWebSocket::connected, this, &TelemetryClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &TelemetryClient::onDisconnected);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &TelemetryClient::onBinaryMessageReceived);
    connect(m_socket, websocket::errorSignal(), this, &TelemetryClient::onWebSocketError);

    connect(m_dataRateTimer, &QTimer::timeout, this, &TelemetryClient::updateDataRate);
    m_dataRateTimer->start(dataRateIntervalMs);
}

void TelemetryClient::loginAndConnect()
{
    if (const QString error = websocket::credentialsError(m_username, m_password); !error.isEmpty()) {
        emit errorOccurred(error);
        return;
    }

    const QString text =
        (m_useSSL ? QStringLiteral("wss://") : QStringLiteral("ws://")) + m_host + QStringLiteral("/subscribe");
    QNetworkRequest request(QUrl(text, QUrl::TolerantMode));
    request.setRawHeader(QByteArrayLiteral("X-Service-Type"), QByteArrayLiteral("telemetry"));
    websocket::setAuthorization(request, m_username, m_password);
    m_socket->open(request);
    // A URL that cannot be opened has failed already.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_attempt->begin();
}

bool TelemetryClient::connecting() const
{
    return m_attempt->inProgress();
}

void TelemetryClient::setConnectDeadlineMs(int deadlineMs)
{
    m_attempt->setDeadlineMs(deadlineMs);
}

void TelemetryClient::disconnect()
{
    if (m_socket->isValid()) {
        websocket::closeNormally(*m_socket);
    } else if (m_attempt->inProgress()) {
        // Ended before the abort, so a signal raised by the abort finds nothing in progress and
        // connectingChanged(false) goes out once.
        m_attempt->end();
        websocket::abortOpening(*m_socket);
    }
}

// ConnectionAttempt has already reported the end of the attempt, so connecting() is false here and
// only the socket remains to be given up.
void TelemetryClient::onAttemptTimedOut()
{
    websocket::abortOpening(*m_socket);
    qInfo() << "WebSocket error: connection attempt timed out after" << m_attempt->deadlineMs() << "ms";
    emit errorOccurred(websocket::socketErrorText(QAbstractSocket::SocketTimeoutError, m_host, {}));
}

void TelemetryClient::onConnected()
{
    m_attempt->end();
    set_connected(true);
}

void TelemetryClient::onDisconnected()
{
    m_attempt->end();
    set_connected(false);
}

void TelemetryClient::onBinaryMessageReceived(QByteArray message)
{
    // Counted before parsing and at the received size, so compressed messages count compressed and
    // unreadable ones count too.
    m_receivedBits += qint64(message.size()) * 8;

    // Both protobuf messages live in this arena and are freed with it on return; they must be
    // neither deleted nor kept.
    google::protobuf::Arena arena;
    auto* update = google::protobuf::Arena::CreateMessage<api::TelemetryUpdate>(&arena);
    if (message.size() > std::numeric_limits<int>::max()
        || !update->ParseFromArray(message.constData(), int(message.size()))) {
        qDebug() << "Protobuf parse error";
        emit errorOccurred(QStringLiteral("Failed to parse telemetry data"));
        return;
    }

    auto* content = google::protobuf::Arena::CreateMessage<api::TelemetryContent>(&arena);
    QList<std::pair<KorvanId, QVariant>> values;
    qulonglong timestampMs = 0;
    // An envelope that fails to parse reports an error and gives no batch, whereas content that
    // fails is only logged and still gives an empty one.
    if (readContent(*update, *content)) {
        timestampMs = content->timestampms();
        values.reserve(content->channels_size());
        for (const api::ChannelUpdate& channel : content->channels())
            values.emplace_back(KorvanId(channel.channel_id()), QVariant(channel.value()));
    } else {
        qDebug() << "Telemetry content unreadable, payload type" << update->payloadtype() << "raw size"
                 << update->payloadrawsize() << "payload bytes" << update->payload().size();
    }
    emit liveValuesReceived(timestampMs, values);
}

void TelemetryClient::onWebSocketError(QAbstractSocket::SocketError error)
{
    qInfo() << "WebSocket error:" << error << m_socket->errorString();
    // An error can arrive while the socket is still in another state; the attempt is then left to
    // onDisconnected or the deadline.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_attempt->end();
    emit errorOccurred(websocket::socketErrorText(error, m_host, m_socket->errorString()));
}

// Scales the bits of one interval to a second: 100000 bits in 500 ms give 200000 bit/s. The
// integer factor 1000 / 500 is exact only while the interval divides 1000.
void TelemetryClient::updateDataRate()
{
    // Two periods a second; saturates rather than overflowing the int property.
    const qint64 rate = m_receivedBits * (1000 / dataRateIntervalMs);
    set_dataRateBitPerSecond(int(qMin<qint64>(rate, std::numeric_limits<int>::max())));
    m_receivedBits = 0;
}
