#include "TelemetryService.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

#include "TelemetryFrame.h"
#include "telemetry.pb.h"

namespace sim {

namespace {

constexpr qsizetype maxHandshakeBytes = 16 * 1024;
constexpr int handshakeTimeoutMs = 10000;
const char* const handedOverProperty = "vireloopHandedOver";

struct HandshakeRequest
{
    QByteArray method;
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Parses the request line and headers of an HTTP request head (up to the blank line).
bool parseHandshake(const QByteArray& head, HandshakeRequest& request)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return false;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/"))
        return false;
    request.method = requestLine[0];
    request.path = QUrl(QString::fromLatin1(requestLine[1])).path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

TelemetryService::TelemetryService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_tcpServer(new QTcpServer(this))
    , m_webSocketServer(new QWebSocketServer(QStringLiteral("vireloop-sim telemetry"),
                                             QWebSocketServer::NonSecureMode, this))
    , m_streamTimer(new QTimer(this))
    , m_simulator(m_options.channels)
{
    connect(m_tcpServer, &QTcpServer::newConnection, this, &TelemetryService::onNewTcpConnection);
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, &TelemetryService::onNewSubscriber);
    connect(m_streamTimer, &QTimer::timeout, this, &TelemetryService::streamTick);
    m_clock.start();
    if (m_options.rate > 0) {
        m_streamTimer->setTimerType(Qt::PreciseTimer);
        m_streamTimer->start(std::max(1, int(1000.0 / m_options.rate)));
    }
}

TelemetryService::~TelemetryService()
{
    for (QWebSocket* subscriber : std::as_const(m_subscribers))
        subscriber->disconnect(this);
}

bool TelemetryService::listen(quint16 port)
{
    return m_tcpServer->listen(QHostAddress::LocalHost, port);
}

quint16 TelemetryService::port() const
{
    return m_tcpServer->serverPort();
}

QString TelemetryService::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString TelemetryService::errorString() const
{
    return m_tcpServer->errorString();
}

void TelemetryService::setPaused(bool paused)
{
    m_paused = paused;
}

QByteArray TelemetryService::lastRequestHeader(const QByteArray& name) const
{
    return headerValue(m_lastHeaders, name);
}

void TelemetryService::sendFrame(const QByteArray& frame)
{
    for (QWebSocket* subscriber : std::as_const(m_subscribers))
        subscriber->sendBinaryMessage(frame);
}

void TelemetryService::closeSubscribers()
{
    for (QWebSocket* subscriber : std::as_const(m_subscribers))
        subscriber->close(QWebSocketProtocol::CloseCodeNormal);
}

void TelemetryService::onNewTcpConnection()
{
    while (QTcpSocket* socket = m_tcpServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHandshakeBytes(socket); });
        // Also after the hand-over: the WebSocket server does not take ownership.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(handshakeTimeoutMs, socket, [socket] {
            if (!socket->property(handedOverProperty).toBool())
                socket->abort();
        });
    }
}

// Reads the HTTP head without consuming it, so that an accepted handshake can
// go to the WebSocket server whole.
void TelemetryService::onHandshakeBytes(QTcpSocket* socket)
{
    const QByteArray buffered = socket->peek(maxHandshakeBytes + 1);
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffered.size() > maxHandshakeBytes)
            reject(socket, 431, "Request Header Fields Too Large");
        return;
    }

    HandshakeRequest request;
    if (!parseHandshake(buffered.left(end), request)) {
        reject(socket, 400, "Bad Request");
        return;
    }
    m_lastPath = request.path;
    m_lastHeaders = request.headers;

    if (request.method != "GET" || request.path != QLatin1String("/subscribe")) {
        reject(socket, 404, "Not Found");
        return;
    }
    if (headerValue(request.headers, "X-Service-Type") != "telemetry") {
        reject(socket, 400, "Bad Request");
        return;
    }
    const QByteArray expected = "Bearer " + m_options.user.toUtf8() + ':' + m_options.password.toUtf8();
    if (headerValue(request.headers, "Authorization") != expected) {
        reject(socket, 401, "Unauthorized");
        return;
    }

    socket->disconnect(this);
    socket->setProperty(handedOverProperty, true);
    m_webSocketServer->handleConnection(socket);
}

void TelemetryService::reject(QTcpSocket* socket, int status, const char* reason)
{
    socket->disconnect(this);
    socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason
                  + QByteArrayLiteral("\r\nContent-Length: 0\r\nConnection: close\r\n")
                  + (status == 401 ? QByteArrayLiteral("WWW-Authenticate: Bearer\r\n") : QByteArray())
                  + QByteArrayLiteral("\r\n"));
    socket->disconnectFromHost();
    emit rejected(status);
}

void TelemetryService::onNewSubscriber()
{
    while (QWebSocket* subscriber = m_webSocketServer->nextPendingConnection()) {
        subscriber->setParent(this);
        m_subscribers.append(subscriber);
        connect(subscriber, &QWebSocket::disconnected, this, [this, subscriber] {
            m_subscribers.removeAll(subscriber);
            subscriber->deleteLater();
            emit unsubscribed();
        });
        emit subscribed();
    }
}

void TelemetryService::streamTick()
{
    const qint64 now = m_clock.elapsed();
    const double dt = std::clamp(double(now - m_lastTickMs) / 1000.0, 0.0, 1.0);
    m_lastTickMs = now;
    if (m_paused || m_subscribers.isEmpty())
        return;
    api::TelemetryContent content;
    m_simulator.step(dt, quint64(now), content);
    sendFrame(encodeTelemetryFrame(content, m_options.lz4));
}

} // namespace sim
