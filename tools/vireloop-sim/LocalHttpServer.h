#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace sim {

// One HTTP request as a local service received it.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // the request line's target, as sent
    QUrl url; // path and query of the request line
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body; // Content-Length bytes; empty for an upgrade
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    [[nodiscard]] bool isWebSocketUpgrade() const { return header("upgrade").toLower() == "websocket"; }
};

// What the start of a connection's bytes says about its request head.
struct RequestHead
{
    enum class State { Incomplete, Complete, Refused };
    State state = State::Incomplete;
    int status = 0; // the answer to a refused head
    qsizetype headBytes = 0; // the head up to and with its blank line
    qint64 bodyBytes = 0; // Content-Length
};

// Reads the head at the start of data into request. Refused: 400 for a
// malformed head or length, 411 for a body without Content-Length, 413 for a
// body over 64 MiB, 431 for a head over 64 KiB.
[[nodiscard]] RequestHead readRequestHead(const QByteArray& data, HttpRequest& request);

// The Authorization value the services accept: "Bearer user:password".
[[nodiscard]] QByteArray bearer(const QString& username, const QString& password);

// \brief One port on 127.0.0.1 that serves plain HTTP requests and WebSocket
// upgrades alike, so a local service can check a handshake's headers and
// refuse it with an HTTP status before any WebSocket exists.
//
// The handler sees every request, its body read, and either answers it with
// respond() or hands the connection on with acceptWebSocket(). A client that
// sends "Expect: 100-continue" is told to go on. Requests that cannot be read
// never reach it: refused heads get the status readRequestHead names, and a
// connection whose request is not complete after 10 s is dropped.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QTcpSocket* connection, const HttpRequest& request)>;

    explicit LocalHttpServer(Handler handler, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const;
    // "127.0.0.1:<port>", as a user types it into a host setting.
    [[nodiscard]] QString hostAndPort() const;
    [[nodiscard]] QString errorString() const;

    // Answers with the status and body and closes the connection. No
    // Content-Type line when contentType is empty; extraHeaders are complete
    // "Name: value\r\n" lines.
    static void respond(QTcpSocket* connection, int status, const QByteArray& body,
                        const QByteArray& contentType = QByteArrayLiteral("application/json"),
                        const QByteArray& extraHeaders = {});

    // Answers with status 200 and a chunked body that never ends: another
    // chunk of chunkBytes each time the last has left, until the peer
    // closes. The returned count of body bytes sent grows as they go.
    static std::shared_ptr<qint64> respondEndlessly(QTcpSocket* connection, const QByteArray& contentType,
                                                    int chunkBytes = 64 * 1024);

    // Completes the WebSocket handshake; webSocketConnected follows.
    void acceptWebSocket(QTcpSocket* connection, const HttpRequest& request);

signals:
    void webSocketConnected(QWebSocket* socket, sim::HttpRequest request);
    // A head that could not be read, answered with this status.
    void refused(int status);

private:
    void onNewConnection();
    struct Reading;
    void onReadyRead(QTcpSocket* connection, QTimer* timeout, Reading& reading);

    Handler m_handler;
    QTcpServer* m_server;
    QWebSocketServer* m_webSockets;
    QList<HttpRequest> m_pendingUpgrades;
};

} // namespace sim
