// The data-stream reader and the unary calls against a device service on
// 127.0.0.1, over real gRPC.
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "DeviceService.h"
#include "LogCapture.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "core/LiveValueBatch.h"
#include "presenter/canmonitor/CanMessageListModel.h"
#include "service/devicelink/CommunicationsCommon.h"
#include "service/devicelink/DataStreams.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

using namespace vireloop::test;
using Stream = sim::DeviceService::Stream;

namespace {

// Ids with this bit set deliver the text of a value as a QString; other ids deliver the number as
// a double.
constexpr KorvanId::Raw StringBit = 1u << 30;

// Takes the reader's signals onto the test thread, where the spies are.
class Relay : public QObject
{
    Q_OBJECT

public:
    explicit Relay(DataStreams* reader)
    {
        connect(reader, &DataStreams::liveValuesReceived, this, &Relay::liveValuesReceived);
        connect(reader, &DataStreams::canMessageReceived, this, &Relay::canMessageReceived);
        connect(reader, &DataStreams::notificationReceived, this, &Relay::notificationReceived);
        connect(reader, &DataStreams::serialRxReceived, this, &Relay::serialRxReceived);
    }

signals:
    void liveValuesReceived(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void canMessageReceived(QString device, int address, QList<uint> data);
    void notificationReceived(QString type, QString message);
    void serialRxReceived(QByteArray data);
};

// A reader on its thread, with spies on the test thread; stopped at the end.
struct Reader
{
    explicit Reader(const QString& address, bool shutdownFirst = false)
        : streams(new DataStreams(address))
        , relay(streams)
        , live(&relay, &Relay::liveValuesReceived)
        , can(&relay, &Relay::canMessageReceived)
        , notifications(&relay, &Relay::notificationReceived)
        , serial(&relay, &Relay::serialRxReceived)
    {
        // Asks for the stop while no run exists yet, which the thread start below then has to
        // honour.
        if (shutdownFirst)
            streams->shutdown();
        // Started last, once the relay and the spies are connected, so the events each stream
        // publishes at its start are not missed.
        thread = startDataStreamThread(streams);
    }
    // Runs before the members are destroyed, so relay and spies outlive the reader. A test may
    // already have stopped the reader itself; both pointers are then null, and the call has to
    // accept that.
    ~Reader() { stopDataStreamThread(streams, thread); }

    DataStreams* streams;
    QThread* thread = nullptr;
    Relay relay;
    QSignalSpy live;
    QSignalSpy can;
    QSignalSpy notifications;
    QSignalSpy serial;
};

// Asks for exactly one subscriber per stream, so a stream opened twice fails as well as one not
// opened yet. Tests wait for this before they publish.
bool subscribed(const sim::DeviceService& device, QList<Stream> streams)
{
    return std::all_of(streams.cbegin(), streams.cend(),
                       [&](Stream stream) { return device.subscriberCount(stream) == 1; });
}

const QList<Stream> AllStreams{Stream::LiveValues, Stream::CanFrames, Stream::Notifications, Stream::Serial};

api::SignalValues liveMessage(quint64 timestamp, QList<std::pair<KorvanId::Raw, double>> values)
{
    api::SignalValues message;
    message.set_timestamp(timestamp);
    for (const auto& [id, value] : values) {
        api::SignalValue* live = message.add_livevalue();
        live->set_channelid(id);
        live->set_value(value);
        // A time of its own for each value, the same throughout, so a reader that took it in place
        // of the message's timestamp would be noticed.
        live->set_ts(99);
    }
    return message;
}

// Answers GetVersion only when the caller gives up.
class SlowDevice : public sim::DeviceService
{
public:
    grpc::Status GetVersion(grpc::ServerContext* context, const google::protobuf::Empty*, api::VersionValue*) override
    {
        // IsCancelled() turns true once the client's deadline has passed, so the handler ends
        // within about 10 ms of that. The status it returns no longer matters to the caller.
        while (!context->IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return grpc::Status::CANCELLED;
    }
};

// The smallest connection: a channel and stub of its own, and optionally a reader.
class TestConnection : public CommunicationsCommon
{
public:
    explicit TestConnection(const QString& address)
    {
        // Creating a channel does not connect it. It stays idle until something asks for a
        // connection, which the test of calls on an unready channel relies on.
        m_record.channel = grpc::CreateChannel(address.toStdString(), grpc::InsecureChannelCredentials());
        m_record.stub = api::BackendServiceCommon::NewStub(m_record.channel);
    }

