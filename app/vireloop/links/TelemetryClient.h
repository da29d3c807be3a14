#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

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

public:
    // Decompressed content above this size is treated as unreadable.
    static constexpr quint32 maxPayloadRawSize = 64u * 1024u * 1024u;
    static constexpr int dataRateIntervalMs = 500;

    explicit TelemetryClient(QObject* parent = nullptr);

    Q_INVOKABLE void loginAndConnect();
    Q_INVOKABLE void disconnect();

signals:
    void errorOccurred(QString error);
    void liveValuesReceived(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);

private slots:
    void onConnected();
    void onDisconnected();
    void onBinaryMessageReceived(QByteArray message);
    void onWebSocketError(QAbstractSocket::SocketError error);

private:
    void updateDataRate();

    QWebSocket* m_socket = nullptr;
    QTimer* m_dataRateTimer = nullptr;
    qint64 m_receivedBits = 0;
};
