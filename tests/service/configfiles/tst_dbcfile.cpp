/*
 * Checks DbcFile in both directions: message groups written as DBC text, and DBC text read back
 * into groups, plain message lists and enumerations. Most tests build a group from protobuf text
 * or write a small DBC file by hand, call one DbcFile function and compare the result with literal
 * text or an expected protobuf. Two conventions run through the numbers: DBC text holds the
 * reciprocal of the stored factor and the negated stored offset, and Motorola signals change their
 * start bit on the way. The tests share one channel catalogue, loaded before the first of them,
 * and one temporary folder. Expected log lines are announced before the call that emits them, as
 * QtTest requires.
 */
#include "service/channels/ChannelManager.h"
#include "service/configfiles/DbcFile.h"

#include "ConfigTestSupport.h"
#include "DbcTestSupport.h"
#include "TestEnvironment.h"
#include "constants.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using cfgtestsupport::fromText;
using namespace dbctest;
using namespace vireloop::test;

namespace {

constexpr quint32 kUnknown = (1u << 24) | 77;

// Lowers the file size limit while it lives; writes past it fail with EFBIG.
struct FileSizeLimit
{
    // SIGXFSZ would end the process by default, so it is ignored first; a write past the limit
    // then returns an error to the caller. Only the soft limit is lowered: the hard limit stays,
    // so the destructor may raise the soft one again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Puts the limit back before the signal handler, so the default action is never active while
    // the low limit still holds.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
    // Stays false when setrlimit refuses the value, for example one above the hard limit. A test
    // must check it, or its write would succeed for lack of a limit.
    bool ok = false;
};

} // namespace

