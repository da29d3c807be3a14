#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace sim {

namespace {

constexpr qsizetype MaxHeadBytes = 64 * 1024;
constexpr int HeadTimeoutMs = 10000;

// The request line and the header lines of a head (up to the blank line).
bool parseHead(const QByteArray& head, HttpRequest& request)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/"))
        return false;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.url = QUrl(QString::fromLatin1(requestLine.at(1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return true;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

} // namespace

QByteArray bearer(const QString& username, const QString& password)
{
    return "Bearer " + username.toUtf8() + ':' + password.toUtf8();
}

LocalHttpServer::LocalHttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
    , m_webSockets(new QWebSocketServer(QStringLiteral("vireloop-local"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = m_webSockets->nextPendingConnection()) {
            socket->setParent(this);
            const HttpRequest request = m_pendingUpgrades.isEmpty() ? HttpRequest{} : m_pendingUpgrades.takeFirst();
            emit webSocketConnected(socket, request);
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LocalHttpServer::errorString() const
{
    return m_server->errorString();
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* connection = m_server->nextPendingConnection()) {
        connection->setParent(this);
        auto* headTimeout = new QTimer(connection);
        headTimeout->setSingleShot(true);
        connect(headTimeout, &QTimer::timeout, connection, &QTcpSocket::abort);
        headTimeout->start(HeadTimeoutMs);
        connect(connection, &QTcpSocket::readyRead, this,
                [this, connection, headTimeout] { onReadyRead(connection, headTimeout); });
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* connection, QTimer* headTimeout)
{
    // Peek, so that an upgrade finds the whole handshake still unread.
    const QByteArray buffered = connection->peek(MaxHeadBytes + 1);
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0 && buffered.size() <= MaxHeadBytes)
        return;
    disconnect(connection, &QTcpSocket::readyRead, this, nullptr);
    headTimeout->stop();
    HttpRequest request;
    int refusal = 0;
    if (end < 0)
        refusal = 431;
    else if (!parseHead(buffered.left(end), request))
        refusal = 400;
    if (refusal != 0) {
        respond(connection, refusal, {});
        emit refused(refusal);
        return;
    }
    m_handler(connection, request);
}

void LocalHttpServer::respond(QTcpSocket* connection, int status, const QByteArray& body,
                              const QByteArray& contentType, const QByteArray& extraHeaders)
{
    connection->readAll();
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        reply += "Content-Type: " + contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += extraHeaders;
    reply += "Connection: close\r\n\r\n";
    reply += body;
    connection->write(reply);
    connection->disconnectFromHost();
}

void LocalHttpServer::acceptWebSocket(QTcpSocket* connection, const HttpRequest& request)
{
    m_pendingUpgrades.append(request);
    disconnect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    m_webSockets->handleConnection(connection);
    // The handshake is already buffered; let the WebSocket server read it.
    QMetaObject::invokeMethod(connection, "readyRead", Qt::QueuedConnection);
}

} // namespace sim
