// What the three service clients do with a peer that accepts the TCP
// connection and never answers, with Disconnect during an attempt, and with a
// message above their bound: each against a real peer on 127.0.0.1.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <functional>
#include <memory>

#include "ChatService.h"
#include "FakeVoiceAudio.h"
#include "LocalHttpServer.h"
#include "SignalWait.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "VoiceService.h"
#include "links/TelemetryClient.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"

using vireloop::test::EventuallyMs;

namespace {

// Names the client a data row is about. makeClient turns it into a live client, and the tests
// branch on it where the three differ.
enum class Kind { Telemetry, Chat, Voice };

// One client behind the operations these tests need. errorSignal is the
// signal through which it reports a failed attempt.
struct Client
{
    // Owns the client. The functions below hold its raw address, so they may be called only while
    // this pointer is set; moving a Client leaves that address unchanged.
    std::unique_ptr<QObject> object;
    std::function<void(const QString& host, const QString& user, const QString& password)> configure;
    std::function<void()> connectToServer;
    std::function<void()> disconnectFromServer;
    std::function<void(int)> setDeadline;
    // Text made by SIGNAL(), which the string-based QSignalSpy constructor takes, so one spy line
    // serves clients of different classes.
    const char* errorSignal;
    // Reports an error on an open connection. It equals errorSignal for telemetry and voice, while
    // chat announces a failed attempt through loginError and this case through errorOccurred.
    const char* connectionErrorSignal;

    // Read by name, since object is held as a plain QObject. A name the class lacks gives an
    // invalid variant and so false: a renamed property shows up as a failing check, not as a
    // compile error.
    [[nodiscard]] bool connected() const { return object->property("connected").toBool(); }
    [[nodiscard]] bool connecting() const { return object->property("connecting").toBool(); }
};

// The operations every client offers under its own names.
template <typename C>
Client adapt(C* object, decltype(Client::configure) configure, void (C::*connectToServer)(),
             void (C::*disconnectFromServer)(), const char* errorSignal)
{
    Client client;
    // Ownership passes here. makeClient allocates with new and keeps the bare pointer just for its
    // configure lambda.
    client.object.reset(object);
    client.configure = std::move(configure);
    // Captures object by value and not the local client, whose address would not outlast the
    // return. The member pointer hides the method's name: telemetry passes loginAndConnect, the
    // other two connectToServer.
    client.connectToServer = [object, connectToServer] { (object->*connectToServer)(); };
    client.disconnectFromServer = [object, disconnectFromServer] { (object->*disconnectFromServer)(); };
    client.setDeadline = [object](int ms) { object->setConnectDeadlineMs(ms); };
    client.errorSignal = errorSignal;
    client.connectionErrorSignal = SIGNAL(errorOccurred(QString));
    return client;
}

// The audio goes to the voice client alone, by address. It is a member of the test class, so it
// outlives the Client that is local to a test function.
Client makeClient(Kind kind, vireloop::test::FakeVoiceAudio& audio)
{
    switch (kind) {
    case Kind::Telemetry: {
        auto* telemetry = new TelemetryClient;
        return adapt(
            telemetry,
            [telemetry](const QString& host, const QString& user, const QString& password) {
                telemetry->set_host(host);
                telemetry->set_username(user);
                telemetry->set_password(password);
            },
            &TelemetryClient::loginAndConnect, &TelemetryClient::disconnect, SIGNAL(errorOccurred(QString)));
    }
    case Kind::Chat: {
        auto* text = new TextClient;
        return adapt(
            text,
            [text](const QString& host, const QString& user, const QString& password) {
                text->set_textHost(host);
                text->set_textUsername(user);
                text->set_textPassword(password);
                // configure has no parameter for a display name, so chat gets a fixed one.
                text->set_textDisplayName(QStringLiteral("Ann"));
            },
            &TextClient::connectToServer, &TextClient::disconnectFromServer, SIGNAL(loginError(QString)));
    }
    case Kind::Voice: {
        auto* voice = new VoiceClient(&audio);
        return adapt(
            voice,
            [voice](const QString& host, const QString& user, const QString& password) {
                voice->set_voiceHost(host);
                voice->set_voiceUsername(user);
                voice->set_voicePassword(password);
            },
            &VoiceClient::connectToServer, &VoiceClient::disconnectFromServer, SIGNAL(errorOccurred(QString)));
    }
    }
    // Reached only with a value outside the enum. The result has a null object and empty
    // functions, so nothing may be called on it.
    return {};
}

// A peer that accepts TCP connections and never says a word; for the chat
// row "handshake" it answers the validation and then falls silent.
class SilentPeer
{
public:
    // Starts one of two servers and leaves the other closed: the bare TCP server that holds its
    // sockets, or the HTTP server whose handler answers a single path.
    explicit SilentPeer(bool answersValidation)
        : m_http([](QTcpSocket* connection, const sim::HttpRequest& request) {
            // A request for another path, such as the WebSocket handshake, goes unanswered here,
            // which leaves the client waiting.
            if (request.url.path() == QLatin1String("/validate"))
                sim::LocalHttpServer::respond(connection, 200, R"({"ok":true})");
        })
        , m_answersValidation(answersValidation)
    {
        if (m_answersValidation) {
            m_listening = m_http.listen();
        } else {
            // No port is given, so the system picks a free one and host() reads it back.
            m_listening = m_tcp.listen(QHostAddress::LocalHost);
            QObject::connect(&m_tcp, &QTcpServer::newConnection, &m_tcp, [this] {
                // One newConnection signal may stand for several waiting sockets, so the queue is
                // drained. The sockets are kept to be counted; nothing is read from or written to
                // them.
                while (QTcpSocket* connection = m_tcp.nextPendingConnection())
                    m_held.append(connection);
            });
        }
    }

