/*
 * Drives the four streams from one completion queue in a single loop on the reader's thread. run()
 * connects, starts the calls, then takes one event at a time, publishes and posts the next read of
 * that stream, so a stream has at most one operation pending. Whatever ends the loop, exitLoop()
 * cancels, drains and destroys in a fixed order. The free functions at the end tie the reader to a
 * QThread and take both down again.
 */
#include "DataStreams.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtDebug>

#include <chrono>
#include <cstdint>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include "DataStreamMessages.h"
#include "core/InternalCheck.h"
#include "core/LiveValueBatch.h"
#include "platform/SystemInfo.h"

namespace {

// An event on any stream starts this wait anew, so a run fails by timeout only when no stream has
// had an event for 3 s.
constexpr auto EventWait = std::chrono::seconds(3);
constexpr auto ReadyWait = std::chrono::milliseconds(500);
// Longer than EventWait, so that even a full wait for an event can run out before the warning in
// stopDataStreamThread().
constexpr int ThreadExitWaitMs = 3500;

void* tagOf(int tag)
{
    // The pointer only carries the number through gRPC and is never dereferenced.
    return reinterpret_cast<void*>(std::intptr_t(tag));
}

int tagNumber(void* tag)
{
    return int(reinterpret_cast<std::intptr_t>(tag));
}

} // namespace

// One message object per stream and the empty request, reused for every read.
struct DataStreams::Messages
{
    api::SignalValues live;
    api::CANRxMsgGroup can;
    api::Notification notification;
    api::Rs232Payload serial;
    google::protobuf::Empty request;
};

DataStreams::DataStreams(QString address, QObject* parent) : QObject(parent), m_address(std::move(address))
{}

DataStreams::~DataStreams() = default;

void DataStreams::run()
{
    // Linux keeps 15 bytes of a thread name; the thread object carries the full one.
    platform::setCurrentThreadName(QStringLiteral("Data Stream RX"));
    KV_CHECK(!m_running.load());

    grpc::ChannelArguments arguments;
    // 20 MiB (20 * 1024 * 1024), as gRPC refuses received messages above 4 MiB by default.
    arguments.SetMaxReceiveMessageSize(20971520);
    // Retries stay 0.5 to 1 s apart, where gRPC's default backoff grows to two minutes.
    arguments.SetInt("grpc.min_reconnect_backoff_ms", 500);
    arguments.SetInt("grpc.max_reconnect_backoff_ms", 1000);
    // Pings let a dead link end the calls with an error even while no data is flowing.
    arguments.SetInt("grpc.keepalive_time_ms", 500);
    arguments.SetInt("grpc.keepalive_timeout_ms", 500);
    arguments.SetInt("grpc.keepalive_permit_without_calls", 1);
    m_channel = grpc::CreateCustomChannel(m_address.toStdString(), grpc::InsecureChannelCredentials(), arguments);
    m_stub = api::BackendServiceCommon::NewStub(m_channel);

    m_running = true;
    m_failed = false;

    // A stop asked before this point is kept: startStreams sees it.
    if (!m_stopRequested)
        waitForReady();

    {
        auto queue = std::make_unique<grpc::CompletionQueue>();
        // shutdown() tests the pointer from other threads. If it came earlier it found no queue
        // and left only the stop flag.
        const std::lock_guard lock(m_queueMutex);
        m_queue = std::move(queue);
        m_queueShutDown = false;
    }
    qInfo("Data Stream Start");

    // gRPC writes into these while a read is pending, so they must outlive it. As locals of run()
    // they last until exitLoop() has drained the queue.
    Messages messages;
    QList<std::pair<KorvanId, QVariant>> batch;
    if (startStreams(messages)) {
        for (;;) {
            // publish() appends, so without this each batch would repeat the values of the ones
            // before.
            batch.clear();
            void* tag = nullptr;
            bool ok = false;
            const auto status = m_queue->AsyncNext(&tag, &ok, std::chrono::system_clock::now() + EventWait);
            // Reported only once the queue is both shut down and empty.
            if (status == grpc::CompletionQueue::SHUTDOWN) {
                qInfo("Data Stream Shutdown");
                m_running = false;
                break;
            }
            if (status == grpc::CompletionQueue::TIMEOUT) {
                qInfo("Data Stream Timeout");
                m_running = false;
                m_failed = true;
                break;
            }
            // Once a stop is asked for, the calls are cancelled: whatever
            // comes now ends the loop as the stop.
            if (m_stopRequested)
                break;
            // The same tag comes back when a call has started and after each of its reads; either
            // event leads to the next Read.
            const int number = tagNumber(tag);
            // Not ok means that the call could not start or that its stream has ended. Only the
            // serial stream may do so without ending the run.
            if (!ok) {
                if (number == SerialTag) {
                    qInfo("Rs232RxStream not supported by device, serial console disabled");
                    // cancelCalls() may be walking the contexts from shutdown() on another thread.
                    const std::lock_guard lock(m_queueMutex);
                    m_serialReader.reset();
                    m_serialContext.reset();
                    continue;
                }
                qInfo("Data stream shutdown before waiting for next event");
                m_running = false;
                m_failed = true;
                break;
            }
            // The message is published before the next read may write into it.
            publish(number, messages, batch);
            if (!readNext(number, messages))
                break;
        }
    }
    exitLoop();
}

