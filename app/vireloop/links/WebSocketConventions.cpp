/*
 * Builds the bearer header, turns socket errors into user text, and opens, limits and ends sockets
 * in one way for all clients. A client checks its credentials with credentialsError before
 * setAuthorization, which does not check them itself. limitIncoming is called once per socket and
 * then serves each later connection of it.
 */
#include "WebSocketConventions.h"

#include <QNetworkRequest>
#include <QWebSocketProtocol>

#include <memory>

namespace websocket {

// User "user" with password "pass" gives "Bearer user:pass".
QByteArray authorizationValue(const QString& username, const QString& password)
{
    return QByteArrayLiteral("Bearer ") + username.toUtf8() + ':' + password.toUtf8();
}

QString credentialsError(const QString& username, const QString& password)
{
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    if (breaksLine(username) || breaksLine(password))
        return QStringLiteral("User name and password must not contain line breaks");
    return {};
}

void setAuthorization(QNetworkRequest& request, const QString& username, const QString& password)
{
    request.setRawHeader(QByteArrayLiteral("Authorization"), authorizationValue(username, password));
}

QString socketErrorText(QAbstractSocket::SocketError error, const QString& host, const QString& socketErrorString)
{
    // Errors without a text of their own fall through to the socket's own string, so callers
    // should pass it unless they know the code is listed here.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Connection refused \u2014 check credentials or server address");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Connection rejected \u2014 check credentials or server status");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("Host not found: ") + host;
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("Connection timed out");
    case QAbstractSocket::NetworkError: return QStringLiteral("Network unreachable");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("SSL error \u2014 try toggling the SSL setting");
    default: return socketErrorString;
    }
}

QWebSocket* createSocket(QObject* parent)
{
    // The parent owns the socket and deletes it.
    return new QWebSocket(QString(), QWebSocketProtocol::Version13, parent);
}

void closeNormally(QWebSocket& socket)
{
    socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void limitIncoming(QWebSocket& socket, quint64 maxBytes, QObject* context, std::function<void()> tooLarge)
{
    // Both limits are needed: one bounds a single frame, the other the sum of a message split into
    // several.
    socket.setMaxAllowedIncomingMessageSize(maxBytes);
    socket.setMaxAllowedIncomingFrameSize(maxBytes);
    // Qt keeps the close code of an earlier connection until a close sets a
    // new one, and sets it before the first aboutToClose of that close. A
    // peer that drops the TCP connection brings no aboutToClose at all.
    auto reported = std::make_shared<bool>(false);
    // Both lambdas share the flag; each new connection clears it, so one socket can report again
    // after reconnecting.
    QObject::connect(&socket, &QWebSocket::connected, context, [reported] { *reported = false; });
    // Capturing the socket by reference is sound because the connection ends with the socket, its
    // sender. Only the first aboutToClose in the connected state is judged; repeats return early.
    QObject::connect(&socket, &QWebSocket::aboutToClose, context, [&socket, reported, tooLarge = std::move(tooLarge)] {
        if (*reported || socket.state() != QAbstractSocket::ConnectedState)
            return;
        *reported = true;
        if (socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            tooLarge();
    });
}

QString oversizedMessageText()
{
    return QStringLiteral("Message too large \u2014 connection closed");
}

void abortOpening(QWebSocket& socket)
{
    // A socket that is already unconnected is left alone; otherwise abort drops the connection at
    // once.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
}

} // namespace websocket
