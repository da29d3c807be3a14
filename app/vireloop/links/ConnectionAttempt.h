#pragma once

#include <QObject>
#include <QTimer>

// \brief One connection attempt of a client, from its start until the client
// ends it (connected, failed or cancelled), under a deadline.
//
// Qt's WebSocket has no deadline of its own for the opening handshake: a peer
// that accepts the TCP connection and never answers would keep an attempt
// open for good. When the deadline passes the attempt ends and timedOut() is
// emitted; the client aborts what is still under way.
class ConnectionAttempt : public QObject
{
    Q_OBJECT

public:
    ConnectionAttempt(int deadlineMs, QObject* parent = nullptr);

    // Applies from the next attempt on.
    void setDeadlineMs(int deadlineMs) { m_deadlineMs = deadlineMs; }
    [[nodiscard]] int deadlineMs() const { return m_deadlineMs; }
    [[nodiscard]] bool inProgress() const { return m_timer.isActive(); }

    // Starts an attempt, or starts the deadline of the one in progress anew.
    void begin();
    // Ends the attempt in progress, if any.
    void end();

signals:
    void inProgressChanged(bool inProgress);
    void timedOut();

private:
    QTimer m_timer;
    int m_deadlineMs;
};
