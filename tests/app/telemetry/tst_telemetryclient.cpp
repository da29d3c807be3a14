/*
 * Runs the telemetry client against a simulated service in the same process and checks login,
 * frame decoding, error reports and the data rate. Each case gets a new service and a new client
 * that already holds the matching host and credentials. Most frame cases build an envelope by hand
 * or with the simulator, connect with connectClient() and pass the bytes to deliver(), which
 * returns the resulting batches. A batch is a signal with two arguments, the timestamp and the
 * list of channel values. An unreadable envelope gives an error, while unreadable content inside a
 * sound envelope gives an empty batch.
 */
#include <QSignalSpy>
#include <QtTest>

#include <lz4.h>

#include <cmath>
#include <string>

#include "SignalWait.h"
#include "links/TelemetryClient.h"
#include "TelemetryFrame.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "telemetry.pb.h"

using vireloop::test::EventuallyMs;
using Batch = QList<std::pair<KorvanId, QVariant>>;

namespace {

// 16777316 is 0x01000064: the version sits in bit 24 and up, the base 100 in the low bits.
constexpr quint32 engineSpeed = 16777316u; // base 100, version 1
// 553648130 is 0x21000002: bit 29, version 1 and base 2.
constexpr quint32 eventId = 553648130u; // bit 29: event, base 2
constexpr quint32 bit31Id = 0x80000001u; // reserved bit set
constexpr quint32 stringId = 0xC1000005u; // string and reserved bits
// Needs more than 32 bits: cut to 32 bits it would become 5, and the comparison would fail.
constexpr quint64 timestamp = (quint64(1) << 40) + 5;

api::TelemetryContent sampleContent()
{
    api::TelemetryContent content;
    content.set_timestampms(timestamp);
    const auto add = [&](quint32 id, double value) {
        api::ChannelUpdate* update = content.add_channels();
        update->set_channel_id(id);
        update->set_value(value);
    };
    add(engineSpeed, 1234.5);
    add(eventId, 1);
    // Negative zero equals 0.0 in a comparison, so framesGiveExactBatches() tests its sign
    // separately.
    add(bit31Id, -0.0);
    add(stringId, 7);
    add(engineSpeed, 1240); // repeats stay
    // An entry with id 0 and value 0 must still count as a channel and not vanish.
    add(0, 0);
    return content;
}

// Builds the outer message directly, so that a case can combine type, payload and raw size in ways
// that do not fit together. In the cases below type 0 carries plain content and type 1 an LZ4
// block.
QByteArray envelope(quint32 type, const QByteArray& payload, quint32 rawSize)
{
    api::TelemetryUpdate update;
    update.set_payloadtype(type);
    update.set_payload(payload.constData(), size_t(payload.size()));
    update.set_payloadrawsize(rawSize);
    const std::string bytes = update.SerializeAsString();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray lz4Block(const QByteArray& bytes)
{
    // The bound is the worst-case size, so compression cannot run out of room; the resize then
    // cuts the buffer to the bytes really written. An LZ4 block does not record its uncompressed
    // length, which is why the envelope carries the raw size.
    QByteArray block(LZ4_compressBound(int(bytes.size())), Qt::Uninitialized);
    block.resize(LZ4_compress_default(bytes.constData(), block.data(), int(bytes.size()), int(block.size())));
    return block;
}

QByteArray contentBytes(const api::TelemetryContent& content)
{
    const std::string bytes = content.SerializeAsString();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

sim::TelemetryService::Options quietService()
{
    sim::TelemetryService::Options options;
    // The umlauts make the UTF-8 encoding of the header visible, and the colon in the password
    // shows that the separator between user and password is not escaped.
    options.user = QStringLiteral("J\u00fcrgen");
    options.password = QStringLiteral("p\u00e4ss:word");
    options.rate = 0; // the tests send every frame themselves
    return options;
}

} // namespace

class TestTelemetryClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handshakeCarriesPathAndHeaders();
    void framesGiveExactBatches_data();
    void framesGiveExactBatches();
    void framesWithoutContentGiveEmptyBatches_data();
    void framesWithoutContentGiveEmptyBatches();
    void unreadableContentDeliversNoValue_data();
    void unreadableContentDeliversNoValue();
    void unreadableEnvelopeIsAnError_data();
    void unreadableEnvelopeIsAnError();
    void wrongPasswordIsRefused();
    void connectionCyclesAnnounceEachChange();
    void hostNotFoundNamesTheHostSetting();
    void lineBreakInCredentialsIsRefused_data();
    void lineBreakInCredentialsIsRefused();
    void dataRateAfterKnownByteCount();
    void simulatedStreamArrives();

private:
    // Connects m_client to m_service and waits until the service has the subscriber.
    void connectClient();
    // Sends one frame and returns the batches that it produced.
    QList<QList<QVariant>> deliver(const QByteArray& frame);

    std::unique_ptr<sim::TelemetryService> m_service;
    std::unique_ptr<TelemetryClient> m_client;
};

void TestTelemetryClient::init()
{
    m_service = std::make_unique<sim::TelemetryService>(quietService());
    // Port 0 lets the system pick a free port, so host() can be read only after listen().
    QVERIFY(m_service->listen(0));
    m_client = std::make_unique<TelemetryClient>();
    m_client->set_host(m_service->host());
    m_client->set_username(m_service->options().user);
    m_client->set_password(m_service->options().password);
}

void TestTelemetryClient::cleanup()
{
    // The client goes first, so that it does not see its service vanish while it is still
    // connected.
    m_client.reset();
    m_service.reset();
}

void TestTelemetryClient::connectClient()
{
    // Both spies exist before the login starts, so no signal is missed. The two sides finish
    // independently, hence a separate wait for each. A failed check here returns only from this
    // helper, not from the calling case.
    QSignalSpy subscribed(m_service.get(), &sim::TelemetryService::subscribed);
    QSignalSpy connected(m_client.get(), &TelemetryClient::connectedChanged);
    m_client->loginAndConnect();
    QVERIFY(connected.wait(EventuallyMs));
    QCOMPARE(connected.first().first().toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(subscribed.count(), 1, EventuallyMs);
}

QList<QList<QVariant>> TestTelemetryClient::deliver(const QByteArray& frame)
{
    // The spies are new for each call, so the counts cover this frame alone. The client must be
    // connected before.
    QSignalSpy batches(m_client.get(), &TelemetryClient::liveValuesReceived);
    QSignalSpy errors(m_client.get(), &TelemetryClient::errorOccurred);
    m_service->sendFrame(frame);
    // A frame ends in one batch or one error.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(batches.count() + errors.count(), 1, EventuallyMs); }();
    return QList<QList<QVariant>>(batches.begin(), batches.end());
}

void TestTelemetryClient::handshakeCarriesPathAndHeaders()
{
    connectClient();
    QCOMPARE(m_service->lastRequestPath(), QStringLiteral("/subscribe"));
    QCOMPARE(m_service->lastRequestHeader("X-Service-Type"), QByteArray("telemetry"));
    // The expected bytes are UTF-8: \xc3\xbc is the u umlaut and \xc3\xa4 the a umlaut.
    QCOMPARE(m_service->lastRequestHeader("Authorization"), QByteArray("Bearer J\xc3\xbcrgen:p\xc3\xa4ss:word"));
    QVERIFY(m_client->connected());
}

void TestTelemetryClient::framesGiveExactBatches_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("plain") << sim::encodeTelemetryFrame(sampleContent(), false);
    QTest::newRow("lz4") << sim::encodeTelemetryFrame(sampleContent(), true);
}

void TestTelemetryClient::framesGiveExactBatches()
{
    QFETCH(QByteArray, frame);
    connectClient();
    const auto batches = deliver(frame);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches[0][0].toULongLong(), timestamp);

