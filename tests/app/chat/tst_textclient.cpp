/*
 * Drives a TextClient against a ChatService object owned by each test and checks login, message
 * exchange, history and loss of connection. A test starts listening, lets configure() copy the
 * service's address and credentials into the client, and then connects; login is an HTTP
 * validation request followed by a WebSocket. Results arrive through the event loop, so the tests
 * wait on signal spies or retrying macros instead of reading state straight away. The history
 * model is compared as plain Row values taken out by rows().
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

#include "ChatService.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "links/TextClient.h"

using sim::ChatService;
using vireloop::test::EventuallyMs;

namespace {

// Only fills in settings and opens nothing, so a test can still overwrite a single value before it
// connects, as loginFailures() does with the password and the host.
void configure(TextClient& client, const ChatService& service, const QString& displayName)
{
    client.set_textHost(service.hostAndPort());
    client.set_textUsername(service.username());
    client.set_textPassword(service.password());
    client.set_textDisplayName(displayName);
    client.set_textUseSSL(false);
}

// The spy has to exist before the connection attempt or it would miss the signal. wait() ends on a
// connectedChanged of either value, so the property is read as well; a login that fails without
// that signal returns false only after the full EventuallyMs.
bool connectClient(TextClient& client)
{
    QSignalSpy connected(&client, &TextClient::connectedChanged);
    client.connectToServer();
    return connected.wait(EventuallyMs) && client.connected();
}

// The defaulted operator compares sender, text and mark together, which lets QCOMPARE work on a
// Row and on a whole QList of them.
struct Row
{
    QString sender;
    QString text;
    bool isOwn;
    bool operator==(const Row&) const = default;
};

// Reads through the roles a view would use and returns a snapshot, so rows added to the model
// later do not show up in the result.
QList<Row> rows(const ChatMessageModel& model)
{
    QList<Row> result;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        result.append({index.data(ChatMessageModel::SenderNameRole).toString(),
                       index.data(ChatMessageModel::TextRole).toString(),
                       index.data(ChatMessageModel::IsOwnRole).toBool()});
    }
    return result;
}

// QCOMPARE finds this overload through its argument type and prints the result on a mismatch, for
// example "Bob: hi (other)". It releases the text with delete[], hence qstrdup. Passing all
// strings to one arg() call keeps a percent marker inside a message from being replaced.
char* toString(const Row& row)
{
    return qstrdup(QStringLiteral("%1: %2 (%3)").arg(row.sender, row.text, row.isOwn ? "own" : "other").toUtf8());
}

} // namespace

class TstTextClient : public QObject
{
    Q_OBJECT

private slots:
    void validatesThenOpensTheSocket()
    {
        ChatService service;
        QVERIFY(service.listen());
        TextClient client;
        configure(client, service, QStringLiteral("Ann Lee"));
        QVERIFY(connectClient(client));
        const sim::HttpRequest validate = service.lastValidateRequest();
        // The service records the validation request, so its path and headers can still be checked
        // after the socket is open.
        QCOMPARE(validate.url.path(), QStringLiteral("/validate"));
        QCOMPARE(validate.header("Authorization"), QByteArray("Bearer vehicle:chat-secret"));
        QCOMPARE(validate.header("Content-Type"), QByteArray("application/json"));
        // The space in the name shows that a display name reaches the service's member list
        // unchanged.
        QCOMPARE(service.memberNames(), QStringList{QStringLiteral("Ann Lee")});
    }

    // The status column also selects the setup: 0 keeps the service's own answer, a positive value
    // makes it reply with that status and body, and -1 sends the client to an address other than
    // the service's.
    void loginFailures_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("no display name") << ""
                                         << "chat-secret" << 0 << QByteArray() << "Missing connection parameters";
        QTest::newRow("wrong password") << "Ann"
                                        << "guess" << 0 << QByteArray() << "Invalid credentials";
        // This row and the next three cover replies without a usable error text: an empty string,
        // a number, an array as the root and no body. Each must end in the general message, not in
        // a blank one.
        QTest::newRow("empty error") << "Ann"
                                     << "chat-secret" << 403 << QByteArray(R"({"error":""})") << "Connection failed";
        QTest::newRow("number error") << "Ann"
                                      << "chat-secret" << 403 << QByteArray(R"({"error":5})") << "Connection failed";
        QTest::newRow("array body") << "Ann"
                                    << "chat-secret" << 500 << QByteArray(R"(["no"])") << "Connection failed";
        QTest::newRow("empty body") << "Ann"
                                    << "chat-secret" << 500 << QByteArray() << "Connection failed";
        // The password becomes part of the Authorization header, where a line break would end that
        // header and begin another. The client has to answer with its own message for such input.
        QTest::newRow("line break") << "Ann"
                                    << "chat-secret\r\nX-Service-Type: voice" << 0 << QByteArray()
                                    << "User name and password must not contain line breaks";
        QTest::newRow("unreachable") << "Ann"
                                     << "chat-secret" << -1 << QByteArray() << "Connection failed";
        // Validation passes but the WebSocket handshake is refused.
        QTest::newRow("socket refused") << "Ann"
                                        << "guess" << 200 << QByteArray()
                                        << "Connection refused \u2014 check credentials or server address";
    }

    void loginFailures()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ChatService service;
        QVERIFY(service.listen());
        if (status > 0)
            service.setValidateAnswer(status, body);
        TextClient client;
        configure(client, service, displayName);
        // Comes after configure(), which has just stored the valid password.
        client.set_textPassword(password);
        if (status < 0)
            client.set_textHost(QStringLiteral("127.0.0.1:1"));
        // Both spies are in place before the attempt because an error may be raised inside
        // connectToServer() itself. For the same reason the test below retries on the spy's count:
        // wait() would only notice a later emission.
        QSignalSpy errors(&client, &TextClient::loginError);
        QSignalSpy connected(&client, &TextClient::connectedChanged);
        client.connectToServer();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), EventuallyMs);
        QCOMPARE(errors.first().first().toString(), error);
        // A failed login must not emit connectedChanged at all, not even with false.
        QVERIFY(connected.isEmpty());
        // Holds for the refused socket too, where validation has already passed.
        QVERIFY(service.memberNames().isEmpty());
    }

    // Two members: every message comes back to both, marked as the own one
    // only for its sender, and the history keeps arrival order.
    void messagesTravelWithTheirSenders()
    {
        ChatService service;
        QVERIFY(service.listen());
        TextClient ann;
        TextClient bob;
        // Checks the model's signals and indexes on every change and reports a violation as a test
        // failure. It is declared after the client, so it is destroyed before the model it
        // watches.
        QAbstractItemModelTester annTester(ann.messageHistory(),
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
        configure(ann, service, QStringLiteral("Ann"));
        configure(bob, service, QStringLiteral("Bob"));
        QVERIFY(connectClient(ann));
        QVERIFY(connectClient(bob));

        const QDateTime sent = QDateTime::currentDateTime();
        ann.sendMessage(QStringLiteral("hello <b>Bob</b>"));
        // No event loop has run since the send, so a count of 0 proves that sending adds no local
        // row. Ann's own message appears once the service returns it.
        QCOMPARE(ann.messageHistory()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(bob.messageHistory()->rowCount(), 1, EventuallyMs);
        // Bounding the time between the moment before sending and now shows that it is set on
        // arrival; an invalid QDateTime would fail the lower bound.
        const QDateTime arrived = bob.messageHistory()->index(0).data(ChatMessageModel::ArrivalTimeRole).toDateTime();
        QVERIFY(arrived >= sent && arrived <= QDateTime::currentDateTime());
        QCOMPARE(bob.messageHistory()->roleNames().value(ChatMessageModel::ArrivalTimeRole), QByteArray("arrivalTime"));
        // Compares the exact text on the wire: compact JSON with msg before name, and the markup
        // passed through unescaped.
        QCOMPARE(service.relayed(), QStringList{R"({"msg":"hello <b>Bob</b>","name":"Ann"})"});
        bob.sendMessage(QStringLiteral("hi"));
        // Each client has its own socket, so one history reaching 2 says nothing about the other;
        // both are awaited before the lists are compared.
        QTRY_COMPARE_WITH_TIMEOUT(ann.messageHistory()->rowCount(), 2, EventuallyMs);
        QTRY_COMPARE_WITH_TIMEOUT(bob.messageHistory()->rowCount(), 2, EventuallyMs);

        const QList<Row> annSees{{"Ann", "hello <b>Bob</b>", true}, {"Bob", "hi", false}};
        const QList<Row> bobSees{{"Ann", "hello <b>Bob</b>", false}, {"Bob", "hi", true}};
        QCOMPARE(rows(*ann.messageHistory()), annSees);
        QCOMPARE(rows(*bob.messageHistory()), bobSees);
        QCOMPARE(ann.messageHistory()->index(1).data(Qt::DisplayRole).toString(), QStringLiteral("Bob: hi"));
        QCOMPARE(ann.messageHistory()->roleNames().value(ChatMessageModel::IsOwnRole), QByteArray("isOwn"));

        // The history and its marks outlive the connection.
        QSignalSpy disconnected(&ann, &TextClient::connectedChanged);
        service.closeAll();
        QVERIFY(disconnected.wait(EventuallyMs));
        QVERIFY(!ann.connected());
        // Must be registered before the call, and the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "[TextClient] Not connected!");
        ann.sendMessage(QStringLiteral("lost"));
        // Renaming Ann to Bob before reconnecting shows that the mark is fixed on arrival. The
        // earlier "Bob: hi" stays foreign and "Ann: hello" stays own, while the new message from
        // Bob counts as own.
        ann.set_textDisplayName(QStringLiteral("Bob"));
        QVERIFY(connectClient(ann));
        service.sendToAll(QStringLiteral(R"({"name":"Bob","msg":"again"})"));
        // Three rows, not four: the message sent while disconnected was dropped instead of being
        // queued for the next connection.
        QTRY_COMPARE_WITH_TIMEOUT(ann.messageHistory()->rowCount(), 3, EventuallyMs);
        QCOMPARE(rows(*ann.messageHistory()), (annSees + QList<Row>{{"Bob", "again", true}}));
        QVERIFY(!service.relayed().contains(QStringLiteral(R"({"msg":"lost","name":"Ann"})")));
    }

    // The row column tells whether the frame ends up in the history. A JSON object does even with
    // unusable fields, the sender becoming "Unknown" and the text empty; an array or plain text
    // does not.
    void receivedFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::newRow("number name") << R"({"name":7,"msg":"x"})" << true << "Unknown"
                                     << "x";
        QTest::newRow("no name, number text") << R"({"msg":1})" << true << "Unknown"
                                              << "";
        QTest::newRow("array") << R"(["name","msg"])" << false << ""
                               << "";
        QTest::newRow("not json") << "plain words" << false << ""
                                  << "";
    }

    void receivedFrames()
    {
        QFETCH(QString, frame);
        QFETCH(bool, row);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        ChatService service;
        QVERIFY(service.listen());
        TextClient client;
        configure(client, service, QStringLiteral("Ann"));
        QVERIFY(connectClient(client));
        QSignalSpy received(&client, &TextClient::messageReceived);
        // Qt's debug stream quotes a QString and escapes the quotes inside it, so the expected
        // text does the same: ["name","msg"] is logged as [\"name\",\"msg\"].
        if (!row)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("TextClient failed to parse JSON: \"%1\"")
                                                .arg(QString(frame).replace('"', "\\\""))));
        service.sendToAll(frame);
        QVERIFY(received.wait(EventuallyMs));
        // The signal carries the raw frame in every case, including frames that give no row.
        QCOMPARE(received.first().first().toString(), frame);
        QCOMPARE(client.messageHistory()->rowCount(), row ? 1 : 0);
        if (row)
            QCOMPARE(rows(*client.messageHistory()).first(), (Row{sender, text, false}));
    }

    // A flood of messages keeps only the newest, announced as row removals,
    // and the chat still takes the next message.
    void historyKeepsTheNewestMessages()
    {
        ChatService service;
        QVERIFY(service.listen());
        TextClient client;
        configure(client, service, QStringLiteral("Ann"));
        QVERIFY(connectClient(client));
        ChatMessageModel& history = *client.messageHistory();
        QSignalSpy removed(&history, &QAbstractItemModel::rowsRemoved);
        QSignalSpy received(&client, &TextClient::messageReceived);
        constexpr int extra = 300;
        // Going 300 over the limit makes the model drop exactly the messages m0 to m299.
        constexpr int flood = ChatMessageModel::MaxMessages + extra;
        for (int i = 0; i < flood; ++i)
            service.sendToAll(QStringLiteral(R"({"name":"Bob","msg":"m%1"})").arg(i));
        // Waits on the signal count because the row count stops at MaxMessages and cannot show
        // that the flood is over.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), flood, 10 * EventuallyMs);
        QCOMPARE(history.rowCount(), ChatMessageModel::MaxMessages);
        QCOMPARE(removed.count(), extra);
        // The arguments of rowsRemoved are parent, first and last, so each removal must cover row
        // 0 alone. Inside this loop the variable hides the rows() helper.
        for (const QList<QVariant>& rows : std::as_const(removed))
            QCOMPARE((std::pair{rows.at(1).toInt(), rows.at(2).toInt()}), (std::pair{0, 0}));
        QCOMPARE(rows(history).first(), (Row{QStringLiteral("Bob"), QStringLiteral("m%1").arg(extra), false}));
        QCOMPARE(rows(history).last(), (Row{QStringLiteral("Bob"), QStringLiteral("m%1").arg(flood - 1), false}));

        service.sendToAll(QStringLiteral(R"({"name":"Bob","msg":"after"})"));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), flood + 1, EventuallyMs);
        QCOMPARE(history.rowCount(), ChatMessageModel::MaxMessages);
        QCOMPARE(rows(history).last().text, QStringLiteral("after"));
        // The extra message pushed out m300, which makes m301 the oldest.
        QCOMPARE(rows(history).first().text, QStringLiteral("m%1").arg(extra + 1));
    }

    void errorWhileConnectedIsNoLoginError()
    {
        // Held by pointer so that the service can be destroyed while the client is still
        // connected.
        auto service = std::make_unique<ChatService>();
        QVERIFY(service->listen());
        TextClient client;
        configure(client, *service, QStringLiteral("Ann"));
        QVERIFY(connectClient(client));
        // Created after the login, so the spies hold only what the loss of the service causes:
        // connectedChanged with false first, and no loginError.
        QSignalSpy errors(&client, &TextClient::loginError);
        QSignalSpy connected(&client, &TextClient::connectedChanged);
        service.reset();
        QVERIFY(connected.wait(EventuallyMs));
        QCOMPARE(connected.first().first().toBool(), false);
        QVERIFY(errors.isEmpty());
    }
};

VIRELOOP_TEST_MAIN(TstTextClient)
#include "tst_textclient.moc"
