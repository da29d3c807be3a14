#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "WebSocketService.h"

namespace sim {

// \brief A local chat service on 127.0.0.1: GET "/validate" and the
// WebSocket "/text", both checking the Authorization header; every text
// frame is relayed to every member, the sender included.
class ChatService : public WebSocketService
{
    Q_OBJECT

public:
    explicit ChatService(QObject* parent = nullptr);

    // Makes "/validate" answer every request with this status and body.
    void setValidateAnswer(int status, const QByteArray& body) { m_validateAnswer = {status, body}; }

    [[nodiscard]] HttpRequest lastValidateRequest() const { return m_lastValidate; }
    // The display names of the members, in joining order.
    [[nodiscard]] QStringList memberNames() const;
    [[nodiscard]] const QStringList& relayed() const { return m_relayed; }

    // Sends one text frame to every member, as another member would.
    void sendToAll(const QString& frame);

signals:
    void memberJoined(QString displayName);
    void frameRelayed(QString frame);

private:
    void handle(QTcpSocket* connection, const HttpRequest& request) override;
    void join(QWebSocket* socket, const HttpRequest& request) override;

    std::optional<std::pair<int, QByteArray>> m_validateAnswer;
    HttpRequest m_lastValidate;
    QStringList m_relayed;
};

} // namespace sim
