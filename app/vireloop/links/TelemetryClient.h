#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

#include "ConnectionAttempt.h"
#include "core/PropertyMacros.h"
#include "core/KorvanId.h"

class QTimer;
class QWebSocket;

// \brief Client of the telemetry service: one WebSocket to host + "/subscribe",
// every binary frame (an api::TelemetryUpdate, plain or LZ4) decoded into one
// live value batch.
//
// It never sends over the socket and never reconnects by itself. Frames whose
// content cannot be read completely give an empty batch with time stamp 0, so
// no half-decoded value leaves the client.
class TelemetryClient : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QString, host, {})
    KV_PROPERTY(QString, username, {})
    KV_PROPERTY(QString, password, {})
    KV_PROPERTY(bool, useSSL, false)
    KV_READONLY_PROPERTY(bool, connected, false)
    KV_READONLY_PROPERTY(int, dataRateBitPerSecond, 0)
    // From loginAndConnect until the socket is connected, fails, is cancelled
    // or runs out of time.
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)

public:
    // Decompressed content above this size is treated as unreadable.
    static constexpr quint32 maxPayloadRawSize = 64u * 1024u * 1024u;
    // The largest message the socket takes: the LZ4 block of the largest
    // content when it does not compress (LZ4's worst case) with room to spare
    // for the envelope. A larger one closes the connection.
    static constexpr quint64 maxMessageBytes =
        quint64(maxPayloadRawSize) + maxPayloadRawSize / 255 + 16 + 4u * 1024u * 1024u;
    // An attempt not connected by then is given up as "Connection timed out".
    static constexpr int connectDeadlineMs = 10000;
    static constexpr int dataRateIntervalMs = 500;

    explicit TelemetryClient(QObject* parent = nullptr);

    [[nodiscard]] bool connecting() const;
    // Applies from the next attempt on.
    void setConnectDeadlineMs(int deadlineMs);

    Q_INVOKABLE void loginAndConnect();
    Q_INVOKABLE void disconnect();

signals:
    void errorOccurred(QString error);
    void liveValuesReceived(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void connectingChanged(bool connecting);

private slots:
    void onConnected();
    void onDisconnected();
    void onBinaryMessageReceived(QByteArray message);
    void onWebSocketError(QAbstractSocket::SocketError error);

private:
    void updateDataRate();
    void onAttemptTimedOut();

    QWebSocket* m_socket = nullptr;
    ConnectionAttempt* m_attempt = nullptr;
    QTimer* m_dataRateTimer = nullptr;
    qint64 m_receivedBits = 0;
};
