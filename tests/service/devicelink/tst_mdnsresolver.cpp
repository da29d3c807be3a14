// The resolver's packet rules from byte fixtures, over a transport that
// records what is sent and delivers what a test hands it.
#include <QSignalSpy>
#include <QTest>

#include "LogCapture.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "service/devicelink/MdnsPacket.h"
#include "service/devicelink/MdnsResolver.h"
#include "service/devicelink/MdnsTransport.h"

using namespace vireloop::test;

namespace {

// Signal delivery is synchronous: deliver() emits the signal itself, and the tests look at `found`
// and `sent` right after it returns, without an event loop. A queued connection to
// datagramReceived in the resolver would break them.
class FakeTransport : public MdnsTransport
{
public:
    void send(const QByteArray& datagram) override { sent.append(datagram); }
    void deliver(const QByteArray& datagram, const QHostAddress& sender = QHostAddress(QStringLiteral("fe80::7")))
    {
        emit datagramReceived(datagram, sender);
    }

    QList<QByteArray> sent;
};

// fromHex skips characters that are not hex digits, so a typing slip shortens the packet instead
// of raising an error. Plain text such as "LoCaL" therefore has to be appended outside this
// helper.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// An answer for dev.local with one AAAA record of the given class.
QByteArray aaaaAnswer(const char* recordClass, const char* name = "03646576056c6f63616c00")
{
    // Twelve header bytes with no question and one answer, eleven bytes for the default name, then
    // type 001c (AAAA), class, a TTL of 0x1194 = 4500 seconds, length 16 and the address fe80::42.
    // With the default name that makes 49 bytes; the offsets and cut sizes in the broken-answer
    // rows rely on this layout.
    return bytes("000084000000000100000000") + bytes(name) + bytes("001c") + bytes(recordClass)
        + bytes("00001194"
                "0010"
                "fe800000000000000000000000000042");
}

// Member order matters. The transport must exist before the resolver that receives it, and the spy
// needs a live resolver to watch; in reverse, the spy goes away first.
struct Resolver
{
    Resolver() : transport(new FakeTransport), resolver(transport), found(&resolver, &MdnsResolver::hostFound) {}

    // Reads the QHostInfo argument of the i-th hostFound signal. The index must be below
    // found.size(), so tests check the size first.
    [[nodiscard]] QHostInfo info(int i) const { return found.at(i).at(0).value<QHostInfo>(); }

    FakeTransport* transport;
    MdnsResolver resolver;
    QSignalSpy found;
};

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the plain name once per
// row. Each run of a packet test builds its own Resolver, so host name, TTL and recorded datagrams
// do not carry over between rows.
class TstMdnsResolver : public QObject
{
    Q_OBJECT

private slots:
    void normalizeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("bare name") << "device"
                                   << "device.local";
        QTest::newRow(".local") << "device.local"
                                << "device.local";
        // Only a name without a dot gets ".local" appended. This one has a dot, so it passes
        // through with its capitals kept.
        QTest::newRow(".LOCAL is dotted") << "device.LOCAL"
                                          << "device.LOCAL";
        QTest::newRow("other domain") << "host.example.org"
                                      << "host.example.org";
        // An empty result marks the name as unusable; lookupRefusals() shows that lookup() then
        // sends nothing and logs nothing.
        QTest::newRow("trailing dot") << "device.local."
                                      << "";
        QTest::newRow("only a dot") << "."
                                    << "";
    }