    const auto values = batches[0][1].value<Batch>();
    const api::TelemetryContent expected = sampleContent();
    // Order, repeated ids and the reserved bits must all survive, so the values are compared by
    // position with the content that was sent.
    QCOMPARE(values.size(), expected.channels_size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(values[i].first.raw(), expected.channels(i).channel_id());
        QCOMPARE(values[i].second.metaType(), QMetaType::fromType<double>());
        QCOMPARE(values[i].second.toDouble(), expected.channels(i).value());
    }
    QVERIFY(values[1].first.event());
    QVERIFY(std::signbit(values[2].second.toDouble()));
}

void TestTelemetryClient::framesWithoutContentGiveEmptyBatches_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Zero bytes are a valid Protobuf message with all fields at their defaults, so this is not a
    // parse error.
    QTest::newRow("zero-length message") << QByteArray();
    QTest::newRow("type 0 without payload") << envelope(0, {}, 0);
    // The payload is readable content, yet an unknown type must keep it from being decoded.
    QTest::newRow("unknown type 7") << envelope(7, contentBytes(sampleContent()), 0);
    QTest::newRow("type 1 raw size 0") << envelope(1, lz4Block(contentBytes(sampleContent())), 0);
}

void TestTelemetryClient::framesWithoutContentGiveEmptyBatches()
{
    QFETCH(QByteArray, frame);
    connectClient();
    const auto batches = deliver(frame);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches[0][0].toULongLong(), 0ull);
    QVERIFY(batches[0][1].value<Batch>().isEmpty());
}

