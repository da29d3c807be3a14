#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "DeviceConnection.h"
#include "core/InternalCheck.h"
#include "core/PropertyMacros.h"

// \brief Abstract base of a device connection: guarded blocking unary
// calls, the transfer of the device's preference data and the live data
// rate of the connection's data streams.
//
// The subclass owns the DeviceConnection and hands it out through
// connection(); while that is null every operation does nothing. Unary
// calls block the object's own thread for up to 3 s and must be made there.
class CommunicationsCommon : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(float, liveDataRateHz, 0)
    // Read by the subclass that builds the connection: connect to the local host.
    KV_PROPERTY(bool, forceLocalhostConnection, false)

public:
    explicit CommunicationsCommon(QObject* parent = nullptr);

    // The current connection, or null when there is none.
    [[nodiscard]] virtual DeviceConnection* connection() = 0;

signals:
    void preferencesDownloaded(QByteArray data);

public slots:
    void downloadPreferences();
    void uploadPreferences(QByteArray data);

protected slots:
    // Live batches counted since the previous call.
    void updateDataRate();

protected:
    template <typename Request, typename Response>
    using UnaryMethod = grpc::Status (api::BackendServiceCommon::Stub::*)(grpc::ClientContext*, const Request&,
                                                                          Response*);

    // Calls method on stub with a 3 s deadline; true when the call ended OK.
    // Nothing is attempted, and nothing logged, without a connection or
    // while its channel is not READY.
    template <typename Request, typename Response>
    bool callUnary(api::BackendServiceCommon::Stub* stub, UnaryMethod<Request, Response> method, const Request& request,
                   Response* response, const QString& name);

private:
    [[nodiscard]] bool channelReady();
    static void logFailure(const QString& name, const grpc::Status& status);

    quint64 m_lastMessageCount = 0;
};

template <typename Request, typename Response>
bool CommunicationsCommon::callUnary(api::BackendServiceCommon::Stub* stub, UnaryMethod<Request, Response> method,
                                     const Request& request, Response* response, const QString& name)
{
    KV_CHECK(thread() == QThread::currentThread());
    if (!stub || !channelReady())
        return false;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(3));
    const grpc::Status status = (stub->*method)(&context, request, response);
    if (status.ok())
        return true;
    logFailure(name, status);
    return false;
}
