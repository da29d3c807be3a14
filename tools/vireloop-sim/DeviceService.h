#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <grpcpp/server.h>

#include "backend_service.grpc.pb.h"

namespace sim {

// \brief A device of the device service on 127.0.0.1: its four data
// streams deliver what publish() is given to every client subscribed at
// that moment, and it keeps one preference file for download and upload.
// Every other method answers UNIMPLEMENTED, as does the serial stream when
// the device has no serial console.
//
// Keepalive pings without data are allowed (every 100 ms at most, no
// strikes), so clients that ping while idle keep their streams.
// Thread-safe; the calls are served on gRPC's threads.
class DeviceService : public api::BackendServiceCommon::Service
{
public:
    enum class Stream { LiveValues, CanFrames, Notifications, Serial };

    struct Options
    {
        bool serialConsole = true;
    };

    explicit DeviceService(Options options);
    DeviceService() : DeviceService(Options{}) {}
    ~DeviceService() override;

    // Listens on 127.0.0.1 (port 0: one the system picks).
    bool listen(quint16 port = 0);
    [[nodiscard]] int port() const { return m_port; }
    // "127.0.0.1:port", the channel target of a client.
    [[nodiscard]] QString address() const;
    // Ends every call at once and stops listening.
    void stop();

    [[nodiscard]] int subscriberCount(Stream stream) const;
    void publish(const api::SignalValues& message);
    void publish(const api::CANRxMsgGroup& message);
    void publish(const api::Notification& message);
    void publish(const api::Rs232Payload& message);

    [[nodiscard]] QByteArray preferences() const;
    void setPreferences(const QByteArray& data);

    grpc::Status DownloadPreferences(grpc::ServerContext* context, const google::protobuf::Empty* request,
                                     api::FileData* response) override;
    grpc::Status UploadPreferences(grpc::ServerContext* context, const api::FileData* request,
                                   google::protobuf::Empty* response) override;
    grpc::Status LiveValueStream(grpc::ServerContext* context, const google::protobuf::Empty* request,
                                 grpc::ServerWriter<api::SignalValues>* writer) override;
    grpc::Status CanMsgRxStream(grpc::ServerContext* context, const google::protobuf::Empty* request,
                                grpc::ServerWriter<api::CANRxMsgGroup>* writer) override;
    grpc::Status NotificationStream(grpc::ServerContext* context, const google::protobuf::Empty* request,
                                    grpc::ServerWriter<api::Notification>* writer) override;
    grpc::Status Rs232RxStream(grpc::ServerContext* context, const google::protobuf::Empty* request,
                               grpc::ServerWriter<api::Rs232Payload>* writer) override;

private:
    // The clients of one stream, each with the messages not yet written.
    template <typename Message>
    class Broadcast
    {
    public:
        grpc::Status serve(grpc::ServerContext* context, grpc::ServerWriter<Message>* writer);
        void publish(const Message& message);
        void stop();
        [[nodiscard]] int count() const;

    private:
        struct Subscriber
        {
            std::deque<Message> pending;
        };
        mutable std::mutex m_mutex;
        std::condition_variable m_wake;
        std::vector<std::shared_ptr<Subscriber>> m_subscribers;
        bool m_stopping = false;
    };

    const Options m_options;
    std::unique_ptr<grpc::Server> m_server;
    int m_port = 0;
    Broadcast<api::SignalValues> m_live;
    Broadcast<api::CANRxMsgGroup> m_can;
    Broadcast<api::Notification> m_notifications;
    Broadcast<api::Rs232Payload> m_serial;
    mutable std::mutex m_preferencesMutex;
    std::string m_preferences;
};

} // namespace sim
