#include "LoggingTestSetup.h"

#include <QQmlContext>

#include "Composition.h"
#include "LiveTestCatalogue.h"
#include "QuickTestMain.h"
#include "messages_vireloop.pb.h"

void LoggingTestSetup::prepare()
{
    reset();
}

void LoggingTestSetup::publishTo(QQmlContext& context)
{
    publish(context, {"config", "channelManager", "dataLoggerPresenter", "settingsPresenter", "testSetup"});
    context.setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
}

void LoggingTestSetup::reset()
{
    program().config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
    program().loggerPresenter.clearDataLogger();
    const QStringList keys = settings().custom()->keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("dataLogging")))
            settings().write(key, QVariant());
    }
}

void LoggingTestSetup::log(const QVariantMap& values)
{
    DataLogger::Batch batch;
    for (auto it = values.begin(); it != values.end(); ++it)
        batch.append({KorvanId(it.key().toUInt()), QVariant(it.value().toDouble())});
    m_timestamp += 20;
    program().logger.logValues(m_timestamp, batch);
}

QVariantMap LoggingTestSetup::channelIds() const
{
    using namespace vireloop::test;
    return {{QStringLiteral("rpm"), RpmId},
            {QStringLiteral("coolant"), CoolantId},
            {QStringLiteral("coolantRear"), CoolantRearId},
            {QStringLiteral("battery"), BatteryId}};
}

VIRELOOP_QUICK_TEST_MAIN("logging", LoggingTestSetup)
