#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "LocalHttpServer.h"

class QWebSocket;

namespace sim {

// \brief A local chat service on 127.0.0.1: GET "/validate" and the
// WebSocket "/text", both checking the Authorization header; every text
// frame is relayed to every member, the sender included.
class ChatService : public QObject
{
    Q_OBJECT

public:
    explicit ChatService(QObject* parent = nullptr);
    ~ChatService() override;

    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_http.port(); }
    [[nodiscard]] QString hostAndPort() const { return m_http.hostAndPort(); }

    void setCredentials(const QString& username, const QString& password);
    [[nodiscard]] QString username() const { return m_username; }
    [[nodiscard]] QString password() const { return m_password; }

    // Makes "/validate" answer every request with this status and body.
    void setValidateAnswer(int status, const QByteArray& body) { m_validateAnswer = {status, body}; }

    [[nodiscard]] HttpRequest lastValidateRequest() const { return m_lastValidate; }
    // The display names of the members, in joining order.
    [[nodiscard]] QStringList memberNames() const;
    [[nodiscard]] const QStringList& relayed() const { return m_relayed; }

    // Sends one text frame to every member, as another member would.
    void sendToAll(const QString& frame);
    void closeAll();

signals:
    void memberJoined(QString displayName);
    void memberLeft();
    void frameRelayed(QString frame);

private:
    struct Member
    {
        QWebSocket* socket;
        QString displayName;
    };

    void handle(QTcpSocket* connection, const HttpRequest& request);
    void join(QWebSocket* socket, const HttpRequest& request);
    [[nodiscard]] bool authorized(const HttpRequest& request) const;

    LocalHttpServer m_http;
    QString m_username = QStringLiteral("vehicle");
    QString m_password = QStringLiteral("chat-secret");
    std::optional<std::pair<int, QByteArray>> m_validateAnswer;
    HttpRequest m_lastValidate;
    QList<Member> m_members;
    QStringList m_relayed;
};

} // namespace sim