    [[nodiscard]] bool listening() const { return m_listening; }
    // Meaningful only after a successful listen, because the port is not known earlier; the tests
    // check listening() first.
    [[nodiscard]] QString host() const
    {
        return m_answersValidation ? m_http.hostAndPort()
                                   : QStringLiteral("127.0.0.1:%1").arg(m_tcp.serverPort());
    }
    // Connections accepted here that the client has not closed yet; null
    // for the peer that answers validation.
    [[nodiscard]] int openConnections() const
    {
        // Counted afresh from the socket states on each call. They change while the event loop
        // runs, hence the polling macros around the callers.
        int open = 0;
        for (QTcpSocket* connection : m_held)
            open += connection->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }
    // Sockets are never taken off the list, so closed connections count too: a client that dialled
    // twice would show as 2.
    [[nodiscard]] int accepted() const { return int(m_held.size()); }
    // Guards the counting checks. When m_http does the accepting, the list stays empty and an
    // expected count of 1 would never be reached.
    [[nodiscard]] bool countsConnections() const { return !m_answersValidation; }

private:
    QTcpServer m_tcp;
    QList<QTcpSocket*> m_held; // children of m_tcp
    sim::LocalHttpServer m_http;
    bool m_answersValidation;
    bool m_listening = false;
};

// Chat has two rows because its attempt passes through two stages, the HTTP validation and then
// the handshake, and silence at either one must end it.
void silentPeerRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("answersValidation");
    QTest::newRow("telemetry") << Kind::Telemetry << false;
    QTest::newRow("voice") << Kind::Voice << false;
    QTest::newRow("chat validation") << Kind::Chat << false;
    QTest::newRow("chat handshake") << Kind::Chat << true;
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the anonymous
// namespace. It lets Kind travel through the data columns.
Q_DECLARE_METATYPE(Kind)

class TstConnectionLimits : public QObject
{
    Q_OBJECT

    vireloop::test::FakeVoiceAudio m_audio;

private slots:
    // The timeout test runs with its own 300 ms and would not notice a changed default, so the
    // constants are pinned here.
    void deadlinesAreTenSeconds()
    {
        QCOMPARE(TelemetryClient::connectDeadlineMs, 10000);
        QCOMPARE(TextClient::connectDeadlineMs, 10000);
        QCOMPARE(VoiceClient::connectDeadlineMs, 10000);
    }

    void silentPeerTimesOut_data() { silentPeerRows(); }

    // The attempt ends with one "Connection timed out", its connection to the
    // peer closed, and the client can start the next one.
    void silentPeerTimesOut()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, answersValidation);
        SilentPeer peer(answersValidation);
        QVERIFY(peer.listening());
        Client client = makeClient(kind, m_audio);
        client.configure(peer.host(), QStringLiteral("user"), QStringLiteral("secret"));
        // Cuts the wait from 10000 ms to 300 ms. EventuallyMs, the limit of the waits below, has
        // to stay longer than this.
        client.setDeadline(300);
        QSignalSpy errors(client.object.get(), client.errorSignal);
        // Made before connecting: the client is already connecting when connectToServer returns,
        // so a later spy would miss the first change.
        QSignalSpy connecting(client.object.get(), SIGNAL(connectingChanged(bool)));

