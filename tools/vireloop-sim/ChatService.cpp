/*
 * Answers a credential check and a WebSocket upgrade on a local chat server, and any other request
 * with 404. Once join has hooked up a member's socket, each text frame from it is recorded, sent
 * to all members and then signalled.
 */
#include "ChatService.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

namespace sim {

namespace {

const QByteArray InvalidCredentials = R"({"error":"Invalid credentials"})";

QString displayName(const HttpRequest& handshake)
{
    // "%20" is decoded to a space while "+" stays a plus; a handshake without the parameter gives
    // an empty name.
    return QUrlQuery(handshake.url).queryItemValue(QStringLiteral("display_name"), QUrl::FullyDecoded);
}

} // namespace

ChatService::ChatService(QObject* parent)
    : WebSocketService(QStringLiteral("vehicle"), QStringLiteral("chat-secret"), parent)
{}

void ChatService::handle(QTcpSocket* connection, const HttpRequest& request)
{
    const QString path = request.url.path();
    if (path == QLatin1String("/validate") && request.method == "GET") {
        // Kept before the answer is chosen, so refused requests are recorded too. A preset answer
        // then wins over the authorization check.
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
            acceptMember(connection, request);
        else
            LocalHttpServer::respond(connection, 401, InvalidCredentials);
        return;
    }
    LocalHttpServer::respond(connection, 404, {});
}

void ChatService::join(QWebSocket* socket, const HttpRequest& request)
{
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& frame) {
        // Recorded and sent before the signal, so a slot on frameRelayed already finds the frame
        // in relayed().
        m_relayed.append(frame);
        sendToAll(frame);
        emit frameRelayed(frame);
    });
    emit memberJoined(displayName(request));
}

QStringList ChatService::memberNames() const
{
    QStringList names;
    for (const Member& member : members())
        names.append(displayName(member.handshake));
    return names;
}

void ChatService::sendToAll(const QString& frame)
{
    for (const Member& member : members())
        member.socket->sendTextMessage(frame);
}

} // namespace sim