    // Null stands for "no device"; setPresent() switches between the two without touching the
    // channel.
    DeviceConnection* connection() override { return m_present ? &m_record : nullptr; }

    // Blocks until the channel is READY, and starts connecting if it is idle. Returns false if
    // that takes longer than 20 seconds.
    bool connectNow()
    {
        return m_record.channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::seconds(20));
    }
    void setPresent(bool present) { m_present = present; }
    void setReader(DataStreams* reader) { m_record.dataStreams = reader; }
    using CommunicationsCommon::updateDataRate;

    // Lets a test run any unary method of the stub through callUnary(). The response is written
    // through the pointer, and the result tells whether the call succeeded.
    template <typename Request, typename Response>
    bool call(UnaryMethod<Request, Response> method, const Request& request, Response* response, const QString& name)
    {
        return callUnary(m_record.stub.get(), method, request, response, name);
    }

private:
    DeviceConnection m_record;
    bool m_present = true;
};

} // namespace

// Most tests start a simulated device on a local port, start a reader on its own thread, wait
// until the device sees the subscriptions, publish, and then wait for the spies or the log. The
// QTRY macros do that waiting because they run the event loop, which the queued signals need.
// LogCapture is declared first and so is destroyed last, after the reader has stopped.
class TstDataStreams : public QObject
{
    Q_OBJECT

private slots:
    // Applies to each test, including the stop in Reader's destructor: a reader thread that
    // overruns its wait fails the test. Other warnings are allowed, since several tests provoke
    // errors.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("did not exit in time"))); }

    void fourStreamsPublishTheirMessages()
    {
        sim::DeviceService device;
        QVERIFY(device.listen());
        Reader reader(device.address());
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, AllStreams), EventuallyMs);

