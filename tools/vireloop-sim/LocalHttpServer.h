#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace sim {

// The head of one HTTP request as a local service received it.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // the request line's target, as sent
    QUrl url; // path and query of the request line
    QHash<QByteArray, QByteArray> headers; // names in lower case
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    [[nodiscard]] bool isWebSocketUpgrade() const { return header("upgrade").toLower() == "websocket"; }
};

// The Authorization value the services accept: "Bearer user:password".
[[nodiscard]] QByteArray bearer(const QString& username, const QString& password);

// \brief One port on 127.0.0.1 that serves plain HTTP requests and WebSocket
// upgrades alike, so a local service can check a handshake's headers and
// refuse it with an HTTP status before any WebSocket exists.
//
// The handler sees every request head and either answers it with respond()
// or hands the connection on with acceptWebSocket(). Heads that cannot be
// read never reach it: a malformed one gets 400, one over 64 KiB gets 431,
// and a connection whose head is not complete after 10 s is dropped.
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

    // Completes the WebSocket handshake; webSocketConnected follows.
    void acceptWebSocket(QTcpSocket* connection, const HttpRequest& request);

signals:
    void webSocketConnected(QWebSocket* socket, sim::HttpRequest request);
    // A head that could not be read, answered with this status.
    void refused(int status);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* connection, QTimer* headTimeout);

    Handler m_handler;
    QTcpServer* m_server;
    QWebSocketServer* m_webSockets;
    QList<HttpRequest> m_pendingUpgrades;
};

} // namespace sim