// Running out of time is no error here: the calls are started anyway, and one that fails shows up
// in the loop as an event that is not ok.
void DataStreams::waitForReady()
{
    const auto deadline = std::chrono::system_clock::now() + ReadyWait;
    grpc_connectivity_state state = m_channel->GetState(true);
    while (state != GRPC_CHANNEL_READY) {
        // Returns false at the deadline, otherwise as soon as the state differs from the one
        // passed in, which is why the state is read again below.
        if (!m_channel->WaitForStateChange(state, deadline))
            break;
        state = m_channel->GetState(true);
    }
}

bool DataStreams::startStreams(Messages& messages)
{
    // Held over all four starts, so shutdown() finds either none of these calls or all of them to
    // cancel.
    const std::lock_guard lock(m_queueMutex);
    if (m_stopRequested)
        return false;
    grpc::CompletionQueue* queue = m_queue.get();
    m_liveContext = std::make_unique<grpc::ClientContext>();
    m_liveReader = m_stub->AsyncLiveValueStream(m_liveContext.get(), messages.request, queue, tagOf(LiveTag));
    m_canContext = std::make_unique<grpc::ClientContext>();
    m_canReader = m_stub->AsyncCanMsgRxStream(m_canContext.get(), messages.request, queue, tagOf(CanTag));
    m_notificationContext = std::make_unique<grpc::ClientContext>();
    m_notificationReader =
        m_stub->AsyncNotificationStream(m_notificationContext.get(), messages.request, queue, tagOf(NotificationTag));
    m_serialContext = std::make_unique<grpc::ClientContext>();
    m_serialReader = m_stub->AsyncRs232RxStream(m_serialContext.get(), messages.request, queue, tagOf(SerialTag));
    // shutdown() sets the flag before it waits for the lock, so it can turn true during the
    // starts. The loop is then skipped and exitLoop() ends the calls.
    return !m_stopRequested;
}

bool DataStreams::readNext(int tag, Messages& messages)
{
    const std::lock_guard lock(m_queueMutex);
    // Tested under the lock: a flag still false here means that shutdown() has not yet reached the
    // queue, and gRPC forbids posting to a queue that was shut down.
    if (m_stopRequested)
        return false;
    switch (tag) {
    case LiveTag: m_liveReader->Read(&messages.live, tagOf(tag)); break;
    case CanTag: m_canReader->Read(&messages.can, tagOf(tag)); break;
    case NotificationTag: m_notificationReader->Read(&messages.notification, tagOf(tag)); break;
    case SerialTag:
        if (m_serialReader)
            m_serialReader->Read(&messages.serial, tagOf(tag));
        break;
    default: break;
    }
    return true;
}

