/*
 * A voice server for tests that keeps accepted WebSocket clients as members and records the binary
 * packets they send. handle refuses or accepts the upgrade, and join takes over on the HTTP
 * server's webSocketConnected signal. In echo mode a packet goes back to its sender after a delay;
 * in tone mode a timer sends a 440 Hz tone to the members. Credentials are compared at the
 * upgrade, so set them before a client connects.
 */
#include "VoiceService.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <cmath>
#include <numbers>

#include "OpusVoiceCodec.h"
#include "WebSocketConventions.h"

namespace vireloop::test {

VoiceService::VoiceService(QObject* parent)
    : QObject(parent)
    , m_http([this](QTcpSocket* connection, const HttpRequest& request) { handle(connection, request); })
    , m_toneTimer(new QTimer(this))
{
    m_toneTimer->setInterval(20);
    connect(m_toneTimer, &QTimer::timeout, this, &VoiceService::sendTone);
    connect(&m_http, &LocalHttpServer::webSocketConnected, this, &VoiceService::join);
}

VoiceService::~VoiceService()
{
    // Cuts the handlers made in join, so a socket that closes during teardown no longer changes
    // m_members or emits from here.
    for (QWebSocket* member : std::as_const(m_members))
        member->disconnect(this);
    delete m_toneCodec;
}

bool VoiceService::listen(quint16 port)
{
    return m_http.listen(port);
}

void VoiceService::setCredentials(const QString& username, const QString& password)
{
    m_username = username;
    m_password = password;
}

void VoiceService::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::Tone) {
        // The encoder is made on the first switch to Tone and kept until destruction, so later
        // switches just restart the timer.
        if (!m_toneCodec) {
            m_toneCodec = new OpusVoiceCodec;
            [[maybe_unused]] const QString error = m_toneCodec->createEncoder(false);
            Q_ASSERT(error.isEmpty());
        }
        m_toneTimer->start();
    } else {
        m_toneTimer->stop();
    }
}

void VoiceService::handle(QTcpSocket* connection, const HttpRequest& request)
{
    if (request.url.path() != QLatin1String("/voice") || !request.isWebSocketUpgrade()) {
        LocalHttpServer::respond(connection, 404, {});
        return;
    }
    if (request.header("x-service-type") != "voice"
        || request.header("authorization") != websocket::authorizationValue(m_username, m_password)) {
        LocalHttpServer::respond(connection, 401, R"({"error":"Invalid credentials"})");
        return;
    }
    m_http.acceptWebSocket(connection, request);
}

void VoiceService::join(QWebSocket* socket, const HttpRequest& request)
{
    m_lastRequest = request;
    m_members.append(socket);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& packet) {
        m_received.append(packet);
        emit packetReceived(packet);
        if (m_mode != Mode::Echo)
            return;
        // The mode is checked on arrival, so an echo already waiting is still sent after a mode
        // change. The socket is the timer's context: if it is deleted first, the echo is dropped.
        QTimer::singleShot(m_echoDelayMs, socket, [socket, packet] { socket->sendBinaryMessage(packet); });
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_members.removeOne(socket);
        socket->deleteLater();
        emit memberLeft();
    });
    emit memberJoined();
}

void VoiceService::sendToAll(const QByteArray& packet)
{
    for (QWebSocket* member : std::as_const(m_members))
        member->sendBinaryMessage(packet);
}

void VoiceService::closeAll()
{
    // Works on a copy because a disconnect during the loop removes the socket from m_members.
    const QList<QWebSocket*> members = m_members;
    for (QWebSocket* member : members)
        websocket::closeNormally(*member);
}

void VoiceService::sendTone()
{
    qint16 frame[OpusVoiceCodec::FrameSamples];
    // m_toneSample runs on from frame to frame, which keeps the sine wave free of jumps at the
    // frame borders.
    for (int i = 0; i < OpusVoiceCodec::FrameSamples; ++i, ++m_toneSample) {
        const double t = double(m_toneSample) / OpusVoiceCodec::SampleRate;
        frame[i] = qint16(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
    }
    QByteArray packet;
    if (m_toneCodec->encodeFrame(frame, packet) > 0)
        sendToAll(packet);
}

} // namespace vireloop::test