void TestTelemetryClient::unreadableContentDeliversNoValue_data()
{
    QTest::addColumn<QByteArray>("frame");
    const QByteArray content = contentBytes(sampleContent());
    const auto rawSize = quint32(content.size());
    const QByteArray block = lz4Block(content);
    // Cut inside the last value: the fields before it would parse.
    const QByteArray truncated = content.left(content.size() - 3);

    QByteArray corrupt = block;
    corrupt[0] = char(0xFF); // a literal run far beyond the block
    QTest::newRow("corrupt lz4") << envelope(1, corrupt, rawSize);
    // The block decompresses, but to 10 bytes fewer than announced; the next row announces 10 too
    // few, so the output does not fit.
    QTest::newRow("raw size larger than content") << envelope(1, block, rawSize + 10);
    QTest::newRow("raw size smaller than content") << envelope(1, block, rawSize - 10);
    QTest::newRow("raw size above bound") << envelope(1, block, TelemetryClient::maxPayloadRawSize + 1);
    // As a signed 32-bit int, which the LZ4 functions take, this size would be -1.
    QTest::newRow("raw size 4 GiB - 1") << envelope(1, block, 0xFFFFFFFFu);
    QTest::newRow("truncated plain content") << envelope(0, truncated, 0);
    // Here the decompression succeeds and only the parsing of its result fails.
    QTest::newRow("truncated lz4 content") << envelope(1, lz4Block(truncated), quint32(truncated.size()));
}

void TestTelemetryClient::unreadableContentDeliversNoValue()
{
    QFETCH(QByteArray, frame);
    connectClient();
    const auto batches = deliver(frame);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches[0][0].toULongLong(), 0ull);
    QVERIFY(batches[0][1].value<Batch>().isEmpty());
}

void TestTelemetryClient::unreadableEnvelopeIsAnError_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Each byte has the continuation bit set, so the first field tag never ends.
    QTest::newRow("garbage") << QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("truncated envelope") << sim::encodeTelemetryFrame(sampleContent(), false).chopped(5);
    api::TelemetryUpdate update;
    update.set_vehicle_id("ok");
    std::string bytes = update.SerializeAsString();
    // Bytes 0 and 1 are the field tag and the length 2, so index 2 is the "o". The "k" after it is
    // no valid continuation byte.
    bytes[2] = char(0xC3); // a lone lead byte: not UTF-8
    QTest::newRow("vehicle id not UTF-8") << QByteArray(bytes.data(), qsizetype(bytes.size()));
}

void TestTelemetryClient::unreadableEnvelopeIsAnError()
{
    QFETCH(QByteArray, frame);
    connectClient();
    QSignalSpy errors(m_client.get(), &TelemetryClient::errorOccurred);
    // Must be registered before the frame is sent; the case fails if the client does not log this
    // message.
    QTest::ignoreMessage(QtDebugMsg, "Protobuf parse error");
    const auto batches = deliver(frame);
    QVERIFY(batches.isEmpty());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Failed to parse telemetry data"));
}

void TestTelemetryClient::wrongPasswordIsRefused()
{
    m_client->set_password(QStringLiteral("wrong"));
    QSignalSpy rejected(m_service.get(), &sim::TelemetryService::rejected);
    QSignalSpy errors(m_client.get(), &TelemetryClient::errorOccurred);
    QSignalSpy connected(m_client.get(), &TelemetryClient::connectedChanged);
    m_client->loginAndConnect();
    QVERIFY(rejected.wait(EventuallyMs));
    QCOMPARE(rejected.first().first().toInt(), 401);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), EventuallyMs);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Connection refused \u2014 check credentials or server address"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 2, EventuallyMs); // Qt 6.4 reports the closed connection as well
    QVERIFY(!m_client->connected());
    // The client may announce nothing or a single false, but at no time a connected state.
    QVERIFY(connected.count() <= 1);
    QVERIFY(connected.isEmpty() || !connected.first().first().toBool());
}

void TestTelemetryClient::connectionCyclesAnnounceEachChange()
{
    QSignalSpy connected(m_client.get(), &TelemetryClient::connectedChanged);
    m_client->disconnect(); // not connected: nothing
    connectClient();
    m_client->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, EventuallyMs);
    // The service notices the closed connection on its own time; waiting here keeps the old
    // subscriber out of the second cycle.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->subscriberCount(), 0, EventuallyMs);
    connectClient();
    m_service->closeSubscribers(); // the server ends the connection
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 4, EventuallyMs);
    QCOMPARE(connected.count(), 4);
    QList<bool> states;
    for (const auto& args : std::as_const(connected))
        states.append(args.first().toBool());
    // Each change is announced once and in order. The first disconnect() would show up as a
    // leading false.
    QCOMPARE(states, (QList<bool>{true, false, true, false}));
}

