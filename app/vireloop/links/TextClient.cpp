/*
 * Runs a text chat in two steps: an HTTP request checks the credentials, and only a reply with
 * status 200 lets openSocket start the WebSocket. One ConnectionAttempt spans both steps, so they
 * share a single deadline. Once connected, sendMessage writes JSON objects and
 * onTextMessageReceived turns incoming ones into rows of the history model. m_validateReply names
 * the one HTTP reply that still counts; others are discarded when they finish.
 */
#include "TextClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <utility>

#include "WebSocketConventions.h"

TextClient::TextClient(QObject* parent)
    : QObject(parent)
    , m_messageHistory(new ChatMessageModel(this))
    , m_attempt(new ConnectionAttempt(connectDeadlineMs, this))
    , m_webSocket(websocket::createSocket(nullptr))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    connect(m_webSocket.get(), &QWebSocket::connected, this, &TextClient::onConnected);
    connect(m_webSocket.get(), &QWebSocket::disconnected, this, &TextClient::onDisconnected);
    connect(m_webSocket.get(), &QWebSocket::textMessageReceived, this, &TextClient::onTextMessageReceived);
    connect(m_webSocket.get(), websocket::errorSignal(), this, &TextClient::onSocketError);
    connect(m_network.get(), &QNetworkAccessManager::finished, this, &TextClient::onValidateFinished);
    websocket::limitIncoming(*m_webSocket, maxMessageBytes, this,
                             [this] { emit errorOccurred(websocket::oversizedMessageText()); });
    connect(m_attempt, &ConnectionAttempt::inProgressChanged, this, &TextClient::connectingChanged);
    connect(m_attempt, &ConnectionAttempt::timedOut, this, &TextClient::onAttemptTimedOut);
}

// Destroying the socket or the network manager can still emit signals, such as disconnected;
// cutting them off first keeps the slots from running on a partly destroyed object.
TextClient::~TextClient()
{
    m_webSocket->disconnect(this);
    m_network->disconnect(this);
}

