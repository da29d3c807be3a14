#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/support/async_stream.h>

#include "backend_service.grpc.pb.h"
#include "core/KorvanId.h"

class QThread;

// \brief Reads a device's four data streams (live values, CAN frames,
// notifications, serial console bytes) on a thread of its own and publishes
// every message as a queued Qt signal.
//
// run() is the reader's whole life on its thread; shutdown() may be called
// from any thread. A stop asked at any moment ends the run, also one asked
// before run() has begun (that run then ends at once); the flag is cleared
// when a run ends, so the reader can run again. The owner shares only the atomic flags and the message
// counter with the reader. The completion queue is created and destroyed on
// the reader's thread; m_queueMutex guards its pointer, the call contexts
// and every operation that posts to the queue, so that shutdown() never
// meets a queue or context being destroyed and no read is posted after the
// queue was shut down. shutdown() also cancels the calls, so the loop ends
// at once and not only when the device sends again.
class DataStreams : public QObject
{
    Q_OBJECT

public:
    explicit DataStreams(QString address, QObject* parent = nullptr);
    ~DataStreams() override;

    // One count per published live batch; never reset.
    [[nodiscard]] quint64 messageCount() const { return m_messageCount.load(); }
    [[nodiscard]] bool running() const { return m_running.load(); }
    [[nodiscard]] bool failed() const { return m_failed.load(); }
    [[nodiscard]] QString address() const { return m_address; }

signals:
    void liveValuesReceived(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void canMessageReceived(QString device, int address, QList<uint> data);
    void notificationReceived(QString type, QString message);
    void serialRxReceived(QByteArray data);

public slots:
    void run();
    void shutdown();

private:
    enum Tag : int { NoTag = 0, LiveTag = 1, CanTag = 2, NotificationTag = 3, SerialTag = 4 };
    struct Messages;

    void waitForReady();
    // Starts the four calls unless a stop was requested; false when it was.
    [[nodiscard]] bool startStreams(Messages& messages);
    // Posts the next read of the stream; false when a stop was requested.
    [[nodiscard]] bool readNext(int tag, Messages& messages);
    void publish(int tag, const Messages& messages, QList<std::pair<KorvanId, QVariant>>& batch);
    void exitLoop();
    // Cancels the calls that exist; m_queueMutex held.
    void cancelCalls();

    std::atomic<quint64> m_messageCount{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_failed{false};
    QString m_address;
    std::atomic<bool> m_stopRequested{false};
    std::mutex m_queueMutex;
    std::unique_ptr<grpc::CompletionQueue> m_queue;
    bool m_queueShutDown = false;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<api::BackendServiceCommon::Stub> m_stub;
    std::unique_ptr<grpc::ClientContext> m_liveContext;
    std::unique_ptr<grpc::ClientContext> m_canContext;
    std::unique_ptr<grpc::ClientContext> m_notificationContext;
    std::unique_ptr<grpc::ClientContext> m_serialContext;
    std::unique_ptr<grpc::ClientAsyncReader<api::SignalValues>> m_liveReader;
    std::unique_ptr<grpc::ClientAsyncReader<api::CANRxMsgGroup>> m_canReader;
    std::unique_ptr<grpc::ClientAsyncReader<api::Notification>> m_notificationReader;
    std::unique_ptr<grpc::ClientAsyncReader<api::Rs232Payload>> m_serialReader;
};

// Moves the reader (without a parent) to a new thread named "Data Stream RX
// Thread" and runs it there; returns the thread.
[[nodiscard]] QThread* startDataStreamThread(DataStreams* reader);

// Stops the reader and its thread, destroys both and empties the pair.
// Blocks until the thread has ended.
void stopDataStreamThread(DataStreams*& reader, QThread*& thread);