void DataStreams::publish(int tag, const Messages& messages, QList<std::pair<KorvanId, QVariant>>& batch)
{
    switch (tag) {
    case LiveTag:
        devicelink::appendLiveValues(messages.live, batch);
        emit liveValuesReceived(qulonglong(messages.live.timestamp()), batch);
        // Counts batches, not values: a message with 40 values adds one.
        ++m_messageCount;
        break;
    case CanTag:
        for (const api::CANRxMsg& received : messages.can.msgs()) {
            const api::CANBusMsg& frame = received.msg();
            emit canMessageReceived(devicelink::textUpToNul(frame.device()), int(frame.id()),
                                    devicelink::canData(frame));
        }
        break;
    case NotificationTag:
        emit notificationReceived(devicelink::notificationType(messages.notification),
                                  devicelink::textUpToNul(messages.notification.message()));
        break;
    case SerialTag:
        if (m_serialReader)
            emit serialRxReceived(devicelink::serialBytes(messages.serial));
        break;
    default: break;
    }
}

void DataStreams::exitLoop()
{
    qInfo("Data Stream Exit Start");
    {
        const std::lock_guard lock(m_queueMutex);
        // After a timeout or a failed stream nobody may have called shutdown(), so the queue is
        // shut down here; the flag keeps it to one call per queue.
        if (!m_queueShutDown) {
            m_queue->Shutdown();
            m_queueShutDown = true;
        }
    }
    m_running = false;
    {
        const std::lock_guard lock(m_queueMutex);
        cancelCalls();
    }
    void* tag = nullptr;
    bool ok = false;
    // gRPC requires a queue to be drained before it is destroyed. Next() blocks until then, and
    // without the cancel above a pending read could hold it until the device sends.
    while (m_queue->Next(&tag, &ok)) {}

    // The calls let go of the queue before it goes.
    m_liveReader.reset();
    m_canReader.reset();
    m_notificationReader.reset();
    m_serialReader.reset();
    std::unique_ptr<grpc::CompletionQueue> queue;
    {
        const std::lock_guard lock(m_queueMutex);
        m_liveContext.reset();
        m_canContext.reset();
        m_notificationContext.reset();
        m_serialContext.reset();
        // Moved out under the lock so that a late shutdown() sees null, then destroyed without
        // holding the lock.
        queue = std::move(m_queue);
    }
    queue.reset();
    // The stop is used up; the next run starts afresh.
    m_stopRequested = false;
    qInfo("Data Stream Exit End");
}

void DataStreams::cancelCalls()
{
    for (grpc::ClientContext* context :
         {m_liveContext.get(), m_canContext.get(), m_notificationContext.get(), m_serialContext.get()}) {
        if (context)
            context->TryCancel();
    }
}

void DataStreams::shutdown()
{
    // Set before taking the lock, so startStreams() can notice it midway, and set even without a
    // queue, so that a run yet to begin sees it.
    m_stopRequested = true;
    const std::lock_guard lock(m_queueMutex);
    if (m_queue && !m_queueShutDown) {
        m_queue->Shutdown();
        m_queueShutDown = true;
    }
    // Pending reads end now, so the queue drains without waiting for a device
    // that has nothing to send.
    cancelCalls();
}

QThread* startDataStreamThread(DataStreams* reader)
{
    // Qt cannot move an object that has a parent to another thread.
    KV_CHECK(reader && !reader->parent());
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("Data Stream RX Thread"));
    reader->moveToThread(thread);
    QObject::connect(thread, &QThread::started, reader, &DataStreams::run);
    thread->start();
    return thread;
}

void stopDataStreamThread(DataStreams*& reader, QThread*& thread)
{
    if (!reader || !thread)
        return;
    reader->shutdown();
    // quit() ends the thread's event loop but not run(), so shutdown() has to come first.
    thread->quit();
    if (!thread->wait(QDeadlineTimer(ThreadExitWaitMs, Qt::CoarseTimer))) {
        qWarning("Data stream thread did not exit in time");
        // Neither may go while run() is still executing; its waits are bounded.
        thread->wait();
    }
    // Deleting the reader from this thread is allowed only because its own thread has ended.
    delete reader;
    delete thread;
    reader = nullptr;
    thread = nullptr;
}
