#include "ChatService.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>


namespace sim {

namespace {
const QByteArray InvalidCredentials = R"({"error":"Invalid credentials"})";
}

ChatService::ChatService(QObject* parent)
    : QObject(parent)
    , m_http([this](QTcpSocket* connection, const HttpRequest& request) { handle(connection, request); })
{
    connect(&m_http, &LocalHttpServer::webSocketConnected, this, &ChatService::join);
}

ChatService::~ChatService()
{
    for (const Member& member : std::as_const(m_members))
        member.socket->disconnect(this);
}

bool ChatService::listen(quint16 port)
{
    return m_http.listen(port);
}

void ChatService::setCredentials(const QString& username, const QString& password)
{
    m_username = username;
    m_password = password;
}

bool ChatService::authorized(const HttpRequest& request) const
{
    return request.header("authorization") == bearer(m_username, m_password);
}

void ChatService::handle(QTcpSocket* connection, const HttpRequest& request)
{
    const QString path = request.url.path();
    if (path == QLatin1String("/validate") && request.method == "GET") {
        m_lastValidate = request;
        if (m_validateAnswer)
            LocalHttpServer::respond(connection, m_validateAnswer->first, m_validateAnswer->second);
        else if (authorized(request))
            LocalHttpServer::respond(connection, 200, R"({"ok":true})");
        else
            LocalHttpServer::respond(connection, 401, InvalidCredentials);
        return;
    }
    if (path == QLatin1String("/text") && request.isWebSocketUpgrade()) {
        if (authorized(request))
            m_http.acceptWebSocket(connection, request);
        else
            LocalHttpServer::respond(connection, 401, InvalidCredentials);
        return;
    }
    LocalHttpServer::respond(connection, 404, {});
}

void ChatService::join(QWebSocket* socket, const HttpRequest& request)
{
    const QString name = QUrlQuery(request.url).queryItemValue(QStringLiteral("display_name"), QUrl::FullyDecoded);
    m_members.append({socket, name});
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& frame) {
        m_relayed.append(frame);
        sendToAll(frame);
        emit frameRelayed(frame);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_members.removeIf([socket](const Member& member) { return member.socket == socket; });
        socket->deleteLater();
        emit memberLeft();
    });
    emit memberJoined(name);
}

QStringList ChatService::memberNames() const
{
    QStringList names;
    for (const Member& member : m_members)
        names.append(member.displayName);
    return names;
}

void ChatService::sendToAll(const QString& frame)
{
    for (const Member& member : std::as_const(m_members))
        member.socket->sendTextMessage(frame);
}

void ChatService::closeAll()
{
    const QList<Member> members = m_members;
    for (const Member& member : members)
        member.socket->close(QWebSocketProtocol::CloseCodeNormal);
}

} // namespace sim
