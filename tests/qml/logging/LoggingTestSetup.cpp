/*
 * Hosts a real data logger and its presenters for the logging page tests. applicationAvailable
 * builds the chain from credential store and catalogue up to the logger presenter, and
 * qmlEngineAvailable then publishes the parts as context properties. Tests push batches into the
 * logger with log, while the pages see them through the presenter, and reset returns the shared
 * objects to an empty state between tests.
 */
#include "LoggingTestSetup.h"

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
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"
#include "view/colorpicker/ColorPickerTypes.h"

LoggingTestSetup::LoggingTestSetup() = default;

LoggingTestSetup::~LoggingTestSetup() = default;

void LoggingTestSetup::applicationAvailable()
{
    registerColorPickerTypes();
    registerQmlTypes();
    m_credentials = std::make_unique<platform::MemoryCredentialStore>();
    m_settings = std::make_unique<SettingsPresenter>(m_credentials.get());
    m_channels = std::make_unique<ChannelCatalogue>(QString(), QStringLiteral("en"));
    if (!vireloop::test::loadLiveTestCatalogue(*m_channels))
        qFatal("The test catalogue did not load");
    m_config = std::make_unique<ConfigurationPresenter>(m_channels.get(), QStringLiteral("api"),
                                                        api::EnumReflectionAnchor_descriptor());
    // The presenter on the next line takes a raw pointer to this logger, so the logger has to
    // exist first.
    m_logger = std::make_unique<DataLogger>(m_channels.get());
    m_loggerPresenter = std::make_unique<DataLoggerPresenter>(m_logger.get(), m_channels.get());
    reset();
}

void LoggingTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    m_engine = engine;
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("config"), m_config.get());
    context->setContextProperty(QStringLiteral("channelManager"), m_channels.get());
    context->setContextProperty(QStringLiteral("dataLoggerPresenter"), m_loggerPresenter.get());
    context->setContextProperty(QStringLiteral("settingsPresenter"), m_settings.get());
    context->setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
    context->setContextProperty(QStringLiteral("testSetup"), this);
}

void LoggingTestSetup::reset()
{
    m_config->setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
    m_loggerPresenter->clearDataLogger();
    // The key list is copied before the loop, so the writes cannot disturb the iteration. Only
    // keys that begin with "dataLogging" are cleared; other settings survive a reset.
    const QStringList keys = m_settings->custom()->keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("dataLogging")))
            m_settings->write(key, QVariant());
    }
}

QVariantMap LoggingTestSetup::clientDocument() const
{
    // A failed conversion and a document without set fields both come back as an empty map, since
    // the default JSON options omit unset fields.
    std::string json;
    if (!google::protobuf::util::MessageToJsonString(*m_config->clientConfig(), &json).ok())
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).toVariant().toMap();
}

void LoggingTestSetup::log(const QVariantMap& values)
{
    // Map keys are text, so the raw id 12 arrives as "12" and is parsed back. A key that is not a
    // number becomes id 0, and a value that cannot be converted becomes 0.0. All entries share one
    // timestamp.
    DataLogger::Batch batch;
    for (auto it = values.begin(); it != values.end(); ++it)
        batch.append({KorvanId(it.key().toUInt()), QVariant(it.value().toDouble())});
    // Starting from 1000, the first batch is stamped 1020 and the second 1040. The clock runs on
    // through reset, so later batches never go back in time.
    m_timestamp += 20;
    m_logger->logValues(m_timestamp, batch);
}

void LoggingTestSetup::renewSettings()
{
    // Replaces the settings presenter while keeping the credential store. The old one is destroyed
    // only by the final assignment, after the context property already points to its successor.
    auto renewed = std::make_unique<SettingsPresenter>(m_credentials.get());
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("settingsPresenter"), renewed.get());
    m_settings = std::move(renewed);
}

QVariantMap LoggingTestSetup::channelIds() const
{
    using namespace vireloop::test;
    return {{QStringLiteral("rpm"), RpmId},
            {QStringLiteral("coolant"), CoolantId},
            {QStringLiteral("coolantRear"), CoolantRearId},
            {QStringLiteral("battery"), BatteryId}};
}