        // Each start publishes the empty message; the CAN stream nothing.
        QTRY_COMPARE_WITH_TIMEOUT(reader.live.size(), 1, EventuallyMs);
        QCOMPARE(reader.live.at(0).at(0).toULongLong(), 0ull);
        QVERIFY(reader.live.at(0).at(1).value<LiveValueList>().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(reader.notifications.size(), 1, EventuallyMs);
        QCOMPARE(reader.notifications.at(0), (QVariantList{QStringLiteral("0"), QString()}));
        QTRY_COMPARE_WITH_TIMEOUT(reader.serial.size(), 1, EventuallyMs);
        QVERIFY(reader.serial.at(0).at(0).toByteArray().isEmpty());
        // Counts live messages alone. The start events of the notification and serial streams have
        // arrived by now and are not in it.
        QCOMPARE(reader.streams->messageCount(), 1u);

        // The second value carries both a number and a text; the bit in its id decides that the
        // text is delivered.
        api::SignalValues values = liveMessage(1234, {{100, 1.5}, {StringBit | 7, 7}});
        values.mutable_livevalue(1)->set_valuestr("ready \xc3\xa9");
        device.publish(values);
        // A message without values is still passed on, with its timestamp and an empty list.
        device.publish(liveMessage(1240, {}));

        api::CANRxMsgGroup frames;
        // The lengths are given because the data contains a zero byte, at which a plain C string
        // would end.
        for (const auto& [id, data] : {std::pair{0x100u, std::string("\x00\xff", 2)}, std::pair{0x1A0u, std::string()},
                                       std::pair{0x18FEF100u, std::string("\x01\x02\x03", 3)}}) {
            api::CANBusMsg* frame = frames.add_msgs()->mutable_msg();
            // Nine bytes with a zero in the middle: the device name has to end at that zero and
            // arrive as "CAN1".
            frame->set_device(std::string("CAN1\0junk", 9));
            frame->set_id(id);
            frame->set_data(data);
        }
        frames.add_msgs(); // no frame inside: the default message
        // A group without frames emits nothing, so four CAN signals are expected: three real
        // frames and the default one.
        device.publish(api::CANRxMsgGroup()); // nothing at all
        device.publish(frames);

        api::Notification warning;
        warning.set_type(api::NotificationWarning);
        warning.set_message("Oil temperature high");
        device.publish(warning);

        api::Rs232Payload serial;
        // Each entry is wider than a byte and its low eight bits are the character: 0x142 arrives
        // as 0x42.
        for (quint32 entry : {0x41u, 0x142u, 0x10u})
            serial.add_data(entry);
        device.publish(serial);

        // Three live signals are the start event and two messages. Each stream is waited for
        // separately, because nothing fixes the order between streams.
        QTRY_COMPARE_WITH_TIMEOUT(reader.live.size(), 3, EventuallyMs);
        QCOMPARE(reader.live.at(1).at(0).toULongLong(), 1234ull);
        const auto batch = reader.live.at(1).at(1).value<LiveValueList>();
        QCOMPARE(batch.size(), 2);
        QCOMPARE(batch.at(0).first, KorvanId(100));
        QCOMPARE(batch.at(0).second.typeId(), QMetaType::Double);
        QCOMPARE(batch.at(0).second.toDouble(), 1.5);
        QCOMPARE(batch.at(1).first, KorvanId(StringBit | 7));
        QCOMPARE(batch.at(1).second.typeId(), QMetaType::QString);
        QCOMPARE(batch.at(1).second.toString(), QStringLiteral("ready é"));
        QCOMPARE(reader.live.at(2).at(0).toULongLong(), 1240ull);
        QVERIFY(reader.live.at(2).at(1).value<LiveValueList>().isEmpty());
        // The start event counts too: 1 + 2 messages.
        QCOMPARE(reader.streams->messageCount(), 3u);

        QTRY_COMPARE_WITH_TIMEOUT(reader.can.size(), 4, EventuallyMs);
        const QList<QVariantList> expectedFrames{
            {QStringLiteral("CAN1"), 0x100, QVariant::fromValue(QList<uint>{0, 255})},
            {QStringLiteral("CAN1"), 0x1A0, QVariant::fromValue(QList<uint>{})},
            {QStringLiteral("CAN1"), 0x18FEF100, QVariant::fromValue(QList<uint>{1, 2, 3})},
            {QString(), 0, QVariant::fromValue(QList<uint>{})},
        };
        for (int i = 0; i < expectedFrames.size(); ++i) {
            QCOMPARE(reader.can.at(i).at(0).toString(), expectedFrames.at(i).at(0).toString());
            QCOMPARE(reader.can.at(i).at(1).toInt(), expectedFrames.at(i).at(1).toInt());
            QCOMPARE(reader.can.at(i).at(2).value<QList<uint>>(), expectedFrames.at(i).at(2).value<QList<uint>>());
        }

        QTRY_COMPARE_WITH_TIMEOUT(reader.notifications.size(), 2, EventuallyMs);
        // The type is passed on as the enum's number in text form, here "3".
        QCOMPARE(reader.notifications.at(1),
                 (QVariantList{QStringLiteral("3"), QStringLiteral("Oil temperature high")}));
        QTRY_COMPARE_WITH_TIMEOUT(reader.serial.size(), 2, EventuallyMs);
        QCOMPARE(reader.serial.at(1).at(0).toByteArray(), QByteArray("\x41\x42\x10"));
        QVERIFY(reader.streams->running());
        QVERIFY(!reader.streams->failed());
    }

    // A stop asked before the run has begun ends it at once; the reader
    // can run again afterwards.
    void stopBeforeRunEndsIt()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        Reader reader(device.address(), true);
        // The run begins, sees the earlier stop request and goes through its normal exit. It
        // subscribes to nothing, publishes no start event and counts as neither failed nor timed
        // out.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("Data Stream Exit End")), 1, EventuallyMs);
        QVERIFY(!reader.streams->running());
        QVERIFY(!reader.streams->failed());
        QCOMPARE(log.count(QStringLiteral("Data Stream Timeout")), 0);
        QCOMPARE(device.subscriberCount(Stream::LiveValues), 0);
        QCOMPARE(reader.live.size(), 0);