void TestTelemetryClient::hostNotFoundNamesTheHostSetting()
{
    // The top-level domain .invalid is reserved and does not resolve. The message repeats the
    // setting as entered, port included.
    m_client->set_host(QStringLiteral("no-such-host.invalid:8765"));
    QSignalSpy errors(m_client.get(), &TelemetryClient::errorOccurred);
    m_client->loginAndConnect();
    QVERIFY(errors.wait(EventuallyMs));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Host not found: no-such-host.invalid:8765"));
}

void TestTelemetryClient::lineBreakInCredentialsIsRefused_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    // User name and password go into a request header, where this line break would begin a second
    // X-Service-Type header.
    QTest::newRow("user name") << QStringLiteral("bob\r\nX-Service-Type: chat") << QStringLiteral("pw");
    QTest::newRow("password") << QStringLiteral("bob") << QStringLiteral("pw\nX: 1");
}

void TestTelemetryClient::lineBreakInCredentialsIsRefused()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    m_client->set_username(username);
    m_client->set_password(password);
    QSignalSpy errors(m_client.get(), &TelemetryClient::errorOccurred);
    m_client->loginAndConnect();
    // Counted without waiting: the refusal is reported before loginAndConnect() returns.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("User name and password must not contain line breaks"));

    // The same client still connects once the settings are sound.
    m_client->set_username(m_service->options().user);
    m_client->set_password(m_service->options().password);
    connectClient();
    QCOMPARE(m_service->lastRequestHeader("X-Service-Type"), QByteArray("telemetry"));
}

void TestTelemetryClient::dataRateAfterKnownByteCount()
{
    // 1 + 2 + 995 bytes of vehicle id, 2 of payload type: 1000 bytes.
    api::TelemetryUpdate update;
    update.set_vehicle_id(std::string(995, 'v'));
    // Type 7 is unknown, so the frame gives one empty batch while its bytes still count.
    update.set_payloadtype(7);
    const std::string bytes = update.SerializeAsString();
    QCOMPARE(bytes.size(), size_t(1000));

    connectClient();
    QSignalSpy rate(m_client.get(), &TelemetryClient::dataRateBitPerSecondChanged);
    QCOMPARE(deliver(QByteArray(bytes.data(), 1000)).size(), 1);
    QVERIFY(rate.wait(EventuallyMs));
    // 1000 bytes are 8000 bits; the expected 16000 bit/s corresponds to counting them over half a
    // second. With no further frame the next change goes down to 0.
    QCOMPARE(rate.first().first().toInt(), 16000);
    QCOMPARE(m_client->dataRateBitPerSecond(), 16000);
    QVERIFY(rate.wait(EventuallyMs));
    QCOMPARE(rate.at(1).first().toInt(), 0);
}

void TestTelemetryClient::simulatedStreamArrives()
{
    sim::TelemetryService::Options options = quietService();
    options.rate = 50;
    options.channels = 30;
    options.lz4 = true;
    // Replaces the silent service from init(). The new one listens on its own port, so the client
    // needs the new host; the credentials stay the same.
    m_service = std::make_unique<sim::TelemetryService>(options);
    QVERIFY(m_service->listen(0));
    m_client->set_host(m_service->host());

    // Created before connecting, so the first frames count as well.
    QSignalSpy batches(m_client.get(), &TelemetryClient::liveValuesReceived);
    connectClient();
    QTRY_VERIFY_WITH_TIMEOUT(batches.count() >= 3, EventuallyMs);
    // A second simulator with the same channel count yields the same ids in the same order, which
    // gives the expected list.
    const sim::VehicleSimulator reference(options.channels);
    quint64 previous = 0;
    for (const auto& args : std::as_const(batches)) {
        const quint64 time = args[0].toULongLong();
        QVERIFY(time >= previous);
        previous = time;
        const auto values = args[1].value<Batch>();
        QVERIFY(values.size() >= options.channels);
        for (int i = 0; i < options.channels; ++i)
            QCOMPARE(values[i].first.raw(), reference.channelIds()[i]);
        // A frame may hold more than the 30 regular channels, but the entries after them must be
        // events.
        for (qsizetype i = options.channels; i < values.size(); ++i)
            QVERIFY(values[i].first.event());
    }
}

VIRELOOP_TEST_MAIN_CORE(TestTelemetryClient)
#include "tst_telemetryclient.moc"
