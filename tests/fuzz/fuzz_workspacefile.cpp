// libFuzzer target, linked with vireloop_common: any bytes as a workspace
// file, read for a layout type with room for the settings and the
// preference database, and any text as the settings inside it. A parse
// either gives a whole document that writes back to bytes that read the
// same, or nothing; the settings that go on to the import never hold a key
// that says where the program connects or what it logs in with, nor one
// spelt otherwise than the settings store keeps it.
#include "service/configfiles/WorkspaceFile.h"
#include "core/SettingsKey.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "messages_vireloop.pb.h"

namespace gp = google::protobuf;

namespace {

// The client layout's fields plus the two optional ones, built at run time
// over the generated schema.
struct Layout
{
    gp::DescriptorPool pool{gp::DescriptorPool::generated_pool()};
    gp::DynamicMessageFactory factory{&pool};
    const gp::Message* prototype = nullptr;

    Layout()
    {
        (void)api::VireloopClientConfig::descriptor();
        gp::FileDescriptorProto file;
        file.set_name("fuzz_workspace.proto");
        file.set_package("fuzz");
        file.set_syntax("proto3");
        file.add_dependency("messages.proto");
        gp::DescriptorProto* type = file.add_message_type();
        type->set_name("Layout");
        const auto add = [type](const char* name, int number, gp::FieldDescriptorProto::Type kind, const char* message,
                                bool repeated) {
            gp::FieldDescriptorProto* f = type->add_field();
            f->set_name(name);
            f->set_json_name(name);
            f->set_number(number);
            f->set_type(kind);
            f->set_label(repeated ? gp::FieldDescriptorProto::LABEL_REPEATED
                                  : gp::FieldDescriptorProto::LABEL_OPTIONAL);
            if (message)
                f->set_type_name(message);
        };
        add("gridGroups", 1, gp::FieldDescriptorProto::TYPE_MESSAGE, ".api.GridViewGroup", true);
        add("loggingGroups", 2, gp::FieldDescriptorProto::TYPE_MESSAGE, ".api.LoggingViewGroup", true);
        add("preferences", 3, gp::FieldDescriptorProto::TYPE_STRING, nullptr, false);
        add("channelPreferencesDb", 4, gp::FieldDescriptorProto::TYPE_BYTES, nullptr, false);
        const gp::FileDescriptor* built = pool.BuildFile(file);
        if (!built)
            __builtin_trap();
        prototype = factory.GetPrototype(built->message_type(0));
    }
};

void checkSettings(const QString& text)
{
    const QString kept = workspacefile::withoutConnectionKeys(text);
    const QJsonDocument doc = QJsonDocument::fromJson(kept.toUtf8());
    if (!doc.isObject())
        __builtin_trap();
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (workspacefile::isConnectionKey(it.key()) || !settingskey::isPlain(it.key()))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Layout layout;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const gp::Message* prototype :
         {layout.prototype, static_cast<const gp::Message*>(&api::VireloopClientConfig::default_instance())}) {
        std::optional<workspacefile::Contents> contents = workspacefile::parse(bytes, *prototype);
        if (!contents)
            continue;
        if (!contents->document || contents->document->GetDescriptor() != prototype->GetDescriptor())
            __builtin_trap();
        const bool roomy = prototype == layout.prototype;
        if (contents->preferences.has_value() != roomy || contents->channelPreferencesDb.has_value() != roomy)
            __builtin_trap();
        const std::string written = contents->document->SerializeAsString();
        const std::optional<workspacefile::Contents> again =
            workspacefile::parse(QByteArray::fromStdString(written), *prototype);
        if (!again || again->document->SerializeAsString() != written)
            __builtin_trap();
        if (contents->preferences)
            checkSettings(*contents->preferences);
    }
    checkSettings(QString::fromUtf8(bytes));
    return 0;
}