        client.connectToServer();
        QVERIFY(client.connecting());
        QVERIFY(errors.wait(EventuallyMs));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Connection timed out"));
        QVERIFY(!client.connecting());
        QVERIFY(!client.connected());
        // One change to true at the start and one back to false at the timeout; a third would mean
        // the flag flickered.
        QCOMPARE(connecting.count(), 2);
        if (peer.countsConnections()) {
            QCOMPARE(peer.accepted(), 1);
            // The peer learns of the close through its own socket events, so the count is polled
            // and not read once.
            QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, EventuallyMs);
        }

        // The same client tries again without being configured anew. wait() needs a fresh
        // emission, so the first error cannot satisfy it, and the total becomes 2.
        client.connectToServer();
        QVERIFY(client.connecting());
        QVERIFY(errors.wait(EventuallyMs));
        QCOMPARE(errors.count(), 2);
        QVERIFY(!client.connecting());
    }

    void disconnectCancelsTheAttempt_data() { silentPeerRows(); }

    // Disconnect ends the attempt at once and silently; no deadline is left
    // running to report later.
    void disconnectCancelsTheAttempt()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, answersValidation);
        SilentPeer peer(answersValidation);
        QVERIFY(peer.listening());
        Client client = makeClient(kind, m_audio);
        client.configure(peer.host(), QStringLiteral("user"), QStringLiteral("secret"));
        QSignalSpy errors(client.object.get(), client.errorSignal);
        client.connectToServer();
        QVERIFY(client.connecting());
        // Waits until the peer holds the socket, so that the disconnect meets an open TCP
        // connection whose closing can be observed below.
        if (peer.countsConnections())
            QTRY_COMPARE_WITH_TIMEOUT(peer.accepted(), 1, EventuallyMs);
        client.disconnectFromServer();
        // No event loop turn lies between the two calls, so disconnectFromServer must clear the
        // state before it returns.
        QVERIFY(!client.connecting());
        QVERIFY(!client.connected());
        if (peer.countsConnections())
            QTRY_COMPARE_WITH_TIMEOUT(peer.openConnections(), 0, EventuallyMs);
        QVERIFY(errors.isEmpty());
    }

    void chatMessageAtTheBoundArrives()
    {
        sim::ChatService service;
        QVERIFY(service.listen());
        Client client = makeClient(Kind::Chat, m_audio);
        client.configure(service.hostAndPort(), service.username(), service.password());
        auto& text = static_cast<TextClient&>(*client.object);
        QSignalSpy connected(&text, &TextClient::connectedChanged);
        text.connectToServer();
        QVERIFY(connected.wait(EventuallyMs));
        const QString frame = QStringLiteral(R"({"name":"Bob","msg":"%1"})");
        // The frame has 25 characters, of which the placeholder's 2 vanish, leaving 23 around the
        // text. Filling with bound - 25 + 2 letters therefore gives exactly the bound.
        const QString full = frame.arg(QString(qsizetype(TextClient::maxMessageBytes) - frame.size() + 2, 'x'));
        // The bound counts bytes. The text is plain ASCII, so characters and UTF-8 bytes agree;
        // this check guards the arithmetic above.
        QCOMPARE(quint64(full.toUtf8().size()), TextClient::maxMessageBytes);
        service.sendToAll(full);
        QTRY_COMPARE_WITH_TIMEOUT(text.messageHistory()->rowCount(), 1, EventuallyMs);
        QVERIFY(text.connected());
    }

    void oversizedMessageClosesTheConnection_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("telemetry") << Kind::Telemetry;
        QTest::newRow("chat") << Kind::Chat;
        QTest::newRow("voice") << Kind::Voice;
    }

    // One byte above the bound: one error, the connection closed, nothing of
    // the message taken in; the next connection carries messages again.
    void oversizedMessageClosesTheConnection()
    {
        QFETCH(Kind, kind);
        sim::TelemetryService::Options options;
        // The delivery counts below are exact, 0 and then 1, so a frame that a service sent
        // unasked would break them.
        options.rate = 0;
        sim::TelemetryService telemetryService(options);
        sim::ChatService chatService;
        sim::VoiceService voiceService;
        voiceService.setMode(sim::VoiceService::Mode::Silent);
        // All three listen in each row, so the closing calls at the end need no branch on kind.
        QVERIFY(telemetryService.listen() && chatService.listen() && voiceService.listen());

        Client client = makeClient(kind, m_audio);
        // Set in the switch. The send lambdas capture it by reference and read it when called, so
        // it must live as long as they do.
        quint64 bound = 0;
        // Sends one message one byte above the bound, or a small valid one.
        std::function<void(bool oversized)> send;
        QObject* object = client.object.get();
        const char* deliveredSignal = nullptr;
        switch (kind) {
        case Kind::Telemetry:
            client.configure(telemetryService.host(), options.user, options.password);
            bound = TelemetryClient::maxMessageBytes;
            // An empty message is a valid envelope without content.
            send = [&](bool oversized) {
                telemetryService.sendFrame(oversized ? QByteArray(qsizetype(bound) + 1, '\0') : QByteArray());
            };
            // String signatures are matched at run time, so the types must be spelled as the
            // client's signal declares them.
            deliveredSignal = SIGNAL(liveValuesReceived(qulonglong,QList<std::pair<KorvanId,QVariant>>));
            break;
        case Kind::Chat:
            client.configure(chatService.hostAndPort(), chatService.username(), chatService.password());
            bound = TextClient::maxMessageBytes;
            send = [&](bool oversized) {
                const QString frame = QStringLiteral(R"({"name":"Bob","msg":"%1"})");
                // For the small message 64 - 25 + 2 = 41 letters join the 23 fixed characters, 64
                // in all.
                const qsizetype size = oversized ? qsizetype(bound) + 1 : 64;
                chatService.sendToAll(frame.arg(QString(size - frame.size() + 2, 'x')));
            };
            deliveredSignal = SIGNAL(messageReceived(QString));
            break;
        case Kind::Voice:
            client.configure(voiceService.hostAndPort(), voiceService.username(), voiceService.password());
            bound = VoiceClient::maxMessageBytes;
            send = [&](bool oversized) {
                voiceService.sendToAll(QByteArray(oversized ? qsizetype(bound) + 1 : 64, '\x7f'));
            };
            deliveredSignal = SIGNAL(binaryMessageReceived(QByteArray));
            break;
        }
        if (kind == Kind::Voice) {
            // Voice passes nothing on without its codecs; count what the
            // socket delivers instead.
            object = client.object->findChild<QWebSocket*>();
            // The socket has to exist as a child before the first connection, since the delivery
            // spy attaches to it now.
            QVERIFY(object);
        }
        QSignalSpy connected(client.object.get(), SIGNAL(connectedChanged(bool)));
        QSignalSpy errors(client.object.get(), client.connectionErrorSignal);
        QSignalSpy delivered(object, deliveredSignal);

        client.connectToServer();
        QVERIFY(connected.wait(EventuallyMs));
        QVERIFY(client.connected());
        send(true);
        // The client was connected, so the next change is the drop to false. By the time wait()
        // returns, the error must have been reported too.
        QVERIFY(connected.wait(EventuallyMs));
        QVERIFY(!client.connected());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Message too large \u2014 connection closed"));
        QCOMPARE(delivered.count(), 0);
        if (kind == Kind::Chat)
            QCOMPARE(static_cast<TextClient&>(*client.object).messageHistory()->rowCount(), 0);

        // A connection that ends otherwise is no size error, although Qt
        // still holds the earlier close code.
        client.connectToServer();
        QVERIFY(connected.wait(EventuallyMs));
        send(false);
        // Counts from the creation of the spy, so exactly 1 also shows that the oversized message
        // was not delivered late.
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, EventuallyMs);
        // The client of this row is connected to just one of the three services.
        telemetryService.closeSubscribers();
        chatService.closeAll();
        voiceService.closeAll();
        QVERIFY(connected.wait(EventuallyMs));
        QVERIFY(!client.connected());
        // Still the error of the oversized message: an ordinary close by the server must not add
        // one.
        QCOMPARE(errors.count(), 1);
    }
};

VIRELOOP_TEST_MAIN(TstConnectionLimits)
#include "tst_connectionlimits.moc"
