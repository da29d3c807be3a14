// The simulator streams what the shipped channel database describes, so the
// live views show named values in their units and ranges.
#include <QFile>
#include <QSet>
#include <QTest>

#include "TestEnvironment.h"
#include "TelemetryService.h"
#include "VehicleSimulator.h"
#include "service/channels/ChannelManager.h"
#include "telemetry.pb.h"

class TstVehicleSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelManager> m_catalogue;

private slots:
    void initTestCase()
    {
        const QString copy = QDir::home().filePath(QStringLiteral("channels.db"));
        QVERIFY(QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), copy));
        m_catalogue = std::make_unique<ChannelManager>();
        m_catalogue->setChannelsDatabaseFilePath(copy);
        m_catalogue->setPreferencesDatabaseFilePath(QDir::home().filePath(QStringLiteral("prefs.db")));
        m_catalogue->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m_catalogue->ready());
    }

    void everyKnownChannelAndEventIsInTheCatalogueWithinItsRange()
    {
        const int count = sim::VehicleSimulator::knownChannelCount();
        QVERIFY(count > 150);
        sim::VehicleSimulator simulator(count);
        QCOMPARE(QSet<quint32>(simulator.channelIds().cbegin(), simulator.channelIds().cend()).size(), count);

        QSet<quint32> events;
        api::TelemetryContent content;
        for (int step = 0; step < 3000; ++step) { // five simulated minutes
            simulator.step(0.1, quint64(step) * 100, content);
            for (int i = 0; i < content.channels_size(); ++i) {
                const api::ChannelUpdate& update = content.channels(i);
                const KorvanId id(update.channel_id());
                const ChannelDefinition* channel = m_catalogue->findChannel(id);
                if (!channel)
                    QFAIL(qPrintable(QStringLiteral("%1 is not in the catalogue").arg(id.raw())));
                if (i >= count) {
                    QVERIFY(id.event());
                    events.insert(id.raw());
                    continue;
                }
                QVERIFY(!id.event() && !id.string());
                const double span = channel->displayMax - channel->displayMin;
                if (update.value() < channel->displayMin - 0.05 * span
                    || update.value() > channel->displayMax + 0.05 * span)
                    QFAIL(qPrintable(QStringLiteral("%1 = %2").arg(channel->name).arg(update.value())));
            }
        }
        QVERIFY2(events.size() >= 2, "shifts up and down in five minutes");
    }

    void theDefaultCountNeedsNoAccessLevel()
    {
        const sim::VehicleSimulator simulator(sim::TelemetryService::Options().channels);
        for (const quint32 id : simulator.channelIds())
            QCOMPARE(m_catalogue->accessLevel(id), AccessLevel::Level::All);
    }

    void countsAboveTheCatalogueStayDistinct()
    {
        const int count = sim::VehicleSimulator::knownChannelCount() + 50;
        sim::VehicleSimulator simulator(count);
        QCOMPARE(simulator.channelCount(), count);
        QCOMPARE(QSet<quint32>(simulator.channelIds().cbegin(), simulator.channelIds().cend()).size(), count);
        QVERIFY(!m_catalogue->findChannel(KorvanId(simulator.channelIds().constLast())));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstVehicleSimulator)
#include "tst_vehiclesimulator.moc"
