/*
 * Compares the compiled protobuf schema with fixed expectations by walking its descriptors at run
 * time, so an unplanned change to a message, enum or service fails here. Helpers flatten the pool
 * into lists of messages and enums in file order; the tests count them, check naming and option
 * rules, and build text lists of the exceptions. Those lists are compared whole, which makes the
 * order of files and declarations part of what is tested.
 */
#include <map>
#include <string>
#include <vector>

#include <QtTest>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "TestEnvironment.h"
#include "constants.pb.h"

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::MethodDescriptor;
using google::protobuf::ServiceDescriptor;

namespace {

// The generated pool through the schema's anchor: a reference to the schema
// library, which the linker keeps only when something of it is used.
const DescriptorPool* schemaPool()
{
    return api::EnumReflectionAnchor_descriptor()->file()->pool();
}

// allMessages and allEnums walk the files in this order, and the expected lists below follow it:
// in bytesFields() the entry from telemetry.proto comes last. Moving a name here reorders them.
const std::vector<std::string> kSchemaFiles = {"constants.proto", "serial.proto", "messages.proto",
                                               "messages_vireloop.proto", "telemetry.proto"};

const FileDescriptor* file(const std::string& name)
{
    // Null for a name the pool does not have. files() checks this, while the loops below use the
    // result directly, so kSchemaFiles may name only files that are in the pool.
    return schemaPool()->FindFileByName(name);
}

const Descriptor* message(const std::string& name)
{
    return schemaPool()->FindMessageTypeByName("api." + name);
}

// Every message of the schema files, in file order.
std::vector<const Descriptor*> allMessages()
{
    std::vector<const Descriptor*> result;
    for (const auto& name : kSchemaFiles) {
        const FileDescriptor* f = file(name);
        for (int i = 0; i < f->message_type_count(); ++i)
            result.push_back(f->message_type(i));
    }
    return result;
}

// Collects top-level enums, which is the complete set because declarationRules() requires that no
// message declares one of its own.
std::vector<const EnumDescriptor*> allEnums()
{
    std::vector<const EnumDescriptor*> result;
    for (const auto& name : kSchemaFiles) {
        const FileDescriptor* f = file(name);
        for (int i = 0; i < f->enum_type_count(); ++i)
            result.push_back(f->enum_type(i));
    }
    return result;
}

// "type count, ..." over every field of the schema, or over the repeated ones.
QString typeCounts(bool repeatedOnly)
{
    // The map sorts by type name, which fixes the order of the text. type_name() gives the kind,
    // such as "message" or "enum", not the name of the message or enum referred to.
    std::map<std::string, int> counts;
    for (const auto* m : allMessages())
        for (int i = 0; i < m->field_count(); ++i)
            if (!repeatedOnly || m->field(i)->is_repeated())
                ++counts[m->field(i)->type_name()];
    QStringList text;
    for (const auto& [type, count] : counts)
        text << QString::fromStdString(type) + ' ' + QString::number(count);
    return text.join(", ");
}

// "4,7,8" from half-open ranges.
QString numberList(int count, auto range)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        // The end is left out: the pairs {4, 5} and {7, 9} give 4, 7 and 8.
        const auto [start, end] = range(i);
        for (int n = start; n < end; ++n)
            numbers << QString::number(n);
    }
    return numbers.join(',');
}

} // namespace

class TestProtoCensus : public QObject
{
    Q_OBJECT

private slots:
    void files_data()
    {
        // Each row must stream its values in this order and with these exact types, hence the
        // explicit QStringList{} for a file without imports.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("imports");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("enums");

        // The rows add up to the figures in totals(): 186 + 1 + 3 = 190 messages and 59 + 2 = 61
        // enums.
        QTest::newRow("constants") << "constants.proto" << QStringList{} << 0 << 59;
        QTest::newRow("serial") << "serial.proto" << QStringList{} << 0 << 2;
        QTest::newRow("messages") << "messages.proto" << QStringList{"constants.proto", "serial.proto"} << 186 << 0;
        QTest::newRow("messages_vireloop") << "messages_vireloop.proto" << QStringList{"messages.proto"} << 1 << 0;
        QTest::newRow("telemetry") << "telemetry.proto" << QStringList{} << 3 << 0;
    }

