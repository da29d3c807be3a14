#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "LocalHttpServer.h"

class QTimer;
class QWebSocket;
struct OpusEncoder;

namespace sim {

// \brief A local voice service on 127.0.0.1: "/voice" with the service-type
// and Authorization headers, one Opus packet per binary message.
//
// A handshake with the wrong headers is refused with HTTP 401. In echo mode
// every packet goes back to its sender after a delay; in tone mode every
// member hears a generated 440 Hz tone as 20 ms Opus packets.
class VoiceService : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Echo, Tone, Silent };

    explicit VoiceService(QObject* parent = nullptr);
    ~VoiceService() override;

    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_http.port(); }
    [[nodiscard]] QString hostAndPort() const { return m_http.hostAndPort(); }

    void setCredentials(const QString& username, const QString& password);
    [[nodiscard]] QString username() const { return m_username; }
    [[nodiscard]] QString password() const { return m_password; }
    void setMode(Mode mode);
    void setEchoDelayMs(int delayMs) { m_echoDelayMs = delayMs; }

    // The handshake of the last member that got in.
    [[nodiscard]] HttpRequest lastRequest() const { return m_lastRequest; }
    [[nodiscard]] const QList<QByteArray>& receivedPackets() const { return m_received; }
    [[nodiscard]] qsizetype memberCount() const { return m_members.size(); }

    // Sends one binary message to every member.
    void sendToAll(const QByteArray& packet);
    // Closes every member's connection from the service side.
    void closeAll();

signals:
    void memberJoined();
    void memberLeft();
    void packetReceived(QByteArray packet);

private:
    void handle(QTcpSocket* connection, const HttpRequest& request);
    void join(QWebSocket* socket, const HttpRequest& request);
    void sendTone();

    LocalHttpServer m_http;
    QString m_username = QStringLiteral("vehicle");
    QString m_password = QStringLiteral("voice-secret");
    Mode m_mode = Mode::Echo;
    int m_echoDelayMs = 40;
    HttpRequest m_lastRequest;
    QList<QByteArray> m_received;
    QList<QWebSocket*> m_members;
    QTimer* m_toneTimer;
    OpusEncoder* m_toneEncoder = nullptr;
    qint64 m_toneSample = 0;
};

} // namespace sim