// QtTest runs initTestCase first, then the other private slots in the order of declaration. A slot
// whose name ends in _data supplies the rows for the slot of the same name without that ending,
// which fetches the columns by their names.
class TestDbcFile : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the remaining tests, so they may use m_catalogue and m_dir
    // unchecked. The unit comparison shows that the catalogue resolves unit ids to text, on which
    // the expected "°C" and "kPa" depend.
    void initTestCase()
    {
        m_catalogue = catalogue();
        QVERIFY(m_catalogue);
        QCOMPARE(m_catalogue->units(kCoolant), QStringLiteral("°C"));
        QVERIFY(m_dir.isValid());
    }

    // --- export ---------------------------------------------------------------

    void exportWritesTheWholeFile()
    {
        // Channel 16777219 is kCoolant, 2^24 + 3, so the signal is written under the variable name
        // CoolantTemp. Factor 10 becomes 1/10 = 0.1 and offset 40 becomes -40. The message name
        // also serves as the sending node, and the group's note ends the file as a CM_ line.
        const auto group = fromText<api::CanRxMessageGroup>(R"(
            name: "Engine" note: "From the bench"
            configs { canId: 256 name: "ECU"
              signalConfigs { channelId: 16777219 bitStart: 0 length: 16 factor: 10 offset: 40 isSigned: true } }
        )");
        const QString path = m_dir.filePath(QStringLiteral("whole.dbc"));
        QVERIFY(DbcFile::exportRxGroup(*group, QUrl::fromLocalFile(path).toString(), m_catalogue.get()));
        QCOMPARE(QString::fromUtf8(readAll(path)),
                 header(QStringLiteral("ECU Vector__XXX"))
                     + QStringLiteral("BO_ 256 ECU: 8 ECU\n"
                                      "  SG_ CoolantTemp : 0|16@1- (0.1,-40) [0|65535] \"°C\" Vector__XXX\n"
                                      "\n"
                                      "\n"
                                      "CM_ \"From the bench\";\n"));
    }

    // The nodes column is the text expected after "BU_: ", and body is what follows the fixed
    // header. Groups are in protobuf text format, so a field left out of a row has its default
    // value.
    void exportText_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("body");

        // A group without messages still gives a complete header, with the placeholder Vector__XXX
        // as its one node.
        QTest::newRow("empty group") << false << ""
                                     << "Vector__XXX"
                                     << "";
        QTest::newRow("empty group with note") << false << "note: 'n'"
                                               << "Vector__XXX"
                                               << "\nCM_ \"n\";\n";
        // Sorting is by character code, so "A" and "B" come before "a". Vector__XXX is appended
        // after the sort: sorted with the others it would stand before "a". The messages
        // themselves keep the group's order, and " A " loses its blanks in both places.
        QTest::newRow("nodes sorted, once, trimmed")
            << false
            << "configs { canId: 1 name: 'B' } configs { canId: 2 name: ' A ' } configs { canId: 3 name: 'B' }"
               " configs { canId: 4 name: 'a' }"
            << "A B a Vector__XXX"
            << "BO_ 1 B: 8 B\n\nBO_ 2 A: 8 A\n\nBO_ 3 B: 8 B\n\nBO_ 4 a: 8 a\n\n";
        // A message that is itself called Vector__XXX puts that name into the sorted list, and
        // then it is not appended a second time. The rows for Tx also show the stored length being
        // written, including 0.
        QTest::newRow("Vector__XXX named once in its place")
            << true
            << "configs { canId: 5 name: 'Zeta' length: 2 } configs { canId: 6 name: 'Vector__XXX' length: 1 }"
               " configs { canId: 7 name: 'Alpha' length: 0 }"
            << "Alpha Vector__XXX Zeta"
            << "BO_ 5 Zeta: 2 Zeta\n\nBO_ 6 Vector__XXX: 1 Vector__XXX\n\nBO_ 7 Alpha: 0 Alpha\n\n";
        // A name of blanks counts as no name. The message is then called after its identifier in
        // hexadecimal, 291 = 0x123, while the signal's fallback name uses the decimal identifier
        // and the stored start bit. The made-up message name stays out of the node list.
        QTest::newRow("MSG_ fallback, not a node")
            << false << "configs { canId: 291 name: '  ' signalConfigs { bitStart: 4 length: 4 } }"
            << "Vector__XXX"
            << "BO_ 291 MSG_123: 8 MSG_123\n  SG_ SIG_291_4 : 4|4@1+ (1,0) [0|65535] \"\" Vector__XXX\n\n";
        // DBC marks an extended identifier by bit 31: 291 + 2147483648 = 2147483939, or
        // 0x80000123. Both fallback names are built from the identifier with that bit set.
        QTest::newRow("extended Tx id")
            << true << "configs { canId: 291 extendedId: true length: 4 signalConfigs { bitStart: 3 length: 8 } }"
            << "Vector__XXX"
            << "BO_ 2147483939 MSG_80000123: 4 MSG_80000123\n"
               "  SG_ SIG_2147483939_3 : 3|8@1+ (1,0) [0|65535] \"\" Vector__XXX\n\n";
        // The identifier field is signed, so bit 31 appears as a negative number: 4294967296 -
        // 2147483357 = 2147483939. The result is the same as for 291 with the extended flag,
        // though the flag is not set here.
        QTest::newRow("Tx id with bit 31 stored") << true << "configs { canId: -2147483357 name: 'X' length: 8 }"
                                                  << "X Vector__XXX"
                                                  << "BO_ 2147483939 X: 8 X\n\n";
        // The group stores a Motorola signal's least significant bit, while DBC gives the most
        // significant one. For 'b', bit 37 is bit 5 of byte 4: three bits fill that byte, eight
        // fill byte 3, and the twelfth is bit 0 of byte 2, which is 16. A one-bit signal and the
        // Intel signal 'd' keep their number.
        QTest::newRow("Motorola start bits")
            << false
            << "configs { canId: 16 name: 'M'"
               " signalConfigs { dbcSignalName: 'a' bitStart: 8 length: 16 endianness: BigEndian }"
               " signalConfigs { dbcSignalName: 'b' bitStart: 37 length: 12 endianness: BigEndian }"
               " signalConfigs { dbcSignalName: 'c' bitStart: 5 length: 1 endianness: BigEndian }"
               " signalConfigs { dbcSignalName: 'd' bitStart: 12 length: 4 } }"
            << "M Vector__XXX"
            << "BO_ 16 M: 8 M\n"
               "  SG_ a : 7|16@0+ (1,0) [0|65535] \"\" Vector__XXX\n"
               "  SG_ b : 16|12@0+ (1,0) [0|65535] \"\" Vector__XXX\n"
               "  SG_ c : 5|1@0+ (1,0) [0|65535] \"\" Vector__XXX\n"
               "  SG_ d : 12|4@1+ (1,0) [0|65535] \"\" Vector__XXX\n\n";
        // Factor 0 has no reciprocal and is written as 1. A third is cut to ten significant
        // digits, 0.3333333333, which limits how exactly an import can restore it. An offset of 0
        // is written as "0", not "-0".
        QTest::newRow("factor and offset")
            << false
            << "configs { canId: 17 name: 'S'"
               " signalConfigs { dbcSignalName: 'zero' length: 8 factor: 0 offset: 0 }"
               " signalConfigs { dbcSignalName: 'ten' length: 8 factor: 10 offset: 40 isSigned: true }"
               " signalConfigs { dbcSignalName: 'third' length: 8 factor: 3 offset: -0.5 }"
               " signalConfigs { dbcSignalName: 'big' length: 8 factor: 1e-12 offset: 1e15 } }"
            << "S Vector__XXX"
            << "BO_ 17 S: 8 S\n"
               "  SG_ zero : 0|8@1+ (1,0) [0|65535] \"\" Vector__XXX\n"
               "  SG_ ten : 0|8@1- (0.1,-40) [0|65535] \"\" Vector__XXX\n"
               "  SG_ third : 0|8@1+ (0.3333333333,0.5) [0|65535] \"\" Vector__XXX\n"
               "  SG_ big : 0|8@1+ (1e+12,-1e+15) [0|65535] \"\" Vector__XXX\n\n";
        // The catalogue's variable name and unit win over stored ones, so 'Old' and 'K' vanish for
        // kCoolant. Channel 16777225 is kUnnamed, which has neither, and 16777293 is not among the
        // channels of the catalogue; both fall back to the stored name and unit.
        QTest::newRow("catalogue names before stored ones")
            << false
            << "configs { canId: 18 name: 'C'"
               " signalConfigs { channelId: 16777219 dbcSignalName: 'Old' dbcUnits: 'K' length: 8 }"
               " signalConfigs { channelId: 16777223 length: 8 }"
               " signalConfigs { channelId: 16777225 dbcSignalName: 'Kept' dbcUnits: 'V' length: 8 }"
               " signalConfigs { channelId: 16777293 dbcSignalName: 'Gone' dbcUnits: 'rpm' length: 8 } }"
            << "C Vector__XXX"
            << "BO_ 18 C: 8 C\n"
               "  SG_ CoolantTemp : 0|8@1+ (1,0) [0|65535] \"°C\" Vector__XXX\n"
               "  SG_ Boost : 0|8@1+ (1,0) [0|65535] \"kPa\" Vector__XXX\n"
               "  SG_ Kept : 0|8@1+ (1,0) [0|65535] \"V\" Vector__XXX\n"
               "  SG_ Gone : 0|8@1+ (1,0) [0|65535] \"rpm\" Vector__XXX\n\n";
        // The characters are dropped, not replaced: the CR LF pair joins "hi" and "then", the
        // removed backslash leaves two blanks, and the tab goes as well.
        QTest::newRow("note loses quotes, backslashes and line breaks")
            << false << "note: \"say \\\"hi\\\"\\r\\nthen \\\\ go\\tnow\""
            << "Vector__XXX"
            << "\nCM_ \"say hithen  gonow\";\n";
        // A character that DBC names don't allow becomes one underscore, and so does a leading
        // digit: "2nd gear" gives "_nd_gear". "Ö" yields a single underscore although it is two
        // bytes in UTF-8. Units only lose the quote and the line break.
        QTest::newRow("names and units made valid")
            << false
            << "configs { canId: 19 name: 'Engine Data/1'"
               " signalConfigs { dbcSignalName: '2nd gear' dbcUnits: 'in\"\\n' length: 8 } }"
               " configs { canId: 20 name: 'Ölstand' }"
            << "Engine_Data_1 _lstand Vector__XXX"
            << "BO_ 19 Engine_Data_1: 8 Engine_Data_1\n"
               "  SG_ _nd_gear : 0|8@1+ (1,0) [0|65535] \"in\" Vector__XXX\n\n"
               "BO_ 20 _lstand: 8 _lstand\n\n";
    }

    // All rows write to the same path, so each export must also replace the whole file of the row
    // before; leftover text would fail the comparison.
    void exportText()
    {
        QFETCH(bool, tx);
        QFETCH(QString, group);
        QFETCH(QString, nodes);
        QFETCH(QString, body);
        const QString path = m_dir.filePath(QStringLiteral("case.dbc"));
        const QString url = QUrl::fromLocalFile(path).toString();
        const bool written = tx
            ? DbcFile::exportTxGroup(*fromText<api::CanTxMessageGroup>(group), url, m_catalogue.get())
            : DbcFile::exportRxGroup(*fromText<api::CanRxMessageGroup>(group), url, m_catalogue.get());
        QVERIFY(written);
        QCOMPARE(QString::fromUtf8(readAll(path)), header(nodes) + body);
    }

    // A null catalogue is a valid argument. The channel is kCoolant, but without a catalogue there
    // is no variable name or unit to look up, so 'Old' is written with an empty unit.
    void exportWithoutCatalogueUsesStoredNames()
    {
        const auto group = fromText<api::CanRxMessageGroup>(
            "configs { canId: 1 name: 'A' signalConfigs { channelId: 16777219 dbcSignalName: 'Old' length: 8 } }");
        const QString path = m_dir.filePath(QStringLiteral("plain.dbc"));
        QVERIFY(DbcFile::exportRxGroup(*group, QUrl::fromLocalFile(path).toString(), nullptr));
        QVERIFY(readAll(path).contains("  SG_ Old : 0|8@1+ (1,0) [0|65535] \"\" Vector__XXX\n"));
    }

    // Three targets that can't be opened: a folder that doesn't exist, a bare path without the
    // file scheme, and an empty string.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("missing folder")
            << QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no/such/folder/x.dbc"))).toString();
        QTest::newRow("not a file URL") << m_dir.filePath(QStringLiteral("plain-path.dbc"));
        QTest::newRow("empty") << QString();
    }

    void exportFailures()
    {
        QFETCH(QString, url);
        const auto group = fromText<api::CanTxMessageGroup>("configs { canId: 1 name: 'A' }");
        // ignoreMessage also makes the test fail if the warning never comes. The warning must
        // quote the URL as the caller passed it, not a path derived from it.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Failed to open file for writing: \"%1\"").arg(url)));
        QVERIFY(!DbcFile::exportTxGroup(*group, url, m_catalogue.get()));
        // Matters for the row without a scheme: the export must refuse the string and not fall
        // back to treating it as a local path.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("plain-path.dbc"))));
    }

    // An export that fails midway must leave the file already at the target untouched and must not
    // leave a partial file beside it.
    void writeErrorKeepsTheEarlierFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("kept.dbc"));
        const QByteArray earlier = "earlier content\n";
        QVERIFY(writeFile(path, earlier));
        api::CanRxMessageGroup group;
        // Each message takes well over 50 bytes of text, so 200 of them are more than 10000 bytes
        // and certainly pass the limit of 4096.
        for (int i = 0; i < 200; ++i) {
            api::CanRxConfig* message = group.add_configs();
            message->set_canid(i);
            message->set_name("Message" + std::to_string(i));
            message->add_signalconfigs()->set_length(8);
        }
        {
            // The limit applies to the whole process, so it lives in this block alone and is
            // lifted before the checks below. A failing check returns from the test, and the
            // destructor restores the limit then too.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.ok);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to write file:"));
            QVERIFY(!DbcFile::exportRxGroup(group, QUrl::fromLocalFile(path).toString(), m_catalogue.get()));
        }
        QCOMPARE(readAll(path), earlier);
        // The wildcard also matches names that merely begin with kept.dbc, so a temporary file
        // left next to the target would show up here.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.dbc*")}, QDir::Files),
                 QStringList{QStringLiteral("kept.dbc")});
    }

    // --- import ---------------------------------------------------------------

    void importReadsMessagesAndSignals()
    {
        // With no group name given, the import takes the file name up to its first dot, hence
        // "engine". The text also holds a signal before any message, which is dropped, a signal
        // indented by a tab, and a BO_TX_BU_ line that must not be taken for a message.
        const QString path = m_dir.filePath(QStringLiteral("engine.rev2.dbc"));
        QVERIFY(writeFile(path,
                          "VERSION \"\"\n"
                          "BU_: ECU\n"
                          "SG_ Orphan : 0|8@1+ (1,0) [0|0] \"\" ECU\n"
                          "BO_ 256 Engine: 8 ECU\n"
                          "  SG_ CoolantTemp : 0|16@1- (0.1,-40) [0|65535] \"degC\" Vector__XXX\n"
                          "  SG_ Pressure : 7|16@0+ (0.25,0) [0|100] \"kPa\" ECU,Dash\n"
                          "  SG_ Flag : 23|1@0+ (0,0) [0|1] \"\" Vector__XXX\n"
                          "BO_ 2147484160 Extended: 4 ECU\n"
                          "\tSG_ Wide : 24|8@1- (2,1.5) [0|1] \"\" Vector__XXX\n"
                          "BO_TX_BU_ 256 : ECU,Dash;\n"));
        const auto rx = DbcFile::importRxGroup(path, m_catalogue.get(), {});
        QVERIFY(rx);
        // CoolantTemp is matched to kCoolant by variable name, so neither its name nor "degC" is
        // stored. Pressure runs from bit 7 of byte 0 to bit 0 of byte 1, giving start bit 8, and
        // 0.25 becomes 4. Flag's factor 0 is read as 1. The last identifier is 2^31 + 512, which a
        // signed 32-bit field holds as -2147483136; an Rx group keeps bit 31 there.
        const auto expected = fromText<api::CanRxMessageGroup>(R"(
            name: "engine"
            configs { canId: 256 name: "Engine"
              signalConfigs { channelId: 16777219 bitStart: 0 length: 16 isSigned: true factor: 10 offset: 40 }
              signalConfigs { bitStart: 8 length: 16 endianness: BigEndian factor: 4 offset: 0
                              dbcSignalName: "Pressure" dbcUnits: "kPa" }
              signalConfigs { bitStart: 23 length: 1 endianness: BigEndian factor: 1 dbcSignalName: "Flag" } }
            configs { canId: -2147483136 name: "Extended"
              signalConfigs { bitStart: 24 length: 8 isSigned: true factor: 0.5 offset: -1.5 dbcSignalName: "Wide" } }
        )");
        QCOMPARE(cfgtestsupport::difference(*rx, *expected), QString());

        QTest::ignoreMessage(QtInfoMsg, "Added TX config: \"Engine\" Length: 8");
        QTest::ignoreMessage(QtInfoMsg, "Added TX config: \"Extended\" Length: 4");
        const auto tx = DbcFile::importTxGroup(path, m_catalogue.get(), QStringLiteral("Bench"));
        QVERIFY(tx);
        // A name passed by the caller takes the place of the one derived from the file.
        QCOMPARE(tx->name(), "Bench");
        QCOMPARE(tx->configs_size(), 2);
        QCOMPARE(tx->configs(0).canid(), 256);
        QVERIFY(!tx->configs(0).extendedid());
        QCOMPARE(tx->configs(0).length(), 8);
        // The DBC text says nothing about triggering; the Tx import sets this value itself.
        QCOMPARE(tx->configs(0).triggertype(), api::Periodic50Hz);
        QCOMPARE(tx->configs(1).canid(), 512); // bit 31 becomes the flag
        QVERIFY(tx->configs(1).extendedid());
        QCOMPARE(tx->configs(1).signalconfigs(0).dbcsignalname(), "Wide");
    }

    // The rows mix catalogue channels, stored names and unnamed signals, in both byte orders, with
    // factors whose reciprocal is exact and one, 3, whose reciprocal is not.
    void roundTripGivesTheSameText_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::addColumn<QString>("group");
        QTest::newRow("rx")
            << false
            << "configs { canId: 256 name: 'Engine'"
               " signalConfigs { channelId: 16777219 bitStart: 0 length: 16 isSigned: true factor: 10 offset: 40 }"
               " signalConfigs { channelId: 16777223 bitStart: 37 length: 12 endianness: BigEndian factor: 3 }"
               " signalConfigs { dbcSignalName: 'Gear' dbcUnits: 'n' bitStart: 63 length: 1 endianness: BigEndian"
               " factor: 1 }"
               " signalConfigs { bitStart: 40 length: 8 factor: 0.004 offset: -12.5 } }"
               " configs { canId: 7 name: 'Body' signalConfigs { dbcSignalName: 'Door' bitStart: 8 length: 16"
               " endianness: BigEndian factor: 1 } }";
        QTest::newRow("tx extended")
            << true
            << "configs { canId: 291 name: 'Out' length: 4 extendedId: true"
               " signalConfigs { bitStart: 3 length: 8 factor: 100 } }"
               " configs { canId: 292 name: 'Std' length: 2 triggerType: Periodic50Hz"
               " signalConfigs { dbcSignalName: 'Sig' bitStart: 8 length: 16 endianness: BigEndian } }";
    }

    // Exports a group, imports that file and exports the result again; the two files must be
    // equal. The group between them is checked too, since an error made alike in both directions
    // would not show in the text.
    void roundTripGivesTheSameText()
    {
        QFETCH(bool, tx);
        QFETCH(QString, group);
        const QString first = m_dir.filePath(QStringLiteral("first.dbc"));
        const QString second = m_dir.filePath(QStringLiteral("second.dbc"));
        ChannelManager* catalogue = m_catalogue.get();
        if (tx) {
            const auto original = fromText<api::CanTxMessageGroup>(group);
            QVERIFY(DbcFile::exportTxGroup(*original, QUrl::fromLocalFile(first).toString(), catalogue));
            const auto imported = DbcFile::importTxGroup(first, catalogue, {});
            QVERIFY(imported);
            // The file holds 2147483939; the import splits it into 291 and the extended flag.
            QCOMPARE(imported->configs(0).canid(), 291);
            QVERIFY(imported->configs(0).extendedid());
            // The original signal has no name, so the export made one up, and the import can't
            // tell it from a real name and stores it.
            QCOMPARE(imported->configs(0).signalconfigs(0).dbcsignalname(), "SIG_2147483939_3");
            QCOMPARE(imported->configs(0).signalconfigs(0).factor(), 100.0);
            QVERIFY(DbcFile::exportTxGroup(*imported, QUrl::fromLocalFile(second).toString(), catalogue));
        } else {
            const auto original = fromText<api::CanRxMessageGroup>(group);
            QVERIFY(DbcFile::exportRxGroup(*original, QUrl::fromLocalFile(first).toString(), catalogue));
            const auto imported = DbcFile::importRxGroup(first, catalogue, {});
            QVERIFY(imported);
            // Channels come back by their variable names, with no stored name or unit;
            // factors within the ten digits written.
            auto expected = *original;
            // The import names the group after first.dbc. The fourth signal had no name and comes
            // back with the fallback the export wrote, made of identifier 256 and start bit 40.
            expected.set_name("first");
            expected.mutable_configs(0)->mutable_signalconfigs(3)->set_dbcsignalname("SIG_256_40");
            QCOMPARE(imported->configs_size(), expected.configs_size());
            for (int m = 0; m < expected.configs_size(); ++m) {
                QCOMPARE(imported->configs(m).signalconfigs_size(), expected.configs(m).signalconfigs_size());
                for (int i = 0; i < expected.configs(m).signalconfigs_size(); ++i) {
                    api::SignalConfig* want = expected.mutable_configs(m)->mutable_signalconfigs(i);
                    // Factor 3 is written as 0.3333333333 and comes back as about 3.0000000003, a
                    // relative error of 1e-10, within the 1e-9 allowed.
                    const double factor = imported->configs(m).signalconfigs(i).factor();
                    QVERIFY2(std::abs(factor - want->factor()) <= 1e-9 * std::abs(want->factor()),
                             qPrintable(QString::number(factor, 'g', 17)));
                    // Once the factor is accepted, the imported value is copied into the
                    // expectation, so that the exact comparison after the loop covers the other
                    // fields without failing on rounding.
                    want->set_factor(factor);
                }
            }
            QCOMPARE(imported->configs(0).signalconfigs(3).offset(), -12.5);
            QCOMPARE(cfgtestsupport::difference(*imported, expected), QString());
            QVERIFY(DbcFile::exportRxGroup(*imported, QUrl::fromLocalFile(second).toString(), catalogue));
        }
        // Holds despite the rounding, as the reciprocal of 3.0000000003 is again 0.3333333333 to
        // ten digits.
        QCOMPARE(QString::fromUtf8(readAll(second)), QString::fromUtf8(readAll(first)));
    }

    // Signals are read whatever their message's length: a message of length
    // 0 ("signals without a message") or shorter than its signals keeps them.
    void shortFramesKeepTheirSignals()
    {
        // Built to come back unchanged: the name is that of the file, the trigger type is what the
        // import sets, and the factors 1 and 2 have exact reciprocals. Signal C ends at bit 500 +
        // 12 - 1 = 511, the last of a 64-byte frame, and D starts at bit 40 of a message only 16
        // bits long.
        const auto original = fromText<api::CanTxMessageGroup>(
            "name: 'short' configs { canId: 1 name: 'NoFrame' triggerType: Periodic50Hz"
            "  signalConfigs { dbcSignalName: 'A' bitStart: 0 length: 8 factor: 1 }"
            "  signalConfigs { dbcSignalName: 'B' bitStart: 8 length: 16 endianness: BigEndian isSigned: true"
            "   factor: 2 offset: 5 }"
            "  signalConfigs { dbcSignalName: 'C' bitStart: 500 length: 12 factor: 1 } }"
            " configs { canId: 2 name: 'Two' length: 2 triggerType: Periodic50Hz"
            "  signalConfigs { dbcSignalName: 'D' bitStart: 40 length: 8 factor: 1 } }");
        const QString path = m_dir.filePath(QStringLiteral("short.dbc"));
        QVERIFY(DbcFile::exportTxGroup(*original, QUrl::fromLocalFile(path).toString(), nullptr));
        QTest::ignoreMessage(QtInfoMsg, "Added TX config: \"NoFrame\" Length: 0");
        QTest::ignoreMessage(QtInfoMsg, "Added TX config: \"Two\" Length: 2");
        const auto tx = DbcFile::importTxGroup(path, nullptr, {});
        QVERIFY(tx);
        QCOMPARE(cfgtestsupport::difference(*tx, *original), QString());
        // The same file read as an Rx group must keep the signals as well.
        const auto rx = DbcFile::importRxGroup(path, nullptr, {});
        QVERIFY(rx);
        QCOMPARE(rx->configs(0).signalconfigs_size(), 3);
        QCOMPARE(rx->configs(1).signalconfigs(0).bitstart(), 40);
    }

    // What the import reads of each fixture survives its export and import.
    void fixturesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        const QDir corpus(QStringLiteral(VIRELOOP_DBC_CORPUS));
        const QStringList files = corpus.entryList({QStringLiteral("*.dbc")}, QDir::Files, QDir::Name);
        // Fails if the folder holds no DBC file, for instance because the compiled-in path is
        // wrong.
        QVERIFY(!files.isEmpty());
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << corpus.filePath(file);
    }

    // Compares the first import with the import of its own export, not with the fixture's text, as
    // a fixture may hold things the import doesn't read.
    void fixturesRoundTrip()
    {
        QFETCH(QString, file);
        // Fixtures may log warnings that differ from file to file, so messages are discarded for
        // the duration of the calls. No QVERIFY may stand before the handler is restored: a
        // failing one returns at once and would leave the later tests without their message
        // handler.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const QString out = m_dir.filePath(QStringLiteral("fixture.dbc"));
        // A fixed group name keeps the names equal, which would otherwise follow the two different
        // file names.
        const auto rx = DbcFile::importRxGroup(file, m_catalogue.get(), QStringLiteral("g"));
        const auto tx = DbcFile::importTxGroup(file, m_catalogue.get(), QStringLiteral("g"));
        std::shared_ptr<api::CanRxMessageGroup> rxAgain;
        std::shared_ptr<api::CanTxMessageGroup> txAgain;
        // Rx and Tx share one output file, so the Rx export must be read back before the Tx export
        // overwrites it. A null import is not dereferenced here; it is reported by the checks
        // after the handler is restored.
        if (rx && DbcFile::exportRxGroup(*rx, QUrl::fromLocalFile(out).toString(), m_catalogue.get()))
            rxAgain = DbcFile::importRxGroup(out, m_catalogue.get(), QStringLiteral("g"));
        if (tx && DbcFile::exportTxGroup(*tx, QUrl::fromLocalFile(out).toString(), m_catalogue.get()))
            txAgain = DbcFile::importTxGroup(out, m_catalogue.get(), QStringLiteral("g"));
        qInstallMessageHandler(previous);
        QVERIFY(rx && tx);
        QVERIFY(rxAgain && txAgain);
        QCOMPARE(cfgtestsupport::difference(*rxAgain, *rx), QString());
        QCOMPARE(cfgtestsupport::difference(*txAgain, *tx), QString());
    }

    // The literals are split after \xb0 because the C that follows is a hexadecimal digit and
    // would otherwise become part of the escape. A lone 0xb0 or 0xe4 is not valid UTF-8 in this
    // text, so the reader has to decode it as a single-byte encoding.
    void importFileOfAnotherTool()
    {
        // Windows-1252 text with CRLF ends, comments, attributes and value tables.
        const QByteArray latin1 = "VERSION \"1.0\"\r\n"
                                  "\r\n"
                                  "NS_ :\r\n"
                                  "\tNS_DESC_\r\n"
                                  "BU_: ECU Dash\r\n"
                                  "VAL_TABLE_ Onoff 1 \"On\" 0 \"Off\" ;\r\n"
                                  "BO_ 100 Temps: 8 ECU\r\n"
                                  " SG_ Oil : 0|8@1+ (1,-40) [-40|215] \"\xb0"
                                  "C\" Dash\r\n"
                                  " SG_ Mode : 8|2@1+ (1,0) [0|3] \"\" Dash\r\n"
                                  "\r\n"
                                  "CM_ SG_ 100 Oil \"Oil temperature, \xb0"
                                  "C\";\r\n"
                                  "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\r\n"
                                  "BA_ \"GenMsgCycleTime\" BO_ 100 100;\r\n"
                                  "VAL_ 100 Mode 0 \"Off\" 1 \"L\xe4uft\" ;\r\n";
        const QString path = m_dir.filePath(QStringLiteral("other.dbc"));
        QVERIFY(writeFile(path, latin1));
        const auto rx = DbcFile::importRxGroup(path, m_catalogue.get(), {});
        QVERIFY(rx);
        const auto expected = fromText<api::CanRxMessageGroup>(R"(
                name: "other"
                configs { canId: 100 name: "Temps"
                  signalConfigs { length: 8 factor: 1 offset: 40 dbcSignalName: "Oil" dbcUnits: "°C" }
                  signalConfigs { bitStart: 8 length: 2 factor: 1 dbcSignalName: "Mode" } }
            )");
        QCOMPARE(cfgtestsupport::difference(*rx, *expected), QString());
        // Only the VAL_ line yields an enumeration, named after its signal; the VAL_TABLE_ line
        // gives none. Value 1 checks that the text "L\xe4uft" is decoded in this import as well.
        const api::UserEnums enums = DbcFile::importEnums(path, 1);
        QCOMPARE(enums.enums_size(), 1);
        QCOMPARE(enums.enums(0).name(), "Mode");
        QCOMPARE(QString::fromStdString(enums.enums(0).values(1).name()), QStringLiteral("Läuft"));

        // The same in UTF-8, with a byte order mark.
        QByteArray utf8 = QByteArray("\xef\xbb\xbf") + QString::fromLatin1(latin1).toUtf8();
        // Written to the same path, so the group name is again "other" and the same expectation
        // serves. The byte order mark stands directly before VERSION and must not disturb the
        // reading.
        QVERIFY(writeFile(path, utf8));
        const auto again = DbcFile::importRxGroup(path, m_catalogue.get(), {});
        QVERIFY(again);
        QCOMPARE(cfgtestsupport::difference(*again, *expected), QString());
    }

    // Each row is one line to be refused and the reason the warning must give. The count is 2 when
    // a signal is refused, as the signals before and after it stay, and 1 when a message is
    // refused.
    void boundsAreWarnedByLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("signalCount"); // of the message before the line

        QTest::newRow("length 0") << QByteArray("SG_ a : 0|0@1+ (1,0) [0|1] \"\" X") << "signal length 0 out of range"
                                  << 2;
        QTest::newRow("length 65") << QByteArray("SG_ a : 0|65@1+ (1,0) [0|1] \"\" X")
                                   << "signal length 65 out of range" << 2;
        // The number doesn't fit 32 bits; the warning must still show it as written, not a wrapped
        // value.
        QTest::newRow("huge length") << QByteArray("SG_ a : 0|99999999999@1+ (1,0) [0|1] \"\" X")
                                     << "signal length 99999999999 out of range" << 2;
        // A frame has at most 64 bytes, so its bits run from 0 to 511.
        QTest::newRow("start bit past the frame")
            << QByteArray("SG_ a : 512|1@1+ (1,0) [0|1] \"\" X") << "start bit 512 outside the frame" << 2;
        // The start bit is valid, but 508 + 8 = 516 passes the 512 bits of the frame.
        QTest::newRow("Intel signal runs past")
            << QByteArray("SG_ a : 508|8@1+ (1,0) [0|1] \"\" X") << "signal runs past the frame" << 2;
        // Motorola signals continue into the next byte after bit 0. Bit 504 is bit 0 of byte 63,
        // so a second bit would lie in byte 64, outside the frame, although 504 + 2 is below 512.
        QTest::newRow("Motorola signal runs past")
            << QByteArray("SG_ a : 504|2@0+ (1,0) [0|1] \"\" X") << "signal runs past the frame" << 2;
        QTest::newRow("factor nan") << QByteArray("SG_ a : 0|8@1+ (nan,0) [0|1] \"\" X")
                                    << "factor nan is not a finite number" << 2;
        QTest::newRow("factor inf") << QByteArray("SG_ a : 0|8@1+ (inf,0) [0|1] \"\" X")
                                    << "factor inf is not a finite number" << 2;
        QTest::newRow("factor not a number")
            << QByteArray("SG_ a : 0|8@1+ (x,0) [0|1] \"\" X") << "factor x is not a finite number" << 2;
        // 1e-320 is finite and not zero, but its reciprocal exceeds the range of a double and
        // would be stored as infinity.
        QTest::newRow("factor too small to invert")
            << QByteArray("SG_ a : 0|8@1+ (1e-320,0) [0|1] \"\" X") << "factor 1e-320 out of range" << 2;
        QTest::newRow("offset inf") << QByteArray("SG_ a : 0|8@1+ (1,-inf) [0|1] \"\" X")
                                    << "offset -inf is not a finite number" << 2;
        QTest::newRow("message length 65") << QByteArray("BO_ 2 B: 65 X") << "message length 65 out of range" << 1;
        // 4294967296 is 2^32, one more than an unsigned 32-bit identifier can hold; cut to 32 bits
        // it would turn into 0.
        QTest::newRow("identifier past 32 bits")
            << QByteArray("BO_ 4294967296 B: 8 X") << "identifier 4294967296 out of range" << 1;
        // The four characters of "SG_ " put the line just past the limit.
        QTest::newRow("long line") << QByteArray("SG_ ") + QByteArray(DbcFile::kMaxLineLength, 'a')
                                   << QStringLiteral("line longer than %1 characters").arg(DbcFile::kMaxLineLength)
                                   << 2;
    }

    void boundsAreWarnedByLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        QFETCH(int, signalCount);
        // The signal after the line belongs to the refused message, if that is one.
        const QString path = m_dir.filePath(QStringLiteral("bounds.dbc"));
        // The line under test is the third of the file, which is the number the warning must name.
        // Signals surround it to show that reading goes on after a refused line.
        QVERIFY(writeFile(path,
                          "BO_ 1 A: 8 X\n SG_ first : 0|8@1+ (1,0) [0|1] \"\" X\n" + line
                              + "\n SG_ after : 8|8@1+ (1,0) [0|1] \"\" X\n"));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Skipped line 3 of DBC file \"%1\": %2").arg(path, reason)));
        const QList<api::CanTxConfig> messages = DbcFile::parseMessages(path, m_catalogue.get());
        // Also holds for the refused messages: they are not added, and the signal after them must
        // not slip into message A.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].signalconfigs_size(), signalCount);
        QCOMPARE(messages[0].signalconfigs(0).dbcsignalname(), "first");
    }

    // The multiplexor "M" is left out together with the signals m0 and m1 that it selects, which
    // makes three, and one warning reports them with their count. The ordinary signal of the same
    // message stays.
    void multiplexedSignalsAreCountedOnce()
    {
        const QString path = m_dir.filePath(QStringLiteral("mux.dbc"));
        QVERIFY(writeFile(path,
                          "BO_ 1 A: 8 X\n"
                          " SG_ Mux M : 0|8@1+ (1,0) [0|1] \"\" X\n"
                          " SG_ Low m0 : 8|8@1+ (1,0) [0|1] \"\" X\n"
                          " SG_ High m1 : 8|8@1+ (1,0) [0|1] \"\" X\n"
                          " SG_ Plain : 16|8@1+ (1,0) [0|1] \"\" X\n"));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Skipped 3 multiplexed signals of DBC file: \"%1\"").arg(path)));
        const QList<api::CanTxConfig> messages = DbcFile::parseMessages(path, m_catalogue.get());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].signalconfigs_size(), 1);
        QCOMPARE(messages[0].signalconfigs(0).dbcsignalname(), "Plain");
    }

    // An empty firstWarning means that the general parse warning is the only one expected. The
    // second row has a signal line and a BO_TX_BU_ line but no BO_ line, so it counts as having no
    // messages.
    void unreadableFilesGiveNoGroup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("firstWarning");
        QTest::newRow("missing") << "missing.dbc" << QByteArray() << "^Cannot open DBC file:";
        QTest::newRow("no message line") << "nomessage.dbc"
                                         << QByteArray(
                                                "VERSION \"\"\nSG_ a : 0|8@1+ (1,0) [0|1] \"\" X\nBO_TX_BU_ 1 : X;\n")
                                         << "";
        // The content alone would import well; the test then enlarges the file, so its size is the
        // sole reason for the refusal.
        QTest::newRow("too large") << "large.dbc" << QByteArray("BO_ 1 A: 8 X\n") << "^DBC file larger than";
    }

    void unreadableFilesGiveNoGroup()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, firstWarning);
        const QString path = m_dir.filePath(file);
        // Null, unlike empty, means that no file is created, which is what the "missing" row
        // needs.
        if (!content.isNull()) {
            QVERIFY(writeFile(path, content));
            if (file == QLatin1String("large.dbc"))
                QVERIFY(QFile::resize(path, DbcFile::kMaxFileBytes + 1)); // sparse
        }
        // The first run imports as Rx and the second as Tx. Both must return null and give the
        // specific warning, if there is one, as well as the general one, so the expectations are
        // set anew in each run.
        for (int run = 0; run < 2; ++run) {
            if (!firstWarning.isEmpty())
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(firstWarning));
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("Failed to parse DBC file: \"%1\"").arg(path)));
            if (run == 0)
                QVERIFY(!DbcFile::importRxGroup(path, m_catalogue.get(), {}));
            else
                QVERIFY(!DbcFile::importTxGroup(path, m_catalogue.get(), {}));
        }
        // Reading enumerations reports the specific cause again but returns an empty result, so
        // the general parse warning is not expected.
        if (!firstWarning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(firstWarning));
        QCOMPARE(DbcFile::importEnums(path, 1).enums_size(), 0);
    }

    // Ids are given consecutively from the one passed in, after the lines are sorted out. Gear is
    // defined twice: the later definition replaces the earlier one and takes its own place in the
    // order, so Alpha gets 8 and Gear 9. Empty has no values and uses up no id. Semicolons inside
    // quotes belong to the text. The value 4294967295 is dropped, but the rest of its line is
    // kept.
    void enumerationsInFileOrder()
    {
        const QString path = m_dir.filePath(QStringLiteral("enums.dbc"));
        QVERIFY(writeFile(path,
                          "VAL_TABLE_ Shared 1 \"One\" ;\n"
                          "VAL_ 1 Zeta -1 \"Z-1\" 0 \"Z0; zero\" ;\n"
                          "VAL_ 1 Gear -1 \"Reverse\" 0 \"Neutral\" 1 \"First; really\" ;\n"
                          "VAL_ 2 Empty ;\n"
                          "VAL_ 2 Alpha 3 \"A\" 4294967295 \"SNA\" ;\n"
                          "VAL_ 3 Gear 0 \"N\" 1 \"1\" ;\n"));
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Skipped line 5 of DBC file \"%1\": value 4294967295 out of range, left out")
                           .arg(path)));
        const api::UserEnums enums = DbcFile::importEnums(path, 7);
        const auto expected = fromText<api::UserEnums>(R"(
                enums { id: 7 name: "Zeta" values { value: -1 name: "Z-1" } values { value: 0 name: "Z0; zero" } }
                enums { id: 8 name: "Alpha" values { value: 3 name: "A" } }
                enums { id: 9 name: "Gear" values { value: 0 name: "N" } values { value: 1 name: "1" } }
            )");
        QCOMPARE(cfgtestsupport::difference(enums, *expected), QString());
        // Repeated imports must give the same order and ids.
        for (int run = 0; run < 3; ++run) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Skipped line 5 "));
            QCOMPARE(cfgtestsupport::difference(DbcFile::importEnums(path, 7), *expected), QString());
        }

        // Identifiers end at the enumeration bits.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Enumeration identifiers run out at \"Gear\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Skipped line 5 "));
        // Two ids are left from this start: Zeta takes kMaxEnumId - 1 and Alpha takes kMaxEnumId.
        // Gear would need one more and is left out with the warning that names it.
        const api::UserEnums last = DbcFile::importEnums(path, DbcFile::kMaxEnumId - 1);
        QCOMPARE(last.enums_size(), 2);
        QCOMPARE(last.enums(1).id(), DbcFile::kMaxEnumId);
    }

private:
    // Deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Owns the catalogue for the whole run; the DbcFile calls get a plain pointer to it.
    std::unique_ptr<ChannelManager> m_catalogue;
};

VIRELOOP_TEST_MAIN_CORE(TestDbcFile)
#include "tst_dbcfile.moc"