    void files()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, imports);
        QFETCH(int, messages);
        QFETCH(int, enums);

        const FileDescriptor* f = file(name.toStdString());
        QVERIFY2(f, qPrintable(name));
        QCOMPARE(f->syntax(), FileDescriptor::SYNTAX_PROTO3);
        QCOMPARE(f->package(), "api");
        QStringList actualImports;
        for (int i = 0; i < f->dependency_count(); ++i)
            actualImports << QString::fromStdString(f->dependency(i)->name());
        QCOMPARE(actualImports, imports);
        QCOMPARE(f->message_type_count(), messages);
        QCOMPARE(f->enum_type_count(), enums);
        // The service is declared in a separate file, which deviceService() examines.
        QCOMPARE(f->service_count(), 0);
        QCOMPARE(f->extension_count(), 0);

        // go_package is the one file option.
        google::protobuf::FileOptions options = f->options();
        QVERIFY(options.has_go_package());
        options.clear_go_package();
        // With the expected option cleared, the copy must encode to nothing. Any other option that
        // is set would leave bytes, so new ones are caught without being listed.
        QCOMPARE(options.ByteSizeLong(), size_t(0));
    }

    void messageOrder()
    {
        const FileDescriptor* f = file("messages.proto");
        QCOMPARE(f->message_type(0)->name(), "Alarm");
        QCOMPARE(f->message_type(f->message_type_count() - 1)->name(), "EnumAssociations");
        // GaugeTypes closes the gauge messages, ahead of the screens.
        const int gaugeTypes = message("GaugeTypes")->index();
        QCOMPARE(f->message_type(gaugeTypes - 1)->name(), "GaugeConfig");
        QCOMPARE(f->message_type(gaugeTypes + 1)->name(), "ScreenConfig");
    }

    void totals()
    {
        const auto messages = allMessages();
        const auto enums = allEnums();
        QCOMPARE(int(messages.size()), 190);
        QCOMPARE(int(enums.size()), 61);

        // value_count() counts declared names, so two names for one number count as two.
        int values = 0;
        for (const auto* e : enums)
            values += e->value_count();
        QCOMPARE(values, 305);

        int fields = 0;
        for (const auto* m : messages)
            fields += m->field_count();
        QCOMPARE(fields, 853);
    }

    // A dropped field, a wrong scalar type or a lost label shows here.
    void fieldTypes()
    {
        // The counts add up to the 853 fields of totals(), so an added or dropped field changes
        // both expectations.
        QCOMPARE(typeCounts(false),
                 QStringLiteral("bool 72, bytes 3, double 114, enum 64, float 17, int32 38, "
                                "message 163, string 161, uint32 214, uint64 7"));
    }

    void repeatedFields()
    {
        // A subset of the counts in fieldTypes(). The 3 + 1 + 5 = 9 numeric fields are the ones
        // declarationRules() requires to be packed.
        QCOMPARE(typeCounts(true), QStringLiteral("double 3, int32 1, message 89, string 12, uint32 5"));
    }

    void bytesFields()
    {
        // proto3 checks string fields for valid UTF-8 but not bytes fields, so a field that
        // changes between the two changes what it accepts. The three names match "bytes 3" in
        // fieldTypes().
        QStringList bytes;
        for (const auto* m : allMessages())
            for (int i = 0; i < m->field_count(); ++i)
                if (m->field(i)->type() == FieldDescriptor::TYPE_BYTES)
                    bytes << QString::fromStdString(m->field(i)->full_name());
        QCOMPARE(bytes, (QStringList{"api.FileData.data", "api.CANBusMsg.data", "api.TelemetryUpdate.payload"}));
    }

    // Plain top-level declarations only: no nesting, oneofs, maps or options of
    // their own; names as QML addresses them.
    void declarationRules()
    {
        const QRegularExpression lowerCamel(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
        const std::set<std::string> otherNames = {"vehicle_id", "channel_id"};
        // OBSELETE is listed because a field carries that spelling:
        // ConditionTypes.dynamicEvents_OBSELETE.
        const QRegularExpression retired(QStringLiteral("^[a-z][A-Za-z0-9]*_(OBSOLETE|UNUSED|OBSELETE)$"));
        for (const auto* m : allMessages()) {
            QVERIFY2(m->nested_type_count() == 0 && m->enum_type_count() == 0, m->name().c_str());
            // An optional scalar counts as a oneof here too, since proto3 wraps it in a synthetic
            // one.
            QVERIFY2(m->oneof_decl_count() == 0 && m->extension_count() == 0, m->name().c_str());
            QCOMPARE(m->options().ByteSizeLong(), size_t(0));
            for (int i = 0; i < m->field_count(); ++i) {
                const FieldDescriptor* f = m->field(i);
                const QString name = QString::fromStdString(f->name());
                QVERIFY2(lowerCamel.match(name).hasMatch() || retired.match(name).hasMatch()
                             || otherNames.count(f->name()),
                         f->full_name().c_str());
                // A plain proto3 scalar has no presence: unset and zero are the same. Only message
                // fields may tell them apart.
                QVERIFY2(!f->has_presence() || f->message_type(), f->full_name().c_str());
                QVERIFY2(!f->is_map() && !f->has_default_value(), f->full_name().c_str());
                QCOMPARE(f->options().ByteSizeLong(), size_t(0));
                // Both turn vehicle_id into vehicleId; they part when a field is given a different
                // JSON name explicitly.
                QCOMPARE(f->json_name(), f->camelcase_name());
                // Strings, bytes and messages cannot be packed. Bytes need no test of their own
                // because their C++ type is string.
                if (f->is_repeated() && f->cpp_type() != FieldDescriptor::CPPTYPE_STRING
                    && f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
                    QVERIFY2(f->is_packed(), f->full_name().c_str());
            }
        }
        for (const auto* e : allEnums()) {
            // proto3 requires the first value to be zero, as it is what an unset field reads as.
            QCOMPARE(e->value(0)->number(), 0);
            // VersionNumber gives one number more than one name, which protobuf accepts only with
            // allow_alias; the option must be off in the other enums.
            const bool aliases = e->name() == "VersionNumber";
            QCOMPARE(e->options().allow_alias(), aliases);
            google::protobuf::EnumOptions options = e->options();
            options.clear_allow_alias();
            QCOMPARE(options.ByteSizeLong(), size_t(0));
        }
    }

    void fieldsOutOfNumberOrder()
    {
        QStringList outOfOrder;
        for (const auto* m : allMessages()) {
            for (int i = 1; i < m->field_count(); ++i) {
                // Comparing neighbours is enough, since a list without a descending pair is
                // sorted. The break lists a message once however many such pairs it has.
                if (m->field(i)->number() < m->field(i - 1)->number()) {
                    outOfOrder << QString::fromStdString(m->name());
                    break;
                }
            }
        }
        const QStringList expected = {
            "ChannelIncrement",      "SignalValue",         "GaugeConfig",       "SignalConfig", "CanBus",
            "AnalogFrequencyConfig", "AnalogVoltageConfig", "ChannelProperties", "Condition",    "ConditionSet",
            "LoggedChannel",         "PIDController",       "DynoComponent",     "UiComponent"};
        QCOMPARE(outOfOrder, expected);

        // The two the Parts spell out: channelId declared first.
        QCOMPARE(message("SignalValue")->field(0)->name(), "channelId");
        QCOMPARE(message("SignalValue")->field(0)->number(), 4);
        QCOMPARE(message("GaugeConfig")->field(0)->number(), 30);
        QCOMPARE(message("GaugeConfig")->FindFieldByName("opacity")->number(), 1);
        // number() is the wire number and index() the position in the declaration, counted from
        // zero: opacity has number 1 but comes seventh.
        QCOMPARE(message("GaugeConfig")->FindFieldByName("opacity")->index(), 6);
    }

    void reservedNumbers()
    {
        QStringList reserved;
        for (const auto* m : allMessages()) {
            QCOMPARE(m->reserved_name_count(), 0);
            if (m->reserved_range_count() > 0) {
                // Message ranges already leave out their end, so a single reserved 4 is {4, 5} and
                // goes to numberList unchanged.
                const auto range = [m](int i) {
                    return std::pair{m->reserved_range(i)->start, m->reserved_range(i)->end};
                };
                reserved << QString::fromStdString(m->name()) + ' ' + numberList(m->reserved_range_count(), range);
            }
        }
        for (const auto* e : allEnums()) {
            QCOMPARE(e->reserved_name_count(), 0);
            if (e->reserved_range_count() > 0) {
                // Enum ranges are inclusive.
                const auto range = [e](int i) {
                    // Adding one makes the end exclusive as numberList expects: {18, 18} becomes
                    // {18, 19} and yields 18. Without it a single number would yield nothing.
                    return std::pair{e->reserved_range(i)->start, e->reserved_range(i)->end + 1};
                };
                reserved << QString::fromStdString(e->name()) + ' ' + numberList(e->reserved_range_count(), range);
            }
        }
        // Messages come first, then enums, as the two loops append them; SerialMessageId is the
        // enum.
        const QStringList expected = {"GaugeConfigText 7", "ConditionSet 4", "ConditionTypes 2",
                                      "LoggerSettings 2",  "LogGroup 4,7,8", "InertialDeviceConfig 2,3",
                                      "SerialMessageId 18"};
        QCOMPARE(reserved, expected);
    }

    void retiredFields()
    {
        QStringList retired;
        for (const auto* m : allMessages()) {
            for (int i = 0; i < m->field_count(); ++i) {
                const FieldDescriptor* f = m->field(i);
                // An underscore marks a retired field, except in telemetry.proto, whose ordinary
                // fields use it as well.
                if (f->name().find('_') == std::string::npos || f->file()->name() == "telemetry.proto")
                    continue;
                // A message field is shown by its message's name, another by its kind, such as
                // "uint32". The first case gives "CanBus receiveMessages_OBSOLETE 4 repeated
                // CanRxConfig".
                std::string type = f->message_type() ? f->message_type()->name() : f->type_name();
                retired << QString::fromStdString(m->name() + " " + f->name() + " " + std::to_string(f->number()) + " "
                                                  + (f->is_repeated() ? "repeated " : "") + type);
            }
        }
        const QStringList expected = {"Screens imageNames_OBSOLETE 2 repeated string",
                                      "Screens brightness_OBSOLETE 3 uint32",
                                      "CanRxConfig groupName_OBSOLETE 5 string",
                                      "CanTxConfig groupName_OBSOLETE 7 string",
                                      "CanBus receiveMessages_OBSOLETE 4 repeated CanRxConfig",
                                      "CanBus transmitMessages_OBSOLETE 5 repeated CanTxConfig",
                                      "ChannelProperties filterStrength_UNUSED 17 uint32",
                                      "ConditionTypes dynamicEvents_OBSELETE 1 repeated ConditionSet"};
        QCOMPARE(retired, expected);
    }

    void reservedWordFields()
    {
        // The schema names stay; only the C++ accessors gain an underscore.
        for (const char* name : {"CanOpenDecode", "CanOpenEncode"})
            QVERIFY(message(name)->FindFieldByName("signed"));
        for (const char* name : {"GeoCoordinate", "Location"})
            QVERIFY(message(name)->FindFieldByName("long"));
    }

    void deviceService()
    {
        const ServiceDescriptor* service = schemaPool()->FindServiceByName("api.BackendServiceCommon");
        QVERIFY(service);
        QStringList imports;
        for (int i = 0; i < service->file()->dependency_count(); ++i)
            imports << QString::fromStdString(service->file()->dependency(i)->name());
        QCOMPARE(imports, (QStringList{"messages.proto", "google/protobuf/empty.proto"}));
        QCOMPARE(service->method_count(), 42);

        QStringList serverStreams;
        QStringList clientStreams;
        int unary = 0;
        for (int i = 0; i < service->method_count(); ++i) {
            const MethodDescriptor* m = service->method(i);
            // With two-way streams ruled out, the chain below puts each method in exactly one
            // group.
            QVERIFY2(!(m->client_streaming() && m->server_streaming()), m->name().c_str());
            if (m->server_streaming())
                serverStreams << QString::fromStdString(m->name());
            else if (m->client_streaming())
                clientStreams << QString::fromStdString(m->name());
            else
                ++unary;
        }
        // The three groups cover the whole service: 37 + 4 + 1 = 42 methods.
        QCOMPARE(unary, 37);
        QCOMPARE(serverStreams,
                 (QStringList{"LiveValueStream", "NotificationStream", "CanMsgRxStream", "Rs232RxStream"}));
        QCOMPARE(clientStreams, QStringList{"InjectChannelValues"});

        QCOMPARE(service->method(0)->name(), "ProgramFactorySettings");
        QCOMPARE(service->method(41)->name(), "Reboot");
        // Gives a method's input and output type as one text. The lookup result is used directly,
        // so the name must exist.
        const auto types = [service](const char* name) {
            const MethodDescriptor* m = service->FindMethodByName(name);
            return m->input_type()->full_name() + " -> " + m->output_type()->full_name();
        };
        QCOMPARE(types("GetInternalAnalog"), "api.InternalAnalog -> api.InternalAnalog");
        QCOMPARE(types("ReadFileFromUSBDrive"), "api.FileData -> api.FileData");
        QCOMPARE(types("ClearNotifications"), "google.protobuf.Empty -> google.protobuf.Empty");
        QCOMPARE(types("Reboot"), "google.protobuf.Empty -> google.protobuf.Empty");
        QCOMPARE(types("LiveValueStream"), "google.protobuf.Empty -> api.SignalValues");
        QCOMPARE(types("DownloadPreferences"), "google.protobuf.Empty -> api.FileData");
        QCOMPARE(types("UploadPreferences"), "api.FileData -> google.protobuf.Empty");
        QVERIFY(service->FindMethodByName("LEDOverride"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TestProtoCensus)
#include "tst_protocensus.moc"
