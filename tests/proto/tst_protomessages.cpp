/*
 * Tests how the generated protobuf classes treat input beyond the ordinary: undeclared enum
 * numbers, unknown fields, repeated records, invalid UTF-8 and damaged files. Tables give raw
 * bytes in hex, and the tests parse them into messages by type or by name, then inspect or
 * serialize them again. The last group runs similar steps through a real file in a temporary
 * directory, by way of the read and write helpers.
 */
#include <memory>
#include <string>

#include <QtTest>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include "constants.pb.h"
#include "messages.pb.h"
#include "messages_vireloop.pb.h"
#include "serial.pb.h"
#include "telemetry.pb.h"

#include "TestEnvironment.h"

using IsValid = bool (*)(int);
// Lets QTest carry the function pointer as a column type, and has to stand outside any namespace.
Q_DECLARE_METATYPE(IsValid)

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

std::unique_ptr<google::protobuf::Message> newMessage(const QString& typeName)
{
    const auto* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(typeName.toStdString());
    if (!descriptor)
        return nullptr;
    return std::unique_ptr<google::protobuf::Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

template <typename M>
QByteArray encode(const M& message)
{
    return QByteArray::fromStdString(message.SerializeAsString());
}

// Collects what the protobuf runtime logs while it lives.
class ProtobufLog
{
public:
    ProtobufLog()
    {
        // The list is shared by all instances, so text from an earlier use is dropped here.
        s_messages.clear();
        m_previous = google::protobuf::SetLogHandler(&ProtobufLog::handle);
    }
    // Puts back the handler that was active before, so logging returns to normal when the scope
    // ends, also after a failed check returns early.
    ~ProtobufLog() { google::protobuf::SetLogHandler(m_previous); }
    ProtobufLog(const ProtobufLog&) = delete;
    ProtobufLog& operator=(const ProtobufLog&) = delete;

    [[nodiscard]] QString text() const { return s_messages.join('\n'); }

private:
    static void handle(google::protobuf::LogLevel, const char*, int, const std::string& message)
    {
        s_messages << QString::fromStdString(message);
    }

    // Static because the runtime takes a plain function pointer, which cannot carry an object.
    // Instances therefore share it and must not overlap in time.
    static inline QStringList s_messages;
    google::protobuf::LogHandler* m_previous = nullptr;
};

// "client.bin" as the configuration presenter reads and writes it: the whole
// file is one message.
bool readClientFile(const QString& path, api::VireloopClientConfig* document)
{
    QFile file(path);
    // Parsing clears the document first and reads to the end of the file. It works on the
    // descriptor directly, so nothing may be read through QFile before it. False means that
    // opening or parsing failed.
    return file.open(QIODevice::ReadOnly) && document->ParseFromFileDescriptor(file.handle());
}

bool writeClientFile(const QString& path, const api::VireloopClientConfig& document)
{
    QFile file(path);
    // Truncate matters when the new message is shorter: bytes left over from the old file would be
    // parsed as further fields.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && document.SerializeToFileDescriptor(file.handle());
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // the expected bytes fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QStringList groupNames(const api::VireloopClientConfig& document)
{
    // Lists grid groups before logging groups whatever their order in the file, since the message
    // holds them as two separate lists. A grid group named a gives "grid:a".
    QStringList names;
    for (const auto& group : document.gridgroups())
        names << "grid:" + QString::fromStdString(group.name());
    for (const auto& group : document.logginggroups())
        names << "logging:" + QString::fromStdString(group.name());
    return names;
}

} // namespace

class TestProtoMessages : public QObject
{
    Q_OBJECT

private slots:
    void enumValidity_data()
    {
        QTest::addColumn<IsValid>("isValid");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("valid");

        const auto row = [](const char* name, IsValid isValid, int number, bool valid) {
            QTest::addRow("%s %d", name, number) << isValid << number << valid;
        };
        for (int n : {0, 50, 250})
            row("LEDMode", &api::LEDMode_IsValid, n, true);
        // Declared numbers may have gaps, so a value between two valid ones can be invalid, as 1
        // is between 0 and 50.
        row("LEDMode", &api::LEDMode_IsValid, 1, false);
        row("SectorLineType", &api::SectorLineType_IsValid, 100, true);
        row("SectorLineType", &api::SectorLineType_IsValid, 4, false);
        for (int n : {20, 37})
            row("EventAction", &api::EventAction_IsValid, n, true);
        for (int n : {21, 36})
            row("EventAction", &api::EventAction_IsValid, n, false);
        row("ServicePortNums", &api::ServicePortNums_IsValid, 7786, true);
        row("ServicePortNums", &api::ServicePortNums_IsValid, 7767, false);
        for (int n : {0, 2, 4})
            row("VersionNumber", &api::VersionNumber_IsValid, n, true);
        for (int n : {1, 3})
            row("VersionNumber", &api::VersionNumber_IsValid, n, false);
        row("TxCanTriggerType", &api::TxCanTriggerType_IsValid, 10, true);
        row("TxCanTriggerType", &api::TxCanTriggerType_IsValid, 6, false);
        row("CanTpmsType", &api::CanTpmsType_IsValid, 0, true);
        row("CanTpmsType", &api::CanTpmsType_IsValid, 1, false);
        for (int n : {0, 4})
            row("CanBitRate", &api::CanBitRate_IsValid, n, true);
        for (int n : {5, -1})
            row("CanBitRate", &api::CanBitRate_IsValid, n, false);
        for (int n : {17, 19, 24})
            row("SerialMessageId", &api::SerialMessageId_IsValid, n, true);
        // 18 lies between two valid numbers but is reserved in the schema, 25 follows the valid
        // 24, and -1 shows that negative input is rejected, not wrapped.
        for (int n : {18, 25, -1})
            row("SerialMessageId", &api::SerialMessageId_IsValid, n, false);
    }

    void enumValidity()
    {
        QFETCH(IsValid, isValid);
        QFETCH(int, number);
        QFETCH(bool, valid);
        QCOMPARE(isValid(number), valid);
    }

    void enumNamesAndOrder()
    {
        // Aliases: the number names the first declared value.
        const auto* version = api::VersionNumber_descriptor();
        QCOMPARE(version->FindValueByNumber(0)->name(), "Unknown");
        QCOMPARE(version->FindValueByName("Major")->number(), 0);
        QCOMPARE(api::VersionNumber_Name(api::Major), "Unknown");

        // Declaration order is the order the views list.
        const auto* trigger = api::TxCanTriggerType_descriptor();
        QCOMPARE(trigger->value(trigger->value_count() - 1)->name(), "OnChange");
        QCOMPARE(trigger->value(trigger->value_count() - 1)->number(), 10);
        QCOMPARE(api::LEDMode_descriptor()->value(1)->name(), "SlowFlash");
        QCOMPARE(api::ServicePortNums_descriptor()->value(3)->number(), 7786);
        QCOMPARE(api::ServicePortNums_descriptor()->value(4)->number(), 7777);

        QCOMPARE(api::CanBitRate_descriptor()->file()->name(), "serial.proto");
        QCOMPARE(api::CanBitRate_descriptor()->index(), 0);
        QCOMPARE(api::SerialMessageId_descriptor()->index(), 1);
        QCOMPARE(api::_1kInternal, api::AnalogHwPullup(1));
        QVERIFY(api::EnumReflectionAnchor_descriptor()->file()->pool()->FindEnumTypeByName("api.GaugeType"));
    }

    // Enumeration fields are open: undeclared numbers come back unchanged.
    void undeclaredEnumNumbers()
    {
        api::CanTxConfig tx;
        tx.set_triggertype(api::TxCanTriggerType(6));
        api::CanTxConfig txBack;
        QVERIFY(txBack.ParseFromString(tx.SerializeAsString()));
        QCOMPARE(int(txBack.triggertype()), 6);

        api::CanBus bus;
        QVERIFY(bus.ParseFromString(hex("30 07").toStdString()));
        QCOMPARE(int(bus.bitrate()), 7);
        QCOMPARE(encode(bus), hex("30 07"));
    }

    void unknownFieldsKept_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");

        // Known fields are written first and unknown ones after them as received: field 1, unknown
        // to this type, moves behind field 4.
        QTest::newRow("SignalValue field 1") << "api.SignalValue" << hex("08 05 20 01") << hex("20 01 08 05");
        QTest::newRow("LogGroup reserved 4, 7, 8")
            << "api.LogGroup" << hex("20 01 38 02 40 03 0A 01 61") << hex("0A 01 61 20 01 38 02 40 03");
    }

    void unknownFieldsKept()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        const auto message = newMessage(type);
        QVERIFY(message->ParseFromString(input.toStdString()));
        QVERIFY(!message->GetReflection()->GetUnknownFields(*message).empty());
        QCOMPARE(QByteArray::fromStdString(message->SerializeAsString()).toHex(' '), output.toHex(' '));
    }

    void obsoleteFieldsKept()
    {
        api::CanBus bus;
        bus.add_receivemessages_obsolete()->set_groupname_obsolete("old");
        api::CanBus back;
        QVERIFY(back.ParseFromString(bus.SerializeAsString()));
        QCOMPARE(back.receivemessages_obsolete_size(), 1);
        QCOMPARE(back.receivemessages_obsolete(0).groupname_obsolete(), "old");
        // 0x22 = 4 * 8 + 2 is the tag of field 4 with a length, the number of the obsolete field.
        QVERIFY(encode(back).startsWith(hex("22")));
    }

    void parseRules()
    {
        // A scalar twice: the last wins; a message twice: merged; repeated: appended in order.
        api::TelemetryContent content;
        // The fields are timestamp 1, a channel 7, timestamp 2, a channel 7. The timestamp ends as
        // 2, and the equal channels stay two entries because a repeated field is not merged by id.
        QVERIFY(content.ParseFromString(hex("08 01 12 02 08 07 08 02 12 02 08 07").toStdString()));
        QCOMPARE(content.timestampms(), 2u);
        QCOMPARE(content.channels_size(), 2);
        QCOMPARE(content.channels(0).channel_id(), 7u);
        QCOMPARE(content.channels(1).channel_id(), 7u);

        api::DevEchoMessage echo;
        // Here device is a, then b, and echo has data x, then nothing. Merging the empty second
        // echo into the first leaves x in place.
        QVERIFY(echo.ParseFromString(hex("0A 01 61 12 03 0A 01 78 0A 01 62 12 00").toStdString()));
        QCOMPARE(echo.device(), "b");
        QVERIFY(echo.has_echo());
        QCOMPARE(echo.echo().data(), "x");

        // Packed and unpacked forms of a repeated scalar both parse.
        api::Rs232Payload serial;
        // 08 41 is one unpacked element and 0A 02 42 43 a packed pair; both go to the same list,
        // which ends as 0x41, 0x42, 0x43.
        QVERIFY(serial.ParseFromString(hex("08 41 0A 02 42 43").toStdString()));
        QCOMPARE(serial.data_size(), 3);
        QCOMPARE(serial.data(2), 0x43u);
    }

    void telemetryFrames()
    {
        api::TelemetryUpdate frame;
        QVERIFY(frame.ParseFromString(hex("10 00").toStdString()));
        QCOMPARE(frame.payloadtype(), 0u);
        api::TelemetryContent content;
        // The frame has no payload, so this parses zero bytes, which is a valid message with
        // defaults.
        QVERIFY(content.ParseFromString(frame.payload()));
        QCOMPARE(content.timestampms(), 0u);
        QCOMPARE(content.channels_size(), 0);

        api::ChannelUpdate update;
        QVERIFY(update.ParseFromString(hex("08 FFFFFFFF0F").toStdString()));
        QCOMPARE(update.channel_id(), 0xFFFFFFFFu);
        QCOMPARE(update.value(), 0.0);

        // The length announces five bytes but one follows, so parsing fails.
        QVERIFY(!api::TelemetryUpdate().ParseFromString(hex("1A 05 01").toStdString()));
    }

    void invalidUtf8_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("parses");

        const auto row = [](const char* field, const char* bytes, bool parses) {
            QTest::newRow(field) << QString(field) << hex(bytes) << parses;
        };
        // C3 opens a two-byte character that 28 cannot complete, and FF occurs nowhere in UTF-8.
        // The same bytes pass in the last three rows, whose fields are of type bytes.
        row("api.TelemetryUpdate.vehicle_id", "0A 02 C3 28", false);
        row("api.SignalValue.valueStr", "2A 01 FF", false);
        row("api.FileData.name", "0A 01 FF", false);
        row("api.TelemetryUpdate.payload", "1A 02 C3 28", true);
        row("api.FileData.data", "12 01 FF", true);
        row("api.CANBusMsg.data", "1A 01 FF", true);
    }

    void invalidUtf8()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, parses);
        // Keeps the first two parts of the name: api.FileData.name gives the type api.FileData.
        const auto message = newMessage(field.section('.', 0, 1));
        QVERIFY(message);

        ProtobufLog log;
        QCOMPARE(message->ParseFromString(bytes.toStdString()), parses);
        if (!parses)
            QVERIFY2(log.text().contains(field), qPrintable(log.text()));
    }

    void invalidUtf8IsWrittenUnchanged()
    {
        api::FileData file;
        file.set_name("\xFF");
        file.set_data("\xFF");
        ProtobufLog log;
        // Invalid text stops a parse but not a write: the bytes go out as they are and the runtime
        // logs the string field, not the bytes field.
        QCOMPARE(encode(file), hex("0A 01 FF 12 01 FF"));
        QVERIFY2(log.text().contains("api.FileData.name"), qPrintable(log.text()));
        QVERIFY2(!log.text().contains("api.FileData.data"), qPrintable(log.text()));
    }

    void clientFileEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("client.bin");
        QVERIFY(writeBytes(path, {}));
        api::VireloopClientConfig document;
        // An entry from before the read, which must be gone afterwards even though the file adds
        // nothing.
        document.add_gridgroups()->set_name("stale");
        QVERIFY(readClientFile(path, &document));
        QCOMPARE(document.gridgroups_size(), 0);
        QCOMPARE(document.logginggroups_size(), 0);

        // Earlier content proves that the write truncates: an empty message encodes to no bytes,
        // so the size must drop to 0.
        QVERIFY(writeBytes(path, "not empty"));
        QVERIFY(writeClientFile(path, api::VireloopClientConfig()));
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void clientFileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QByteArray>("rewritten");

        // Outer field 1 has three bytes: the inner field 1 with one byte, 61, the letter a. The
        // tag 12 in c is outer field 2.
        const QByteArray a = hex("0A 03 0A 01 61");
        const QByteArray b = hex("0A 03 0A 01 62");
        const QByteArray c = hex("12 03 0A 01 63");
        const QByteArray unknown = hex("1A 01 7A");
        const QStringList groups{"grid:a", "grid:b", "logging:c"};
        QTest::newRow("in order") << a + b + c << groups << a + b + c;
        // Rewriting sorts the records by field number but keeps the order within each list, so a
        // stays before b in each case.
        QTest::newRow("logging group first") << c + a + b << groups << a + b + c;
        QTest::newRow("interleaved") << a + c + b << groups << a + b + c;
        // 0x1A is the tag of field 3, which the type lacks. It comes first in the file and is
        // written last.
        QTest::newRow("unknown field 3 kept last") << unknown + a + b + c << groups << a + b + c + unknown;
    }

    void clientFileRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, groups);
        QFETCH(QByteArray, rewritten);

        QTemporaryDir dir;
        const QString path = dir.filePath("client.bin");
        QVERIFY(writeBytes(path, file));
        api::VireloopClientConfig document;
        QVERIFY(readClientFile(path, &document));
        QCOMPARE(groupNames(document), groups);
        QVERIFY(writeClientFile(path, document));
        QCOMPARE(readBytes(path).toHex(' '), rewritten.toHex(' '));
    }

    void clientFileDamaged_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The length says five bytes and three follow.
        QTest::newRow("truncated record") << hex("0A 05 0A 01 61");
        // The lengths are right here; the parse fails on the name, which is not valid UTF-8.
        QTest::newRow("invalid name") << hex("0A 03 0A 01 FF");
        // 0x0F = 1 * 8 + 7, and 7 is no wire type.
        QTest::newRow("bad wire type") << hex("0F 00");
    }

    void clientFileDamaged()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("client.bin");
        QVERIFY(writeBytes(path, file));
        api::VireloopClientConfig document;
        ProtobufLog log;
        QVERIFY(!readClientFile(path, &document));
        QCOMPARE(readBytes(path), file);
    }
};

VIRELOOP_TEST_MAIN_CORE(TestProtoMessages)
#include "tst_protomessages.moc"
