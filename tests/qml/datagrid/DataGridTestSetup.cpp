#include "DataGridTestSetup.h"

#include "Composition.h"
#include "LiveTestCatalogue.h"
#include "QuickTestMain.h"
#include "messages_vireloop.pb.h"

void DataGridTestSetup::prepare()
{
    reset();
}

void DataGridTestSetup::publishTo(QQmlContext& context)
{
    publish(context, {"config", "channelManager", "realtimeChannelData", "settingsPresenter", "testSetup"});
}

void DataGridTestSetup::reset()
{
    program().config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
    program().config.setBinaryConfiguration(std::make_shared<api::VireloopClientConfig>());
    settings().write(QStringLiteral("currentGridGroupIndex"), QVariant());
    settings().write(QStringLiteral("currentGridViewIndex"), QVariant());
}

QString DataGridTestSetup::functionDocument() const
{
    return QString::fromLatin1(QByteArray::fromStdString(program().config.config()->SerializeAsString()).toHex());
}

void DataGridTestSetup::feed(uint channelId, double value)
{
    program().shown.realtimeChannelValuesUpdate(++m_timestamp, {{KorvanId(channelId), QVariant(value)}});
}

QVariantMap DataGridTestSetup::channelIds() const
{
    using namespace vireloop::test;
    return {{QStringLiteral("rpm"), RpmId},
            {QStringLiteral("coolant"), CoolantId},
            {QStringLiteral("battery"), BatteryId},
            {QStringLiteral("gearEvent"), GearEventId}};
}

VIRELOOP_QUICK_TEST_MAIN("datagrid", DataGridTestSetup)
