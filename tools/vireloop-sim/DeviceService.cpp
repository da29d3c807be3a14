/*
 * Feeds published messages to streaming gRPC clients and holds one block of preference data for
 * them to fetch or replace. Each stream call runs serve() on a gRPC thread: it registers a queue,
 * then alternates between waiting for messages and writing them. publish() fills the queues from
 * the caller's thread, with one mutex and condition variable per stream between the two sides.
 * stop() ends the streams before it shuts the server down, and their stop flag stays set, so a
 * stopped object serves no further stream.
 */
#include "DeviceService.h"

#include <algorithm>
#include <chrono>

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

namespace sim {

namespace {

// How often a waiting stream looks whether its client has gone.
constexpr auto CancelCheck = std::chrono::milliseconds(50);

} // namespace

template <typename Message>
grpc::Status DeviceService::Broadcast<Message>::serve(grpc::ServerContext* context, grpc::ServerWriter<Message>* writer)
{
    auto self = std::make_shared<Subscriber>();
    {
        const std::lock_guard lock(m_mutex);
        // Tested under the lock that also adds the subscriber, so stop() cannot slip in between
        // the test and the entry.
        if (m_stopping)
            return grpc::Status::OK;
        m_subscribers.push_back(self);
    }
    bool open = true;
    while (open && !context->IsCancelled()) {
        std::deque<Message> batch;
        {
            std::unique_lock lock(m_mutex);
            // Nothing signals m_wake when a client leaves, so the wait gives up after CancelCheck
            // and lets the loop test IsCancelled() again, even with no message.
            m_wake.wait_for(lock, CancelCheck, [&] { return m_stopping || !self->pending.empty(); });
            if (m_stopping)
                break;
            // Taking the whole queue at once lets Write(), which can block on a slow client, run
            // without the lock, so publish() is not held up.
            batch.swap(self->pending);
        }
        for (const Message& message : batch) {
            if (!writer->Write(message)) {
                open = false;
                break;
            }
        }
    }
    const std::lock_guard lock(m_mutex);
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), self), m_subscribers.end());
    return grpc::Status::OK;
}

// Each subscriber gets its own copy, and with no subscribers the message is gone: a client that
// joins later does not see it.
template <typename Message>
void DeviceService::Broadcast<Message>::publish(const Message& message)
{
    const std::lock_guard lock(m_mutex);
    for (const auto& subscriber : m_subscribers)
        subscriber->pending.push_back(message);
    m_wake.notify_all();
}

template <typename Message>
void DeviceService::Broadcast<Message>::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
}

template <typename Message>
int DeviceService::Broadcast<Message>::count() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_subscribers.size());
}

DeviceService::DeviceService(Options options) : m_options(options)
{}

// Members go in reverse order of declaration, so the streams would be destroyed before m_server
// while its threads may still use them, were the server not shut down here.
DeviceService::~DeviceService()
{
    stop();
}

bool DeviceService::listen(quint16 port)
{
    grpc::ServerBuilder builder;
    // The port really bound is written to m_port by BuildAndStart(), so port 0 ends up as the
    // system's choice.
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(), &m_port);
    // Clients ping every 500 ms, also while no data flows.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 100);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.RegisterService(this);
    m_server = builder.BuildAndStart();
    return m_server && m_port > 0;
}

QString DeviceService::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void DeviceService::stop()
{
    m_live.stop();
    m_can.stop();
    m_notifications.stop();
    m_serial.stop();
    if (m_server) {
        // The deadline is already due, so calls still running are cancelled instead of being given
        // time to finish.
        m_server->Shutdown(std::chrono::system_clock::now());
        m_server.reset();
    }
}

int DeviceService::subscriberCount(Stream stream) const
{
    switch (stream) {
    case Stream::LiveValues: return m_live.count();
    case Stream::CanFrames: return m_can.count();
    case Stream::Notifications: return m_notifications.count();
    case Stream::Serial: return m_serial.count();
    }
    return 0;
}

void DeviceService::publish(const api::SignalValues& message)
{
    m_live.publish(message);
}

void DeviceService::publish(const api::CANRxMsgGroup& message)
{
    m_can.publish(message);
}

void DeviceService::publish(const api::Notification& message)
{
    m_notifications.publish(message);
}

void DeviceService::publish(const api::Rs232Payload& message)
{
    m_serial.publish(message);
}

QByteArray DeviceService::preferences() const
{
    const std::lock_guard lock(m_preferencesMutex);
    return QByteArray::fromStdString(m_preferences);
}

void DeviceService::setPreferences(const QByteArray& data)
{
    const std::lock_guard lock(m_preferencesMutex);
    m_preferences = data.toStdString();
}

grpc::Status DeviceService::DownloadPreferences(grpc::ServerContext*, const google::protobuf::Empty*,
                                                api::FileData* response)
{
    const std::lock_guard lock(m_preferencesMutex);
    response->set_name("preferences.db");
    response->set_data(m_preferences);
    return grpc::Status::OK;
}

// The upload replaces the stored bytes whole; the name sent with them is not kept, and downloads
// carry a fixed one.
grpc::Status DeviceService::UploadPreferences(grpc::ServerContext*, const api::FileData* request,
                                              google::protobuf::Empty*)
{
    const std::lock_guard lock(m_preferencesMutex);
    m_preferences = request->data();
    return grpc::Status::OK;
}

grpc::Status DeviceService::LiveValueStream(grpc::ServerContext* context, const google::protobuf::Empty*,
                                            grpc::ServerWriter<api::SignalValues>* writer)
{
    return m_live.serve(context, writer);
}

grpc::Status DeviceService::CanMsgRxStream(grpc::ServerContext* context, const google::protobuf::Empty*,
                                           grpc::ServerWriter<api::CANRxMsgGroup>* writer)
{
    return m_can.serve(context, writer);
}

grpc::Status DeviceService::NotificationStream(grpc::ServerContext* context, const google::protobuf::Empty*,
                                               grpc::ServerWriter<api::Notification>* writer)
{
    return m_notifications.serve(context, writer);
}

grpc::Status DeviceService::Rs232RxStream(grpc::ServerContext* context, const google::protobuf::Empty*,
                                          grpc::ServerWriter<api::Rs232Payload>* writer)
{
    // Refused before serve() is entered, so such a client never shows up in subscriberCount().
    if (!m_options.serialConsole)
        return grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "");
    return m_serial.serve(context, writer);
}

} // namespace sim
