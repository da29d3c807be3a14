#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <memory>

#include "ChatMessageModel.h"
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

public:
    explicit TextClient(QObject* parent = nullptr);
    ~TextClient() override;

    [[nodiscard]] ChatMessageModel* messageHistory() const { return m_messageHistory; }

    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void disconnectFromServer();
    Q_INVOKABLE void sendMessage(QString message);

    /// The text shown for a refused login: the reply body's "error" string,
    /// else "Connection failed".
    [[nodiscard]] static QString loginFailureText(const QByteArray& replyBody);

signals:
    void messageHistoryChanged(ChatMessageModel* messageHistory);
    void messageReceived(QString message);
    void loginError(QString errorMessage);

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

    ChatMessageModel* m_messageHistory;
    std::unique_ptr<QWebSocket> m_webSocket;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QString m_ownSenderName;
};
