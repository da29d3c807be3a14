// libFuzzer target: the content a configuration part arrives with from
// outside: the clipboard, a part file, and the client layout file
// (client.bin). The first byte picks the message type, the rest is the
// payload. Content that does not parse yields no message and changes
// nothing; content that parses prints as JSON.
#include "FuzzSupport.h"

#include "presenter/config/ConfigTransfer.h"
#include "presenter/config/MessageFile.h"

#include "messages.pb.h"
#include "messages_vireloop.pb.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Setup
{
    QGuiApplication& app = fuzz::application<QGuiApplication>();
    QTemporaryDir dir;
    QString partPath = dir.filePath(QStringLiteral("part.bin"));
    QString layoutPath = dir.filePath(QStringLiteral("client.bin"));
    std::unique_ptr<google::protobuf::Message> prototypes[4] = {
        std::make_unique<api::VireloopClientConfig>(), std::make_unique<api::Screens>(),
        std::make_unique<api::GaugeConfig>(), std::make_unique<api::Alarms>()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    const google::protobuf::Message& prototype = *setup.prototypes[data[0] % 4];
    const google::protobuf::Message& other = *setup.prototypes[(data[0] + 1) % 4];
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);

    // The clipboard.
    configtransfer::copyToClipboard(prototype, payload);
    if (const auto pasted = configtransfer::pasteFromClipboard(prototype))
        configtransfer::putJsonOnClipboard(pasted.get());
    fuzz::require(!configtransfer::pasteFromClipboard(other) || payload.empty());

    // A part file: read back as its own type only.
    fuzz::require(configtransfer::savePartFile(setup.partPath, prototype, payload));
    const ConfigPackage::HeaderFileResult file = configtransfer::readPartFile(setup.partPath);
    fuzz::require(file.ok && file.payload == QByteArray::fromStdString(payload));
    (void)configtransfer::parsePart(file, prototype);
    fuzz::require(!configtransfer::parsePart(file, other));

    // The client layout file: a failed load keeps the message as it was.
    {
        QFile layout(setup.layoutPath);
        fuzz::require(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        layout.write(payload.data(), qint64(payload.size()));
    }
    auto config = std::make_shared<api::VireloopClientConfig>();
    config->add_gridgroups()->set_name("kept");
    const std::string before = config->SerializeAsString();
    if (!messagefile::load(setup.layoutPath, config))
        fuzz::require(config->SerializeAsString() == before);
    return 0;
}
