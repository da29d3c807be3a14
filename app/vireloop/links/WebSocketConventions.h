#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QWebSocket>
#include <QtGlobal>

#include <functional>

class QNetworkRequest;
class QObject;

// Conventions that the telemetry, chat and voice clients share: how they
// authenticate, how a socket error reads for the user, how they close. None
// of them reconnects by itself.
namespace websocket {

// "Bearer " followed by the UTF-8 bytes of user name, ":" and password, with
// no further encoding; the services expect exactly this form.
[[nodiscard]] QByteArray authorizationValue(const QString& username, const QString& password);

// Qt writes raw header values unchecked: a line break in a credential would
// end the Authorization header and start one of the text's own choosing. The
// text for the user when the user name or password holds one, else empty.
[[nodiscard]] QString credentialsError(const QString& username, const QString& password);

// Sets the raw "Authorization" header of the request in that form.
void setAuthorization(QNetworkRequest& request, const QString& username, const QString& password);

// The text for the user for a socket error. host is the client's host setting
// as typed (port included), named by the host-not-found text.
[[nodiscard]] QString socketErrorText(QAbstractSocket::SocketError error, const QString& host,
                                      const QString& socketErrorString);

// A socket for one of the clients: protocol version 13, empty origin.
[[nodiscard]] QWebSocket* createSocket(QObject* parent);

// Closes with code 1000 (normal closure) and an empty reason.
void closeNormally(QWebSocket& socket);

// Qt takes incoming messages of up to about 2 GiB unless told otherwise.
// Bounds frames and messages to maxBytes; a larger one makes Qt close the
// connection with code 1009 (message too big) without an error signal, and
// then tooLarge runs in context, once for that connection. A peer that closes with 1009
// counts the same.
void limitIncoming(QWebSocket& socket, quint64 maxBytes, QObject* context, std::function<void()> tooLarge);

// The text for the user for a connection closed for a message too large.
[[nodiscard]] QString oversizedMessageText();

// Ends an attempt still opening: no close handshake is possible yet.
void abortOpening(QWebSocket& socket);

// The socket's error notification: named error up to Qt 6.4, errorOccurred
// from 6.5 on.
[[nodiscard]] constexpr auto errorSignal()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return &QWebSocket::errorOccurred;
#else
    return qOverload<QAbstractSocket::SocketError>(&QWebSocket::error);
#endif
}

} // namespace websocket