    void normalizeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(mdns::normalizeName(name), normalized);
    }

    void queryLayout_data()
    {
        // The labels column is the name in wire form: a length byte before each label and a zero
        // byte at the end, so 03 "dev" 05 "local" 00.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("labels");
        QTest::newRow("bare name") << "dev" << bytes("03646576056c6f63616c00");
        QTest::newRow("capital ending keeps its case") << "Dev.LOCAL" << bytes("03446576054c4f43414c00");
        // Of three labels only the first and the last reach the packet, so this query is byte for
        // byte the one for "dev".
        QTest::newRow("middle label left out") << "dev.lab.local" << bytes("03646576056c6f63616c00");
    }

    void queryLayout()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, labels);
        Resolver r;
        r.resolver.lookup(name);
        // Comparing the whole list also proves that one lookup sends exactly one datagram, before
        // it returns. The header has ID 0, flags 0 and one question; the tail asks for type AAAA,
        // class IN.
        QCOMPARE(r.transport->sent, QList<QByteArray>{bytes("000000000001000000000000") + labels + bytes("001c0001")});
    }

    void lookupRefusals()
    {
        // Captures the log so that the silence for a trailing dot can be checked, in contrast to
        // the empty names below, which must warn.
        LogCapture log;
        Resolver r;
        r.resolver.lookup(QStringLiteral("dev.local."));
        QVERIFY(log.messages().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "MdnsResolver::lookup: Empty host name specified");
        // ignoreMessage() has to come before the call that logs, and the test fails if the message
        // does not arrive. So each of these lines requires one warning.
        r.resolver.lookup(QString());
        QTest::ignoreMessage(QtWarningMsg, "MdnsResolver::lookup: Empty host name specified");
        r.resolver.lookup(QStringLiteral(".local"));
        // A label holds at most 63 bytes: a longer length byte reads as compression.
        r.resolver.lookup(QString(63, QLatin1Char('a')));
        // The single datagram is the one for the 63-byte label, which also shows that the three
        // lookups before it sent nothing.
        QCOMPARE(r.transport->sent.size(), 1);
        // 64 is 0x40, the first length that does not fit into the six length bits of a label byte.
        // The warning quotes the name as passed in, without ".local".
        const QString tooLong(64, QLatin1Char('a'));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("MdnsResolver::lookup: \"%1\" is too long!").arg(tooLong)));
        r.resolver.lookup(tooLong);
        QCOMPARE(r.transport->sent.size(), 1);
    }

    void otherNamesGoToTheSystemResolver()
    {
        Resolver r;
        // Not a .local name, so the answer comes from the system and arrives later through the
        // event loop. That is why this test waits, while the packet tests compare at once.
        r.resolver.lookup(QStringLiteral("127.0.0.1"));
        QTRY_COMPARE_WITH_TIMEOUT(r.found.size(), 1, EventuallyMs);
        QCOMPARE(r.info(0).error(), QHostInfo::NoError);
        QCOMPARE(r.info(0).addresses(), QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))});
        // The top-level domain "invalid" is reserved and does not resolve. The failure still has
        // to come through hostFound, with an error set, so that a caller is not left waiting.
        r.resolver.lookup(QStringLiteral("bad name.invalid"));
        QTRY_COMPARE_WITH_TIMEOUT(r.found.size(), 2, EventuallyMs);
        QVERIFY(r.info(1).error() != QHostInfo::NoError);
        QVERIFY(r.transport->sent.isEmpty());
    }

    void answerLayout()
    {
        // The arguments after the ID are the labels, the TTL in seconds, the one IPv4 address and
        // the list of IPv6 addresses.
        const QByteArray packet = mdns::answerPacket(
            0x1234, {QStringLiteral("dev"), QStringLiteral("local")}, 4500, QHostAddress(QStringLiteral("192.168.1.2")),
            {QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("2001:db8::2"))});
        // The A record is the one answer; the two AAAA records and the closing type 002f record
        // make up the additional count of 3. Their name c00c is a pointer to offset 12, where the
        // full name starts right after the header. Class 8001 is IN with the cache-flush bit.
        const QByteArray expected = bytes("1234800000000001"
                                          "00000003")
            + bytes("03646576056c6f63616c00"
                    "0001"
                    "8001"
                    "00001194"
                    "0004"
                    "c0a80102")
            + bytes("c00c"
                    "001c"
                    "8001"
                    "00001194"
                    "0010"
                    "fe800000000000000000000000000001")
            + bytes("c00c"
                    "001c"
                    "8001"
                    "00001194"
                    "0010"
                    "20010db8000000000000000000000002")
            + bytes("c00c"
                    "002f"
                    "8001"
                    "00001194"
                    "0000");
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(packet.toHex(), expected.toHex());
        // No IPv4 address: 0.0.0.0.
        QVERIFY(mdns::answerPacket(1, {QStringLiteral("d"), QStringLiteral("local")}, 1, {}, {})
                    .contains(bytes("000400000000")));
    }

    void answersYieldTheAddressTheyName_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QHostAddress>("address");
        const QHostAddress fe42(QStringLiteral("fe80::42"));
        QTest::newRow("AAAA class IN") << aaaaAnswer("0001") << fe42;
        QTest::newRow("AAAA class IN with cache flush") << aaaaAnswer("8001") << fe42;
        QTest::newRow("name in capitals") << aaaaAnswer("0001", "03444556054c4f43414c00") << fe42;
        // The last A or AAAA record names the address.
        QTest::newRow("own answer, ending in NSEC")
            << mdns::answerPacket(0, {QStringLiteral("dev"), QStringLiteral("local")}, 120,
                                  QHostAddress(QStringLiteral("10.0.0.1")),
                                  {QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("fd00::2"))})
            << QHostAddress(QStringLiteral("fd00::2"));
        QTest::newRow("own answer without IPv6")
            << mdns::answerPacket(0, {QStringLiteral("dev"), QStringLiteral("local")}, 120,
                                  QHostAddress(QStringLiteral("10.0.0.1")), {})
            << QHostAddress(QStringLiteral("10.0.0.1"));
        // Without any AAAA record the A record supplies the address: data 0a000001 is 10.0.0.1.
        QTest::newRow("A record only") << bytes("000084000000000100000000"
                                                "03646576056c6f63616c00"
                                                "0001"
                                                "8001"
                                                "00000078"
                                                "0004"
                                                "0a000001")
                                       << QHostAddress(QStringLiteral("10.0.0.1"));
        // The echoed question must be stepped over to reach the record at offset 27 (12 header, 11
        // name, 4 type and class). The record's name points back to offset 12, into the question.
        QByteArray withQuestion = bytes("000084000001000100000000"
                                        "03646576056c6f63616c00"
                                        "001c0001"
                                        "c00c"
                                        "001c"
                                        "0001"
                                        "00000078"
                                        "0010"
                                        "fe800000000000000000000000000042");
        QTest::newRow("question echoed, record name a pointer") << withQuestion << fe42;
    }

    // Every answer that parses is reported, asked for or not, from any sender.
    void answersYieldTheAddressTheyName()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QHostAddress, address);
        Resolver r;
        r.transport->deliver(answer);
        QCOMPARE(r.found.size(), 1);
        // -1 is the default ID of a QHostInfo, so a caller cannot match these results to a lookup
        // by ID.
        QCOMPARE(r.info(0).lookupId(), -1);
        QCOMPARE(r.info(0).error(), QHostInfo::NoError);
        // Lowered because the row with capitals is compared with the same text.
        QCOMPARE(r.info(0).hostName().toLower(), QStringLiteral("dev.local"));
        QCOMPARE(r.info(0).addresses(), QList<QHostAddress>{address});
        r.resolver.lookup(QStringLiteral("dev"));
        r.transport->deliver(answer, QHostAddress(QStringLiteral("2001:db8::9")));
        r.transport->deliver(answer);
        // One signal per delivery: the lookup adds none, a repeated answer is not suppressed, and
        // the sender's address makes no difference.
        QCOMPARE(r.found.size(), 3);
        QCOMPARE(r.info(2).addresses(), QList<QHostAddress>{address});
    }

    void brokenAnswersYieldNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray good = aaaaAnswer("8001");
        // The cuts run from 14 to 47 bytes, so the complete 49-byte packet is not among them.
        for (qsizetype size = 14; size < good.size(); size += 3)
            QTest::addRow("cut to %d bytes", int(size)) << good.left(size);
        QByteArray longData = good;
        // The index is the header (12), the name (11), then type, class and TTL (8), which lands
        // on the high byte of the data length.
        longData[12 + 11 + 8] = char(0xFF); // data length 0xFF10
        QTest::newRow("data length past the end") << longData;
        QTest::newRow("A record of 0.0.0.0 only") << bytes("000084000000000100000000"
                                                           "03646576056c6f63616c00"
                                                           "0001"
                                                           "8001"
                                                           "00000078"
                                                           "0004"
                                                           "00000000");
        QTest::newRow("AAAA with 4 data bytes") << bytes("000084000000000100000000"
                                                         "03646576056c6f63616c00"
                                                         "001c"
                                                         "8001"
                                                         "00000078"
                                                         "0004"
                                                         "0a000001");
        // 0x40 has the top bits 01, which mark neither a plain label (00) nor a pointer (11).
        QTest::newRow("label length 0x40") << aaaaAnswer("0001", "40646576056c6f63616c00");
        // The name sits at offset 12 and points to offset 12; following it without a limit would
        // loop forever.
        QTest::newRow("pointer to itself") << aaaaAnswer("0001", "c00c");
        // Points to offset 255 in a packet of 40 bytes.
        QTest::newRow("pointer forwards") << aaaaAnswer("0001", "c0ff");
        // The header promises five records but one follows. The good record alone does not count:
        // the packet fails as a whole.
        QTest::newRow("record count beyond the records") << bytes("0000840000000005") + good.mid(8);
    }

    void brokenAnswersYieldNothing()
    {
        QFETCH(QByteArray, answer);
        Resolver r;
        // With a lookup outstanding, a broken answer still produces no signal, not even one
        // carrying an error.
        r.resolver.lookup(QStringLiteral("dev"));
        if (answer.size() > 13)
            QTest::ignoreMessage(QtInfoMsg, "Couldn't parse mdns response");
        r.transport->deliver(answer);
        QCOMPARE(r.found.size(), 0);
    }

    void oversizedDatagramIsRead()
    {
        Resolver r;
        r.resolver.lookup(QStringLiteral("dev"));
        // The header counts one record, so reading ends there and the 65000 trailing bytes, each
        // of which would start a pointer, do no harm.
        r.transport->deliver(aaaaAnswer("0001") + QByteArray(65000, '\xC0'));
        QCOMPARE(r.found.size(), 1);
    }

    void queriesForTheHostNameAreAnswered()
    {
        Resolver r;
        // Mixed case on purpose: the name must match "Dev.local" regardless of case.
        const QByteArray query = bytes("4242000000010000000000000364657605") + "LoCaL" + bytes("00001c0001");
        r.transport->deliver(query);
        QVERIFY(r.transport->sent.isEmpty()); // no host name yet

        r.resolver.setHostName(QStringLiteral("Dev"));
        QCOMPARE(r.resolver.hostName(), QStringLiteral("Dev.local"));
        r.resolver.setTTL(120);
        r.transport->deliver(query);
        QCOMPARE(r.transport->sent.size(), 1);
        const QByteArray answer = r.transport->sent.at(0);
        QCOMPARE(answer.left(8), bytes("4242800000000001")); // the query's ID, one answer
        QCOMPARE(mdns::kindOf(answer), mdns::Kind::Answer);
        // The answer carries the host name as it was set, not in the spelling of the query.
        QCOMPARE(mdns::hostNameFromResponse(answer), QStringLiteral("Dev.local"));
        // The TTL of 120 set above shows up here as 0x78.
        QVERIFY(answer.endsWith(bytes("c00c002f8001000000780000")));

        // A query whose question count says none is still read.
        r.transport->deliver(bytes("424300000000") + query.mid(6));
        QCOMPARE(r.transport->sent.size(), 2);
        QCOMPARE(r.transport->sent.at(1).left(2), bytes("4243"));

        // Dropped: another name, flags 0x0100, too short.
        r.transport->deliver(bytes("4242000000010000000000000364657704") + "LOCA" + bytes("00001c0001"));
        r.transport->deliver(bytes("42420100") + query.mid(4));
        r.transport->deliver(query.left(13));
        QCOMPARE(r.transport->sent.size(), 2);
    }

    void hostNameOutsideLocalIsRefused()
    {
        Resolver r;
        // A valid name is set first so that the test can tell keeping the old name from clearing
        // it.
        r.resolver.setHostName(QStringLiteral("unit.local"));
        QTest::ignoreMessage(QtWarningMsg, "Invalid domain name");
        r.resolver.setHostName(QStringLiteral("unit.example.org"));
        QCOMPARE(r.resolver.hostName(), QStringLiteral("unit.local"));
    }

    void truncatedQueriesAreNotAnswered_data()
    {
        QTest::addColumn<QByteArray>("query");
        // The name fills offsets 12 to 22, so each cut from 14 to 22 bytes loses at least its
        // closing zero.
        const QByteArray query = bytes("4242000000010000000000000364657605") + "local" + bytes("00001c0001");
        // The name ends at byte 23.
        for (qsizetype size = 14; size < 23; ++size)
            QTest::addRow("cut to %d bytes", int(size)) << query.left(size);
        // The length byte 0x30 announces 48 bytes, but three follow.
        QTest::newRow("label past the end") << bytes("42420000000100000000000030646576");
    }

    void truncatedQueriesAreNotAnswered()
    {
        QFETCH(QByteArray, query);
        Resolver r;
        // The uncut query asks for this very name, so the silence must come from the cut.
        r.resolver.setHostName(QStringLiteral("dev"));
        r.transport->deliver(query);
        QVERIFY(r.transport->sent.isEmpty());
    }
};

VIRELOOP_TEST_MAIN_CORE(TstMdnsResolver)
#include "tst_mdnsresolver.moc"
