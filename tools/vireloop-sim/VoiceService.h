#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "WebSocketService.h"

class QTimer;
struct OpusEncoder;

namespace sim {

// \brief A local voice service on 127.0.0.1: "/voice" with the service-type
// and Authorization headers, one Opus packet per binary message.
//
// A handshake with the wrong headers is refused with HTTP 401. In echo mode
// every packet goes back to its sender after a delay; in tone mode every
// member hears a generated 440 Hz tone as 20 ms Opus packets.
class VoiceService : public WebSocketService
{
    Q_OBJECT

public:
    enum class Mode { Echo, Tone, Silent };

    explicit VoiceService(QObject* parent = nullptr);
    ~VoiceService() override;

    void setMode(Mode mode);
    void setEchoDelayMs(int delayMs) { m_echoDelayMs = delayMs; }

    // The handshake of the last member that got in.
    [[nodiscard]] HttpRequest lastRequest() const { return m_lastRequest; }
    [[nodiscard]] const QList<QByteArray>& receivedPackets() const { return m_received; }

    // Sends one binary message to every member.
    void sendToAll(const QByteArray& packet);

signals:
    void memberJoined();
    void packetReceived(QByteArray packet);

private:
    void handle(QTcpSocket* connection, const HttpRequest& request) override;
    void join(QWebSocket* socket, const HttpRequest& request) override;
    void sendTone();

    Mode m_mode = Mode::Echo;
    int m_echoDelayMs = 40;
    HttpRequest m_lastRequest;
    QList<QByteArray> m_received;
    QTimer* m_toneTimer;
    OpusEncoder* m_toneEncoder = nullptr;
    qint64 m_toneSample = 0;
};

} // namespace sim
