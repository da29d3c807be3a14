/*
 * Keeps the member list in step with the sockets: the HTTP server hands each request to handle(),
 * and a completed handshake comes back through addMember(), which records the socket before
 * calling join().
 */
#include "WebSocketService.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace sim {

WebSocketService::WebSocketService(QString username, QString password, QObject* parent)
    : QObject(parent)
    , m_http([this](QTcpSocket* connection, const HttpRequest& request) { handle(connection, request); })
    , m_username(std::move(username))
    , m_password(std::move(password))
{
    connect(&m_http, &LocalHttpServer::webSocketConnected, this, &WebSocketService::addMember);
}

WebSocketService::~WebSocketService()
{
    // QObject breaks connections only after m_members is gone, so a socket closing during teardown
    // would otherwise run the handler below on a destroyed list.
    for (const Member& member : std::as_const(m_members))
        member.socket->disconnect(this);
}

bool WebSocketService::listen(quint16 port)
{
    return m_http.listen(port);
}

void WebSocketService::setCredentials(const QString& username, const QString& password)
{
    m_username = username;
    m_password = password;
}

bool WebSocketService::authorized(const HttpRequest& request) const
{
    return request.header("authorization") == bearer(m_username, m_password);
}

void WebSocketService::acceptMember(QTcpSocket* connection, const HttpRequest& request)
{
    m_http.acceptWebSocket(connection, request);
}

void WebSocketService::addMember(QWebSocket* socket, const HttpRequest& request)
{
    m_members.append({socket, request});
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_members.removeIf([socket](const Member& member) { return member.socket == socket; });
        // Deferred, because this runs inside the socket's own signal.
        socket->deleteLater();
        emit memberLeft();
    });
    join(socket, request);
}

void WebSocketService::closeAll()
{
    // Iterates over a copy, since close() can emit disconnected at once and remove the entry from
    // m_members.
    const QList<Member> members = m_members;
    for (const Member& member : members)
        member.socket->close(QWebSocketProtocol::CloseCodeNormal);
}

} // namespace sim
