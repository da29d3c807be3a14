#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "LocalHttpServer.h"

class QTcpSocket;
class QWebSocket;

namespace sim {

// \brief What the local chat and voice services share: one LocalHttpServer
// on 127.0.0.1, the login they accept ("Bearer user:password" in the
// Authorization header) and the members connected over WebSocket, each with
// the handshake it came in with.
//
// A subclass answers every request head in handle(), lets a member in with
// acceptMember() and sees it in join(), once it is among members().
class WebSocketService : public QObject
{
    Q_OBJECT

public:
    ~WebSocketService() override;

    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_http.port(); }
    [[nodiscard]] QString hostAndPort() const { return m_http.hostAndPort(); }

    void setCredentials(const QString& username, const QString& password);
    [[nodiscard]] QString username() const { return m_username; }
    [[nodiscard]] QString password() const { return m_password; }

    [[nodiscard]] qsizetype memberCount() const { return m_members.size(); }
    // Closes every member's connection from the service side.
    void closeAll();

signals:
    void memberLeft();

protected:
    struct Member
    {
        QWebSocket* socket;
        HttpRequest handshake;
    };

    WebSocketService(QString username, QString password, QObject* parent);

    [[nodiscard]] bool authorized(const HttpRequest& request) const;
    // Completes the handshake; join() follows.
    void acceptMember(QTcpSocket* connection, const HttpRequest& request);
    [[nodiscard]] const QList<Member>& members() const { return m_members; }

private:
    virtual void handle(QTcpSocket* connection, const HttpRequest& request) = 0;
    virtual void join(QWebSocket* socket, const HttpRequest& request) = 0;

    void addMember(QWebSocket* socket, const HttpRequest& request);

    LocalHttpServer m_http;
    QString m_username;
    QString m_password;
    QList<Member> m_members;
};

} // namespace sim
