/*
 * Checks the exact wire bytes of schema messages against a table. Each row names a type, gives its
 * fields in protobuf text form and the expected bytes in hex; encoding() builds the message
 * through reflection, serializes it, and then parses the expected bytes back. Messages are made by
 * name from the generated pool, so a new row needs no new include or class.
 */
#include <memory>
#include <string>

#include <QtTest>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include "TestEnvironment.h"
#include "constants.pb.h"

using google::protobuf::DescriptorPool;
using google::protobuf::Message;
using google::protobuf::MessageFactory;

namespace {

// The generated pool through the schema's anchor: a reference to the schema
// library, which the linker keeps only when something of it is used.
const DescriptorPool* schemaPool()
{
    return api::EnumReflectionAnchor_descriptor()->file()->pool();
}

// A fresh message of the named type, from the generated pool and factory.
std::unique_ptr<Message> newMessage(const QString& typeName)
{
    // Takes the full name with its package, such as api.Table; an unknown name gives null, which
    // encoding() checks.
    const auto* descriptor = schemaPool()->FindMessageTypeByName(typeName.toStdString());
    if (!descriptor)
        return nullptr;
    // The factory keeps the prototype; New() makes an empty message that the caller owns.
    return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestProtoEncoding : public QObject
{
    Q_OBJECT

private slots:
    // Each message is set in text form, serialized, compared with the bytes,
    // and the bytes parse back to an equal message.
    void encoding_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QByteArray>("bytes");

        const auto row = [](const char* name, const char* type, const char* fields, const char* bytes) {
            QTest::newRow(name) << QString("api.") + type << QString(fields) << hex(bytes);
        };
        row("defaults encode to nothing", "SignalValue", "", "");
        // A tag is the field number times 8 plus the wire type. 0x11 = 2 * 8 + 1 is field 2 as
        // eight bytes, here 2.5 in little-endian order; 0x20 = 4 * 8 + 0 is field 4 as a varint.
        // value comes first although channelId is declared first.
        row("number order, not declaration order", "SignalValue", "channelId: 1 value: 2.5",
            "11 0000000000000440 20 01");
        row("empty string not written", "SignalValue", "channelId: 1 value: 2 valueStr: ''",
            "11 0000000000000040 20 01");
        // A packed list has one tag and one length: 0x10 is 16 bytes, two doubles of eight.
        row("packed doubles", "TableRow", "columns: 1 columns: 2", "0A 10 000000000000F03F 0000000000000040");
        row("column headers", "Table", "columnHeaders: 1", "2A 08 000000000000F03F");
        row("row headers", "Table", "rowHeaders: 1", "32 08 000000000000F03F");
        row("zero table", "Table", "columnCount: 0 rowChannelId: 0", "");
        // Field 28 gives the tag 28 * 8 = 224. Above 127 a varint needs a second byte, so it is
        // written E0 01.
        row("two-byte tag", "ChannelIncrement", "persistent: true", "E0 01 01");
        row("float first, field 30 last", "GaugeConfig", "channelId: 5 opacity: 100", "0D 0000C842 F001 05");
        // A sub-message that is set is written even when empty, as a tag and length 0; a scalar at
        // its default is not.
        row("empty sub-message", "GaugeConfig", "cameraConfig {}", "8A02 00");
        row("empty navigation", "Screens", "navigation {}", "32 00");
        row("varint 1920", "Screens", "screenWidth: 1920", "40 800F");
        // Elements of a repeated field are written even when empty, otherwise the list would lose
        // its length.
        row("empty repeated string element", "Screens", "imageNames_OBSOLETE: 'a' imageNames_OBSOLETE: ''",
            "12 01 61 12 00");
        row("zero index", "ActiveScreen", "screenIndex: 0", "");
        row("field 11 bool", "FactorySettings", "has2v5adcReference: true", "58 01");
        row("signal", "SignalConfig", "channelId: 7 bitStart: 8", "10 08 58 07");
        row("trigger on change", "CanTxConfig", "triggerType: OnChange", "28 0A");
        row("trigger disabled", "CanTxConfig", "triggerType: Disabled", "");
        row("signed and multiplier", "CanOpenDecode", "signed: true multiplier: 0.5", "29 000000000000E03F 40 01");
        row("empty receive group", "CanBus", "receiveGroups {}", "4A 00");
        row("condition", "Condition", "channelId: 9 comparison: GreaterThan", "10 01 28 09");
        row("condition defaults", "Condition", "channelId: 9 comparison: AlwaysFalse rhs: 0 logic: EventLogicOff",
            "28 09");
        row("field 8 after field 7", "ConditionSet", "logicOnDelayMs: 100 onFalseEventId: 1", "38 01 40 64");
        row("field 18", "ChannelProperties", "id: 1 unitsId: 2", "08 01 9001 02");
        row("logged channel", "LoggedChannel", "rate: Log2000Hz channelId: 3", "10 06 18 03");
        row("logger settings", "LoggerSettings", "loopLog: true logNamePrefix: ''", "08 01");
        // A negative int32 is extended to 64 bits before encoding, so -1 takes ten bytes, not
        // five.
        row("negative int32", "EnumValue", "value: -1", "08 FFFFFFFFFFFFFFFFFF01");
        row("empty condition sets", "GenericTimer", "startCondition {} stopCondition {} resetCondition {}",
            "2A 00 32 00 3A 00");
        row("file names", "FileNames", "name: 'a' name: ''", "0A 01 61 0A 00");
        // 300 is 2 * 128 + 44: the low seven bits go first with the top bit set, AC, then 02. The
        // length 4 counts bytes, not the three elements.
        row("packed int32", "AnalogSettings",
            "signalMidpointsDACValue: 1 signalMidpointsDACValue: 2 signalMidpointsDACValue: 300", "12 04 01 02 AC02");
        // 2 to the power of 40 has five groups of seven zero bits below the group 0x20, hence five
        // bytes 80 and a last 20.
        row("six-byte varint", "Notification", "ts: 1099511627776", "18 808080808020");
        row("pid field 31", "PIDController", "saturationMinChannelId: 5", "F801 05");
        row("empty table", "PIDController", "feedForwardTable {}", "3A 00");
        row("single brightness", "BrightnessControl", "brightnessMode: SingleBrightnessMode singleModeBrightness: 100",
            "10 64");
        row("packed uint32", "Rs232Payload", "data: 0x41 data: 0x42 data: 0x0D", "0A 03 41 42 0D");
        row("empty font name", "ExportedScreen", "lockedFonts: ''", "32 00");
        row("empty screen", "ExportedScreen", "", "");
        row("switch default", "SwitchInput", "thresholdHigh: 1", "29 000000000000F03F");
        row("sensor 0", "TpmsSensor", "sensorId: 0", "");
        row("slow channels", "TelemetryProviderConfig", "slowChannels: 300", "2A 02 AC02");
        row("credentials", "TelemetryCredentials", "password: '' useSSL: true validateSSLCert: true", "20 01 28 01");
        row("component", "DynoComponent", "type: TimePlot splitRatio: 0.5 timePlot { channelId1: 1 channelId2: 2 }",
            "08 07 41 000000000000E03F 52 04 08 01 10 02");
        row("numerical component", "DynoComponent", "type: Numerical", "");
        row("two configurations", "DynoComponent", "numericalConfig { channelId: 1 } timePlot { channelId1: 2 }",
            "12 02 08 01 52 02 08 02");
        row("negative index", "DynoComponentTimePlot", "autoScaleChannelIndex: -1", "58 FFFFFFFFFFFFFFFFFF01");
        row("lin frame", "LINFrame", "pid: 63 length: 8 periodMs: 1000", "08 3F 18 08 20 E807");
        row("user enum id", "EnumAssociation", "enumId: 1048581", "10 858040");
        row("empty calibration", "VirtualInput", "name: '' calibrationTable {}", "32 00");
        row("frame keys", "TelemetryUpdate", "vehicle_id: 'v' payloadType: 1 payload: 'x' payloadRawSize: 2",
            "0A 01 76 10 01 1A 01 78 20 02");
        row("content keys", "TelemetryContent", "timestampMs: 5 channels { channel_id: 1 value: 1 }",
            "08 05 12 0B 08 01 11 000000000000F03F");
        row("zero value", "ChannelUpdate", "channel_id: 7 value: 0", "08 07");
        // Negative zero equals zero in a comparison but has its sign bit set, and protobuf leaves
        // out a double only when its bits are all zero, so unlike the row above it is written.
        row("negative zero", "ChannelUpdate", "value: -0", "11 0000000000000080");
        row("high channel id", "ChannelUpdate", "channel_id: 4294967295", "08 FFFFFFFF0F");
        // The lists follow their field numbers, 1 and 2, not the order in which the text sets
        // them.
        row("grid groups first", "VireloopClientConfig",
            "loggingGroups { name: 'c' } gridGroups { name: 'a' } gridGroups { name: 'b' }",
            "0A 03 0A 01 61 0A 03 0A 01 62 12 03 0A 01 63");
        row("empty echo", "DevEchoMessage", "echo {}", "12 00");
    }

    void encoding()
    {
        QFETCH(QString, type);
        QFETCH(QString, fields);
        QFETCH(QByteArray, bytes);

        const auto built = newMessage(type);
        QVERIFY2(built, qPrintable(type));
        QVERIFY2(google::protobuf::TextFormat::ParseFromString(fields.toStdString(), built.get()), qPrintable(fields));
        const std::string encoded = built->SerializeAsString();
        QCOMPARE(QByteArray::fromStdString(encoded).toHex(' '), bytes.toHex(' '));
        QCOMPARE(built->ByteSizeLong(), size_t(bytes.size()));

        const auto parsed = newMessage(type);
        // Parses the expected bytes rather than the encoded ones, so the table is checked in both
        // directions.
        QVERIFY(parsed->ParseFromArray(bytes.constData(), int(bytes.size())));
        QVERIFY(google::protobuf::util::MessageDifferencer::Equals(*parsed, *built));
        // Parsing accepts numbers the type does not declare and keeps them aside; an empty set
        // shows that the bytes match declared fields alone.
        QVERIFY(parsed->GetReflection()->GetUnknownFields(*parsed).empty());
    }
};

VIRELOOP_TEST_MAIN_CORE(TestProtoEncoding)
#include "tst_protoencoding.moc"
