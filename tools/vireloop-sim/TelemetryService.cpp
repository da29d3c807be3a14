/*
 * Runs a WebSocket endpoint that streams simulated telemetry over a local HTTP server. A request
 * reaches handle, which either rejects it or lets m_http upgrade it; the finished socket comes
 * back through webSocketConnected and stays in m_subscribers until it disconnects. A timer drives
 * streamTick, which steps the simulator and sends one encoded frame to the whole list through
 * sendFrame, which callers can also use directly.
 */
#include "TelemetryService.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

#include "TelemetryFrame.h"
#include "telemetry.pb.h"

namespace sim {

TelemetryService::TelemetryService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_http([this](QTcpSocket* connection, const HttpRequest& request) { handle(connection, request); })
    , m_streamTimer(new QTimer(this))
    , m_simulator(m_options.channels)
{
    connect(&m_http, &LocalHttpServer::webSocketConnected, this, &TelemetryService::subscribe);
    connect(&m_http, &LocalHttpServer::refused, this, &TelemetryService::rejected);
    connect(m_streamTimer, &QTimer::timeout, this, &TelemetryService::streamTick);
    m_clock.start();
    if (m_options.rate > 0) {
        m_streamTimer->setTimerType(Qt::PreciseTimer);
        // The interval is in whole milliseconds: a rate of 30 gives 33, and a rate above 1000
        // would truncate to 0, hence the minimum of 1.
        m_streamTimer->start(std::max(1, int(1000.0 / m_options.rate)));
    }
}

TelemetryService::~TelemetryService()
{
    // m_subscribers is destroyed before m_http, so a socket disconnecting during teardown must no
    // longer reach the lambda that edits the list.
    for (QWebSocket* subscriber : std::as_const(m_subscribers))
        subscriber->disconnect(this);
}

void TelemetryService::setPaused(bool paused)
{
    m_paused = paused;
}

void TelemetryService::sendFrame(const QByteArray& frame)
{
    for (QWebSocket* subscriber : std::as_const(m_subscribers))
        subscriber->sendBinaryMessage(frame);
}

void TelemetryService::closeSubscribers()
{
    // Loops over a copy, since close may emit disconnected, whose handler removes entries from
    // m_subscribers.
    const QList<QWebSocket*> subscribers = m_subscribers;
    for (QWebSocket* subscriber : subscribers)
        subscriber->close(QWebSocketProtocol::CloseCodeNormal);
}

void TelemetryService::handle(QTcpSocket* connection, const HttpRequest& request)
{
    m_lastRequest = request;
    if (request.method != "GET" || request.url.path() != QLatin1String("/subscribe"))
        reject(connection, 404);
    else if (request.header("x-service-type") != "telemetry" || !request.isWebSocketUpgrade())
        reject(connection, 400);
    else if (request.header("authorization") != bearer(m_options.user, m_options.password))
        reject(connection, 401);
    else
        m_http.acceptWebSocket(connection, request);
}

void TelemetryService::reject(QTcpSocket* connection, int status)
{
    LocalHttpServer::respond(connection, status, {}, {},
                             status == 401 ? QByteArrayLiteral("WWW-Authenticate: Bearer\r\n") : QByteArray());
    emit rejected(status);
}

void TelemetryService::subscribe(QWebSocket* subscriber)
{
    m_subscribers.append(subscriber);
    connect(subscriber, &QWebSocket::disconnected, this, [this, subscriber] {
        m_subscribers.removeAll(subscriber);
        subscriber->deleteLater();
        emit unsubscribed();
    });
    emit subscribed();
}

void TelemetryService::streamTick()
{
    const qint64 now = m_clock.elapsed();
    const double dt = std::clamp(double(now - m_lastTickMs) / 1000.0, 0.0, 1.0);
    // Updated even when nothing is sent, so the first step after a pause covers one tick rather
    // than the whole pause.
    m_lastTickMs = now;
    if (m_paused || m_subscribers.isEmpty())
        return;
    api::TelemetryContent content;
    m_simulator.step(dt, quint64(now), content);
    sendFrame(encodeTelemetryFrame(content, m_options.lz4));
    ++m_framesStreamed;
}

} // namespace sim
