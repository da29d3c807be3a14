#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "ChatMessageModel.h"
#include "ConnectionAttempt.h"
#include "core/PropertyMacros.h"

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// \brief The text chat: proves the credentials with a GET of "/validate",
// then carries JSON messages {"name", "msg"} over the WebSocket "/text".
//
// Every message the service sends, the user's own included, becomes a row of
// messageHistory; sending adds no row by itself.
class TextClient : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QString, textHost, {})
    KV_PROPERTY(QString, textDisplayName, {})
    KV_PROPERTY(QString, textUsername, {})
    KV_PROPERTY(QString, textPassword, {})
    KV_PROPERTY(bool, textUseSSL, false)
    KV_READONLY_PROPERTY(bool, connected, false)
    Q_PROPERTY(ChatMessageModel* messageHistory READ messageHistory NOTIFY messageHistoryChanged)
    // From connectToServer, validation included, until the socket is
    // connected, fails, is cancelled or runs out of time.
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)

public:
    // A message is one JSON object; the longest text the chat input holds
    // (32767 characters) fits even with every character escaped. A larger
    // one closes the connection.
    static constexpr quint64 maxMessageBytes = 256u * 1024u;
    // An attempt, validation included, not connected by then is given up as
    // "Connection timed out".
    static constexpr int connectDeadlineMs = 10000;

    explicit TextClient(QObject* parent = nullptr);
    ~TextClient() override;

    [[nodiscard]] bool connecting() const;
    // Applies from the next attempt on.
    void setConnectDeadlineMs(int deadlineMs);

    [[nodiscard]] ChatMessageModel* messageHistory() const { return m_messageHistory; }

    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void disconnectFromServer();
    // Whether the message went out: only while connected.
    Q_INVOKABLE bool sendMessage(QString message);

    /// The text shown for a refused login: the reply body's "error" string,
    /// else "Connection failed".
    [[nodiscard]] static QString loginFailureText(const QByteArray& replyBody);

signals:
    void messageHistoryChanged(ChatMessageModel* messageHistory);
    void messageReceived(QString message);
    void loginError(QString errorMessage);
    void connectingChanged(bool connecting);
    // An error of the established connection, as the user reads it.
    void errorOccurred(QString error);

private slots:
    void onConnected();
    void onDisconnected();
    void onTextMessageReceived(QString message);
    // A socket error as the user reads it; reported only while not connected.
    void onError(QString errorString);
    void onValidateFinished(QNetworkReply* reply);

private:
    void onSocketError(QAbstractSocket::SocketError error);
    void openSocket();
    void onAttemptTimedOut();
    void cancelValidation();

    ChatMessageModel* m_messageHistory;
    ConnectionAttempt* m_attempt;
    QPointer<QNetworkReply> m_validateReply;
    std::unique_ptr<QWebSocket> m_webSocket;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QString m_ownSenderName;
};
