/*
 * Hosts real presenters for the grid page tests, over a small test catalogue and an in-memory
 * credential store. Qt Quick Test calls applicationAvailable first, which builds the objects, then
 * qmlEngineAvailable, which publishes them by raw pointer as context properties. From then on the
 * QML tests drive the same objects through testSetup: they reset, feed values and read the
 * documents back.
 */
#include "DataGridTestSetup.h"

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>

#include <google/protobuf/util/json_util.h>

#include "LiveTestCatalogue.h"
#include "QmlTypes.h"
#include "SettingsPresenter.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "platform/CredentialStore.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/live/RealtimeChannelData.h"

DataGridTestSetup::DataGridTestSetup() = default;

DataGridTestSetup::~DataGridTestSetup() = default;

void DataGridTestSetup::applicationAvailable()
{
    registerQmlTypes();
    m_credentials = std::make_unique<platform::MemoryCredentialStore>();
    m_settings = std::make_unique<SettingsPresenter>(m_credentials.get());
    m_channels = std::make_unique<ChannelCatalogue>(QString(), QStringLiteral("en"));
    if (!vireloop::test::loadLiveTestCatalogue(*m_channels))
        qFatal("The test catalogue did not load");
    m_config = std::make_unique<ConfigurationPresenter>(m_channels.get(), QStringLiteral("api"),
                                                        api::EnumReflectionAnchor_descriptor());
    m_realtime = std::make_unique<RealtimeChannelData>(m_channels.get());
    // Comes last because it writes through both m_config and m_settings.
    reset();
}

void DataGridTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    // Kept so that renewSettings can swap the context property later; it holds the engine
    // announced last.
    m_engine = engine;
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("config"), m_config.get());
    context->setContextProperty(QStringLiteral("channelManager"), m_channels.get());
    context->setContextProperty(QStringLiteral("realtimeChannelData"), m_realtime.get());
    context->setContextProperty(QStringLiteral("settingsPresenter"), m_settings.get());
    context->setContextProperty(QStringLiteral("testSetup"), this);
}

void DataGridTestSetup::reset()
{
    m_config->setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
    m_config->setBinaryConfiguration(std::make_shared<api::VireloopClientConfig>());
    m_settings->write(QStringLiteral("currentGridGroupIndex"), QVariant());
    m_settings->write(QStringLiteral("currentGridViewIndex"), QVariant());
}

QVariantMap DataGridTestSetup::clientDocument() const
{
    // The message goes through JSON into a map that QML can compare. Default print options leave
    // unset fields out, so an empty document gives an empty map, as does a failed conversion.
    std::string json;
    if (!google::protobuf::util::MessageToJsonString(*m_config->clientConfig(), &json).ok())
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).toVariant().toMap();
}

QString DataGridTestSetup::functionDocument() const
{
    // Hex keeps arbitrary bytes intact in a string, two digits per byte: bytes 08 01 become
    // "0801".
    return QString::fromLatin1(QByteArray::fromStdString(m_config->config()->SerializeAsString()).toHex());
}

void DataGridTestSetup::feed(uint channelId, double value)
{
    // The counter is raised before use, so the first value carries 1 and the next 2. A reset does
    // not restart it, which keeps updates in ascending order across tests.
    m_realtime->realtimeChannelValuesUpdate(++m_timestamp, {{KorvanId(channelId), QVariant(value)}});
}

void DataGridTestSetup::renewSettings()
{
    // The new presenter shares the credential store with the old one. The context property moves
    // over before the assignment destroys the old presenter, so QML is never left bound to a
    // deleted object.
    auto renewed = std::make_unique<SettingsPresenter>(m_credentials.get());
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("settingsPresenter"), renewed.get());
    m_settings = std::move(renewed);
}

QVariantMap DataGridTestSetup::channelIds() const
{
    using namespace vireloop::test;
    return {{QStringLiteral("rpm"), RpmId},
            {QStringLiteral("coolant"), CoolantId},
            {QStringLiteral("battery"), BatteryId},
            {QStringLiteral("gearEvent"), GearEventId}};
}
