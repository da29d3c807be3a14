#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include "LocalHttpServer.h"
#include "VehicleSimulator.h"

class QTcpSocket;
class QTimer;
class QWebSocket;

namespace sim {

// \brief A local telemetry service on 127.0.0.1: serves "/subscribe", checks
// the "X-Service-Type" and "Authorization" headers (a wrong login gets HTTP
// 401) and streams api::TelemetryUpdate frames of simulated vehicle values
// to every subscriber.
//
// Used by the vireloop-sim tool and, in-process, by the tests, which also
// send frames of their own and read back the last handshake.
class TelemetryService : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString user = QStringLiteral("vireloop");
        QString password = QStringLiteral("vireloop");
        int channels = 50;
        double rate = 20; // frames per second; 0 streams nothing by itself
        bool lz4 = false;
    };

    explicit TelemetryService(Options options, QObject* parent = nullptr);
    ~TelemetryService() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port.
    [[nodiscard]] bool listen(quint16 port = 0) { return m_http.listen(port); }
    [[nodiscard]] quint16 port() const { return m_http.port(); }
    // What a person types as the client's host setting: "127.0.0.1:<port>".
    [[nodiscard]] QString host() const { return m_http.hostAndPort(); }
    [[nodiscard]] QString errorString() const { return m_http.errorString(); }
    [[nodiscard]] const Options& options() const { return m_options; }

    // A paused service keeps its subscribers but sends nothing.
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const { return m_paused; }
    void setLz4(bool lz4) { m_options.lz4 = lz4; }

    [[nodiscard]] int subscriberCount() const { return int(m_subscribers.size()); }
    // Frames of the stream sent so far (each counted once, whatever the
    // number of subscribers).
    [[nodiscard]] qint64 framesStreamed() const { return m_framesStreamed; }

    // The request line's path and the headers of the last handshake, accepted or not.
    [[nodiscard]] QString lastRequestPath() const { return m_lastRequest.url.path(); }
    [[nodiscard]] QByteArray lastRequestHeader(const QByteArray& name) const { return m_lastRequest.header(name); }

    // Sends one binary message, as it is, to every subscriber.
    void sendFrame(const QByteArray& frame);
    // Closes every subscriber's connection with a normal close.
    void closeSubscribers();

signals:
    void subscribed();
    void unsubscribed();
    // A handshake that was answered with an HTTP error status.
    void rejected(int status);

private:
    void handle(QTcpSocket* connection, const HttpRequest& request);
    void reject(QTcpSocket* connection, int status);
    void subscribe(QWebSocket* subscriber);
    void streamTick();

    Options m_options;
    LocalHttpServer m_http;
    QTimer* m_streamTimer = nullptr;
    QList<QWebSocket*> m_subscribers;
    VehicleSimulator m_simulator;
    QElapsedTimer m_clock;
    qint64 m_lastTickMs = 0;
    bool m_paused = false;
    qint64 m_framesStreamed = 0;
    HttpRequest m_lastRequest;
};

} // namespace sim