        // Queued so that run() executes on the reader's thread; a plain call would block the test
        // thread. The first stop request must be used up by now, or this run would end at once as
        // well.
        QVERIFY(QMetaObject::invokeMethod(reader.streams, &DataStreams::run, Qt::QueuedConnection));
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, AllStreams), EventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(reader.live.size(), 1, EventuallyMs);
        QVERIFY(reader.streams->running());
    }

    // Start and stop at once while the device streams: every stop ends its
    // run within the bounded wait, whichever step the run has reached.
    void startThenStopWhileStreaming()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        // Atomic because the test thread clears it while the feeder thread reads it.
        std::atomic<bool> feeding = true;
        std::thread feeder([&] {
            for (quint64 t = 1; feeding; ++t) {
                device.publish(liveMessage(t, {{1, double(t)}}));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // A failing QVERIFY returns from the test at once, and destroying a std::thread that was
        // not joined terminates the program. The guard joins on each way out, while the device is
        // still alive.
        const auto stopFeeding = qScopeGuard([&] {
            feeding = false;
            feeder.join();
        });
        constexpr int Rounds = 50;
        for (int round = 0; round < Rounds; ++round) {
            auto* streams = new DataStreams(device.address());
            // No waiting between start and stop, so over the rounds the stop can meet the run
            // before it begins, while it subscribes or while it reads.
            QThread* thread = startDataStreamThread(streams);
            stopDataStreamThread(streams, thread);
            // The stop takes both pointers by reference and clears them.
            QVERIFY(!streams && !thread);
        }
        // One exit line per round: even a run that was stopped before it began has to pass through
        // the normal exit.
        QCOMPARE(log.count(QStringLiteral("Data Stream Exit End")), Rounds);
        QCOMPARE(log.count(QStringLiteral("Data Stream Timeout")), 0);
    }

    void deviceWithoutSerialConsoleKeepsTheOtherStreams()
    {
        LogCapture log;
        sim::DeviceService device({.serialConsole = false});
        QVERIFY(device.listen());
        Reader reader(device.address());
        // The serial stream is left out, as this device does not offer it. AllStreams would wait
        // for a subscriber that does not come.
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, {Stream::LiveValues, Stream::CanFrames, Stream::Notifications}),
                                 EventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("Rs232RxStream not supported by device, serial console "
                                                           "disabled")),
                                  1, EventuallyMs);
        device.publish(liveMessage(5, {{1, 2}}));
        api::Notification note;
        note.set_message("still here");
        device.publish(note);
        // The start event plus the one message, for live values and for notifications alike:
        // losing the serial stream must not disturb the others.
        QTRY_COMPARE_WITH_TIMEOUT(reader.live.size(), 2, EventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(reader.notifications.size(), 2, EventuallyMs);
        QVERIFY(reader.serial.size() <= 1); // at most the start event
        QVERIFY(reader.streams->running());
        // count() also finds parts of a line, so this matches the message awaited above. Still one
        // means that the reader does not keep retrying the stream.
        QCOMPARE(log.count(QStringLiteral("serial console disabled")), 1);
        QCOMPARE(log.count(QStringLiteral("Data stream shutdown")), 0);
    }

    void serverThatStopsEndsTheReader()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        Reader reader(device.address());
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, AllStreams), EventuallyMs);
        device.stop();
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("Data Stream Exit End")) == 1, EventuallyMs);
        QVERIFY(!reader.streams->running());
        // A stream that breaks off without a stop request is a failure, unlike a shutdown, which
        // leaves failed() false.
        QVERIFY(reader.streams->failed());
        const QStringList lines = log.messages();
        const auto broken = lines.indexOf(QStringLiteral("Data stream shutdown before waiting for next event"));
        QVERIFY(broken >= 0);
        // If the exit line were missing, indexOf() would return -1 and the comparison would fail,
        // so this checks its presence as well as the order.
        QVERIFY(broken < lines.indexOf(QStringLiteral("Data Stream Exit Start")));
    }

    // The device accepts the streams but sends nothing, so the reader's own timeout has to end the
    // run, and it has to be shorter than EventuallyMs for the wait to succeed.
    void silentDeviceTimesOut()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        Reader reader(device.address());
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("Data Stream Exit End")) == 1, EventuallyMs);
        QCOMPARE(log.count(QStringLiteral("Data Stream Timeout")), 1);
        QVERIFY(reader.streams->failed());
        QVERIFY(!reader.streams->running());
    }

    void shutdownDuringAStreamEndsInTime()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        // On the heap, yet destroyed only at the end of the test, where the destructor calls the
        // stop again with both pointers already null.
        auto reader = std::make_unique<Reader>(device.address());
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, AllStreams), EventuallyMs);
        std::atomic<bool> feeding = true;
        std::thread feeder([&] {
            for (quint64 t = 1; feeding; ++t) {
                device.publish(liveMessage(t, {{1, double(t)}}));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // More than ten live signals show that the run is well past its start and in the middle of
        // reading.
        QTRY_VERIFY_WITH_TIMEOUT(reader->live.size() > 10, EventuallyMs);
        // Copies, because the stop clears the originals. They are compared with null afterwards
        // and not dereferenced.
        DataStreams* streams = reader->streams;
        QThread* thread = reader->thread;
        // The feeder is still publishing here, so the stop has to succeed against a steady flow of
        // messages and not just on a quiet stream.
        stopDataStreamThread(reader->streams, reader->thread);
        feeding = false;
        feeder.join();
        QVERIFY(streams && thread);
        QVERIFY(!reader->streams && !reader->thread);
        QCOMPARE(log.count(QStringLiteral("Data Stream Exit End")), 1);
        QCOMPARE(log.count(QStringLiteral("Data Stream Timeout")), 0);
        // That line belongs to streams that break off unasked; a requested stop must not log it.
        QCOMPARE(log.count(QStringLiteral("Data stream shutdown before")), 0);
    }

    void canMonitorFedAcrossThreads()
    {
        sim::DeviceService device;
        QVERIFY(device.listen());
        CanMessageListModel monitor;
        auto* streams = new DataStreams(device.address());
        // Goes without the relay: the explicit queued connection makes addMessage() run on the
        // test thread, where the model lives, although the signal comes from the reader's thread.
        QVERIFY(connect(streams, &DataStreams::canMessageReceived, &monitor, &CanMessageListModel::addMessage,
                        Qt::QueuedConnection));
        QThread* thread = startDataStreamThread(streams);
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, {Stream::CanFrames}), EventuallyMs);
        api::CANRxMsgGroup frames;
        // CAN2 is sent first, so the expected CAN1, CAN2 shows that the model sorts its devices.
        for (const auto& [bus, id] : {std::pair{"CAN2", 7u}, std::pair{"CAN1", 0x100u}}) {
            api::CANBusMsg* frame = frames.add_msgs()->mutable_msg();
            frame->set_device(bus);
            frame->set_id(id);
            frame->set_data("\x01\x02");
        }
        device.publish(frames);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.count(), 2, EventuallyMs);
        QCOMPARE(monitor.devices(), (QStringList{"CAN1", "CAN2"}));
        QCOMPARE(monitor.index(0, 3).data(CanMessageListModel::ValueRole).toUInt(), 2u);
        stopDataStreamThread(streams, thread);
    }

    void unaryCallNeedsAReadyConnection()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        TestConnection connection(device.address());
        QSignalSpy downloaded(&connection, &CommunicationsCommon::preferencesDownloaded);
        api::VersionValue version;

        // Three stages: no connection at all, a channel that is not READY, and a READY one. In the
        // first two, calls must return without reaching the device, logging or emitting anything.
        connection.setPresent(false);
        QVERIFY(!connection.call(&api::BackendServiceCommon::Stub::GetVersion, google::protobuf::Empty(), &version,
                                 QStringLiteral("GetVersion")));
        connection.downloadPreferences();

        // A new channel is idle, then connecting: not READY.
        connection.setPresent(true);
        connection.downloadPreferences();
        QVERIFY(!connection.call(&api::BackendServiceCommon::Stub::GetVersion, google::protobuf::Empty(), &version,
                                 QStringLiteral("GetVersion")));
        QCOMPARE(downloaded.size(), 0);
        QVERIFY(log.messages().isEmpty());

        QVERIFY(connection.connectNow());
        QVERIFY(!connection.call(&api::BackendServiceCommon::Stub::GetVersion, google::protobuf::Empty(), &version,
                                 QStringLiteral("GetVersion")));
        // 12 is gRPC's UNIMPLEMENTED, as this device has no GetVersion, and the error text after
        // it is empty, hence the space at the end. Comparing the whole list shows that the earlier
        // stages logged nothing.
        QCOMPARE(log.messages(), QStringList{QStringLiteral("GetVersion rpc failed.  12 ")});
    }

    void preferencesRoundTrip()
    {
        LogCapture log;
        sim::DeviceService device;
        QVERIFY(device.listen());
        TestConnection connection(device.address());
        QVERIFY(connection.connectNow());
        QSignalSpy downloaded(&connection, &CommunicationsCommon::preferencesDownloaded);

        // The length is given because of the zero byte inside; 19 also takes in the zero that ends
        // the literal. The 0xff is not valid UTF-8, so a detour through text would change the
        // data.
        const QByteArray preferences("SQLite format 3\0\xff\x01", 19);
        connection.uploadPreferences(preferences);
        // No waiting needed: the upload returns after the device has answered.
        QCOMPARE(device.preferences(), preferences);
        QCOMPARE(log.messages(), QStringList{QStringLiteral("Uploading preferences...")});

        // Different data from the upload, so the download cannot pass by returning what was sent
        // before.
        device.setPreferences(QByteArray("other"));
        connection.downloadPreferences();
        QCOMPARE(downloaded.size(), 1);
        QCOMPARE(downloaded.at(0).at(0).toByteArray(), QByteArray("other"));
    }

    void unaryCallEndsAtItsDeadline()
    {
        LogCapture log;
        SlowDevice device;
        QVERIFY(device.listen());
        TestConnection connection(device.address());
        QVERIFY(connection.connectNow());
        api::VersionValue version;
        // The test sets no limit itself. The call returns because callUnary() gives it a deadline;
        // without one it would hang here, as the device waits for the caller.
        QVERIFY(!connection.call(&api::BackendServiceCommon::Stub::GetVersion, google::protobuf::Empty(), &version,
                                 QStringLiteral("GetVersion")));
        QCOMPARE(log.count(QStringLiteral("GetVersion rpc failed.")), 1);
        // The log line carries the gRPC text followed by the numeric status code, 4 for an
        // exceeded deadline.
        QCOMPARE(log.count(QStringLiteral("Deadline Exceeded %1").arg(int(grpc::StatusCode::DEADLINE_EXCEEDED))), 1);
    }

    void dataRateCountsLiveBatches()
    {
        sim::DeviceService device;
        QVERIFY(device.listen());
        TestConnection connection(device.address());
        Reader reader(device.address());
        connection.setReader(reader.streams);
        QSignalSpy rate(&connection, &CommunicationsCommon::liveDataRateHzChanged);
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(device, {Stream::LiveValues}), EventuallyMs);
        for (int i = 0; i < 24; ++i) // and the start event
            device.publish(liveMessage(quint64(i), {}));
        // 24 messages and the start event. All have to arrive before the rate is taken, or the
        // first figure would be too low.
        QTRY_COMPARE_WITH_TIMEOUT(reader.live.size(), 25, EventuallyMs);

        connection.updateDataRate();
        // The rate is the number of live messages since the previous update, not divided by the
        // time that passed. The first call gives 25, and the next, with nothing new, gives 0.
        QCOMPARE(connection.liveDataRateHz(), 25.f);
        connection.updateDataRate();
        QCOMPARE(connection.liveDataRateHz(), 0.f);
        connection.updateDataRate();
        // The third update gives 0 again and emits nothing: the signal reports changes, not
        // updates.
        QCOMPARE(rate.size(), 2);
        QCOMPARE(rate.at(0).at(0).toFloat(), 25.f);
        QCOMPARE(rate.at(1).at(0).toFloat(), 0.f);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstDataStreams)
#include "tst_datastreams.moc"
