/*
 * Accepts connections on the loopback address, reads one HTTP request from each and passes it to
 * the handler, which replies or turns the connection into a WebSocket. onNewConnection() gives
 * each socket a timer and a Reading; onReadyRead() then peeks until readRequestHead() has a
 * verdict, collects the body and calls the handler once. An upgrade is handed over with its
 * handshake unread, because acceptWebSocket() lets a QWebSocketServer parse those bytes itself.
 * Its request waits in m_pendingUpgrades until that server reports a new socket.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cctype>
#include <memory>

namespace sim {

namespace {

constexpr qsizetype MaxHeadBytes = 64 * 1024;
constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;
constexpr int RequestTimeoutMs = 10000;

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
        // Refuses a line with no colon as well as one with an empty name; only the first colon
        // counts, so "Host: a:80" gives "host" and "a:80".
        if (colon <= 0)
            return false;
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return true;
}

RequestHead refuse(int status)
{
    RequestHead head;
    head.state = RequestHead::State::Refused;
    head.status = status;
    return head;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

} // namespace

RequestHead readRequestHead(const QByteArray& data, HttpRequest& request)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    // A head may still grow up to the limit: 65536 bytes without a blank line are Incomplete,
    // 65537 are refused with 431.
    if (end < 0 || end > MaxHeadBytes)
        return data.size() > MaxHeadBytes ? refuse(431) : RequestHead{};
    if (!parseHead(data.left(end), request))
        return refuse(400);
    RequestHead head;
    head.state = RequestHead::State::Complete;
    head.headBytes = end + 4;
    // An upgrade is done here, before the body rules, and keeps bodyBytes at 0.
    if (request.isWebSocketUpgrade())
        return head;
    if (!request.header("transfer-encoding").isEmpty())
        return refuse(411);
    const QByteArray length = request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        head.bodyBytes = length.toLongLong(&ok);
        // toLongLong() also takes a leading plus sign, so the first character must be a digit:
        // "+5" gets 400, as do "-5", "5x" and a number too large for qint64.
        if (!ok || head.bodyBytes < 0 || !std::isdigit(static_cast<unsigned char>(length.at(0))))
            return refuse(400);
        if (head.bodyBytes > MaxBodyBytes)
            return refuse(413);
    }
    return head;
}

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

// What has been read of a connection's request so far.
struct LocalHttpServer::Reading
{
    bool headRead = false;
    qint64 bodyBytes = 0;
    HttpRequest request;
};

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* connection = m_server->nextPendingConnection()) {
        connection->setParent(this);
        // A child of the socket, so it goes when the socket does; it runs over head and body
        // together and is not restarted by new data.
        auto* timeout = new QTimer(connection);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, connection, &QTcpSocket::abort);
        timeout->start(RequestTimeoutMs);
        auto reading = std::make_shared<Reading>();
        connect(connection, &QTcpSocket::readyRead, this,
                [this, connection, timeout, reading] { onReadyRead(connection, timeout, *reading); });
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* connection, QTimer* timeout, Reading& reading)
{
    if (!reading.headRead) {
        // Peek, so that an upgrade finds the whole handshake still unread.
        const RequestHead head = readRequestHead(connection->peek(MaxHeadBytes + 1), reading.request);
        // Nothing has been consumed, so the next readyRead peeks at the same bytes again plus the
        // new ones.
        if (head.state == RequestHead::State::Incomplete)
            return;
        if (head.state == RequestHead::State::Refused || reading.request.isWebSocketUpgrade()) {
            // From here the socket belongs to the answer: later data must not start a second
            // reading, nor the timer abort a long reply.
            disconnect(connection, &QTcpSocket::readyRead, this, nullptr);
            timeout->stop();
            if (head.state == RequestHead::State::Refused) {
                respond(connection, head.status, {});
                emit refused(head.status);
            } else {
                m_handler(connection, reading.request);
            }
            return;
        }
        connection->read(head.headBytes);
        reading.headRead = true;
        reading.bodyBytes = head.bodyBytes;
        if (reading.bodyBytes > 0 && reading.request.header("expect").toLower() == "100-continue")
            connection->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    // Asks for the missing part only: with 10 of 25 bytes held it reads at most 15, and bytes
    // beyond the body stay in the socket. Without a body it adds nothing and the handler runs at
    // once.
    reading.request.body += connection->read(reading.bodyBytes - reading.request.body.size());
    if (reading.request.body.size() < reading.bodyBytes)
        return;
    disconnect(connection, &QTcpSocket::readyRead, this, nullptr);
    timeout->stop();
    m_handler(connection, reading.request);
}

void LocalHttpServer::respond(QTcpSocket* connection, int status, const QByteArray& body, const QByteArray& contentType,
                              const QByteArray& extraHeaders)
{
    // Closing a socket with unread input can make the system reset the connection, and the client
    // could then lose the reply.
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

// chunkBytes must be above 0, since a chunk of size zero is what ends a chunked body.
std::shared_ptr<qint64> LocalHttpServer::respondEndlessly(QTcpSocket* connection, const QByteArray& contentType,
                                                          int chunkBytes)
{
    connection->readAll();
    auto sent = std::make_shared<qint64>(0);
    const QByteArray chunk = QByteArray::number(chunkBytes, 16) + "\r\n" + QByteArray(chunkBytes, ' ') + "\r\n";
    const auto more = [connection, sent, chunk, chunkBytes] {
        // bytesWritten also comes for partial writes; waiting for an empty buffer keeps at most
        // one chunk queued, however slow the peer is.
        if (connection->state() != QAbstractSocket::ConnectedState || connection->bytesToWrite() > 0)
            return;
        connection->write(chunk);
        *sent += chunkBytes;
    };
    connect(connection, &QTcpSocket::bytesWritten, connection, more);
    connection->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n");
    more();
    return sent;
}

void LocalHttpServer::acceptWebSocket(QTcpSocket* connection, const HttpRequest& request)
{
    // Queued before the hand-over, as the newConnection slot takes it from this list.
    m_pendingUpgrades.append(request);
    // The socket now belongs to the WebSocket side, so this class must no longer delete it on
    // disconnect.
    disconnect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    m_webSockets->handleConnection(connection);
    // The handshake is already buffered; let the WebSocket server read it.
    QMetaObject::invokeMethod(connection, "readyRead", Qt::QueuedConnection);
}

} // namespace sim
