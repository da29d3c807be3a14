/*
 * Admits voice members and moves their audio: a request passes the path check, then the login
 * check, and acceptMember() leads through the base class to join(), which wires up the socket's
 * incoming packets. Audio goes out either as an echo of each packet or from the timer through
 * sendTone(), and setMode() picks the source.
 */
#include "VoiceService.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <cmath>
#include <numbers>

#include <opus/opus.h>

namespace sim {

namespace {
constexpr int SampleRate = 16000;
constexpr int FrameSamples = 320;
} // namespace

VoiceService::VoiceService(QObject* parent)
    : WebSocketService(QStringLiteral("vehicle"), QStringLiteral("voice-secret"), parent)
    , m_toneTimer(new QTimer(this))
{
    // 320 samples at 16000 Hz last 20 ms, so one frame per tick keeps pace with playback.
    m_toneTimer->setInterval(20);
    connect(m_toneTimer, &QTimer::timeout, this, &VoiceService::sendTone);
}

VoiceService::~VoiceService()
{
    if (m_toneEncoder)
        opus_encoder_destroy(m_toneEncoder);
}

void VoiceService::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::Tone) {
        // Created on first use and kept when the tone stops; it has to exist before the timer
        // starts, as each tick encodes with it.
        if (!m_toneEncoder) {
            int error = OPUS_OK;
            m_toneEncoder = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &error);
            Q_ASSERT(error == OPUS_OK && m_toneEncoder);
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
    if (request.header("x-service-type") != "voice" || !authorized(request)) {
        LocalHttpServer::respond(connection, 401, R"({"error":"Invalid credentials"})");
        return;
    }
    acceptMember(connection, request);
}

void VoiceService::join(QWebSocket* socket, const HttpRequest& request)
{
    m_lastRequest = request;
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& packet) {
        m_received.append(packet);
        emit packetReceived(packet);
        if (m_mode != Mode::Echo)
            return;
        // With the socket as context, a pending echo is dropped if the socket is destroyed within
        // the delay.
        QTimer::singleShot(m_echoDelayMs, socket, [socket, packet] { socket->sendBinaryMessage(packet); });
    });
    emit memberJoined();
}

void VoiceService::sendToAll(const QByteArray& packet)
{
    for (const Member& member : members())
        member.socket->sendBinaryMessage(packet);
}

void VoiceService::sendTone()
{
    opus_int16 frame[FrameSamples];
    // m_toneSample runs on across frames: 320 samples hold 8.8 periods of 440 Hz, so restarting at
    // zero would break the wave at each frame boundary.
    for (int i = 0; i < FrameSamples; ++i, ++m_toneSample) {
        const double t = double(m_toneSample) / SampleRate;
        frame[i] = opus_int16(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
    }
    QByteArray packet(4000, '\0');
    const int length = opus_encode(m_toneEncoder, frame, FrameSamples, reinterpret_cast<unsigned char*>(packet.data()),
                                   int(packet.size()));
    // A negative length is an Opus error code, and that frame is skipped.
    if (length > 0)
        sendToAll(packet.left(length));
}

} // namespace sim