void TextClient::connectToServer()
{
    qDebug() << "[TextClient] connectToServer called with host:" << textHost() << "username:" << textUsername()
             << "displayName:" << textDisplayName();
    if (textHost().isEmpty() || textUsername().isEmpty() || textPassword().isEmpty() || textDisplayName().isEmpty()) {
        qWarning() << "[TextClient] Missing connection parameters";
        emit loginError(QStringLiteral("Missing connection parameters"));
        return;
    }
    if (const QString error = websocket::credentialsError(textUsername(), textPassword()); !error.isEmpty()) {
        qWarning() << "[TextClient]" << error;
        emit loginError(error);
        return;
    }
    const QUrl url(QStringLiteral("%1://%2/validate")
                       .arg(textUseSSL() ? QStringLiteral("https") : QStringLiteral("http"), textHost()),
                   QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    websocket::setAuthorization(request, textUsername(), textPassword());
    qDebug() << "[TextClient] Validating credentials at:" << url.toString();
    // A call during a running check drops the earlier request, and begin then gives the new one
    // the full deadline.
    cancelValidation();
    m_attempt->begin();
    m_validateReply = m_network->get(request);
}

bool TextClient::connecting() const
{
    return m_attempt->inProgress();
}

void TextClient::setConnectDeadlineMs(int deadlineMs)
{
    m_attempt->setDeadlineMs(deadlineMs);
}

// abort() emits finished from inside the call, so the pointer must be cleared first; otherwise
// onValidateFinished would take the cancelled reply for a failed login.
void TextClient::cancelValidation()
{
    // Its finished notification, now or later, is then dropped.
    if (QNetworkReply* reply = std::exchange(m_validateReply, nullptr))
        reply->abort();
}

// The deadline can pass in either step, so both the HTTP request and the socket are given up.
void TextClient::onAttemptTimedOut()
{
    cancelValidation();
    websocket::abortOpening(*m_webSocket);
    qInfo() << "[TextClient] Connection attempt timed out after" << m_attempt->deadlineMs() << "ms";
    emit loginError(websocket::socketErrorText(QAbstractSocket::SocketTimeoutError, textHost(), {}));
}

void TextClient::onValidateFinished(QNetworkReply* reply)
{
    // A cancelled or replaced reply is only freed. It must not touch the attempt, which may by now
    // belong to a newer request.
    if (reply != m_validateReply) {
        reply->deleteLater();
        return;
    }
    m_validateReply = nullptr;
    // Without an HTTP answer, as after a refused connection, the attribute is invalid and toInt
    // gives 0, which takes the failure path.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qDebug() << "[TextClient] Validate response status:" << status;
    // The attempt is not ended here, since the WebSocket still has to open within the same
    // deadline.
    if (status == 200) {
        reply->deleteLater();
        openSocket();
        return;
    }
    m_attempt->end();
    const QString error = loginFailureText(reply->readAll());
    qWarning() << "[TextClient] Validation failed:" << error;
    emit loginError(error);
    reply->deleteLater();
}

// A body of {"error":"Account locked"} gives "Account locked"; an empty body, a JSON array, or an
// empty or non-string reason gives the general text.
QString TextClient::loginFailureText(const QByteArray& replyBody)
{
    const QJsonDocument document = QJsonDocument::fromJson(replyBody);
    if (document.isObject()) {
        const QJsonValue reason = document.object().value(QLatin1String("error"));
        if (reason.isString() && !reason.toString().isEmpty())
            return reason.toString();
    }
    return QStringLiteral("Connection failed");
}

void TextClient::openSocket()
{
    QUrl url(
        QStringLiteral("%1://%2/text").arg(textUseSSL() ? QStringLiteral("wss") : QStringLiteral("ws"), textHost()),
        QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("display_name"), textDisplayName());
    url.setQuery(query);
    qDebug() << "[TextClient] WebSocket URL:" << url.toDisplayString();
    qDebug() << "[TextClient] Encoded URL:" << url.toEncoded();
    QNetworkRequest request(url);
    websocket::setAuthorization(request, textUsername(), textPassword());
    m_webSocket->open(request);
}

// During an attempt there is no open WebSocket to close, so whichever step is running is aborted.
// Ending the attempt first stops the deadline.
void TextClient::disconnectFromServer()
{
    if (m_attempt->inProgress()) {
        m_attempt->end();
        cancelValidation();
        websocket::abortOpening(*m_webSocket);
    } else {
        websocket::closeNormally(*m_webSocket);
    }
}

void TextClient::onConnected()
{
    qDebug() << "Text client connected";
    m_attempt->end();
    // Set before set_connected, so it is in place when listeners hear of the connection;
    // onTextMessageReceived compares sender names with it.
    m_ownSenderName = textDisplayName();
    set_connected(true);
}

void TextClient::onDisconnected()
{
    qDebug() << "Text client disconnected";
    // Matters when the connection goes away before it was established; after onConnected this call
    // does nothing.
    m_attempt->end();
    m_ownSenderName.clear();
    set_connected(false);
}

void TextClient::onSocketError(QAbstractSocket::SocketError error)
{
    qWarning() << "Text client error:" << error << m_webSocket->errorString();
    // Until the socket is back in the unconnected state, the attempt is left to onDisconnected or
    // the deadline.
    if (m_webSocket->state() == QAbstractSocket::UnconnectedState)
        m_attempt->end();
    onError(websocket::socketErrorText(error, textHost(), m_webSocket->errorString()));
}

void TextClient::onError(QString errorString)
{
    // While connected the disconnection that follows tells the user.
    if (!connected())
        emit loginError(errorString);
}

// Returns true once the text is handed to the socket, which does not confirm delivery. It adds no
// row to the history; rows come only from incoming messages.
bool TextClient::sendMessage(QString message)
{
    qDebug() << "[TextClient] sendMessage called with:" << message;
    qDebug() << "[TextClient] connected=" << connected() << "m_webSocket=" << bool(m_webSocket);
    if (!m_webSocket) {
        qWarning() << "[TextClient] WebSocket is null!";
        return false;
    }
    if (!connected()) {
        qWarning() << "[TextClient] Not connected!";
        return false;
    }
    QJsonObject object;
    object.insert(QLatin1String("name"), textDisplayName());
    object.insert(QLatin1String("msg"), message);
    // The text "hi" from "guest" goes out as {"msg":"hi","name":"guest"}, since QJsonObject keeps
    // its keys sorted.
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    qDebug() << "[TextClient] Sending JSON:" << json;
    m_webSocket->sendTextMessage(json);
    return true;
}

void TextClient::onTextMessageReceived(QString message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue text = object.value(QLatin1String("msg"));
        ChatMessage row;
        // Missing or non-string fields do not reject a message: {"msg":"hi"} becomes a row from
        // "Unknown", and {} becomes one with an empty text as well.
        row.senderName = name.isString() ? name.toString() : QStringLiteral("Unknown");
        row.text = text.isString() ? text.toString() : QString();
        row.isOwn = row.senderName == m_ownSenderName;
        // The time is the local clock at receipt; none is read from the message.
        row.arrivalTime = QDateTime::currentDateTime();
        m_messageHistory->addMessage(row);
    } else {
        qWarning() << "TextClient failed to parse JSON:" << message;
    }
    // Carries the raw text of each frame, including one that was not a JSON object and so added no
    // row.
    emit messageReceived(message);
}
