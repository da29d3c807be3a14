/*
 * Tests the channel preferences presenter and its list model against a catalogue loaded with live
 * test data. Each test gets a new catalogue and a presenter on top of it; the model has no rows
 * until loadLiveTestCatalogue has run. Requests go in through the presenter's slots, and their
 * effect is read back from the catalogue, or from the model by channel id and role name. Expected
 * log lines are checks as well, since QTest::ignoreMessage fails a test whose message does not
 * arrive.
 */
#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "LiveTestCatalogue.h"
#include "TestEnvironment.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelOnlyFilter.h"
#include "presenter/channels/ChannelPreferencesListModel.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "service/channels/ChannelManager.h"

using namespace vireloop::test;

class TstChannelPreferencesPresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelCatalogue> m_catalogue;
    // Built on a raw pointer to m_catalogue, so it is declared after it and has to be destroyed
    // before it.
    std::unique_ptr<ChannelPreferencesPresenter> m_presenter;

    QAbstractItemModel* channels() const { return m_presenter->channels(); }

    // Scans role 256, which modelFollowsTheFixedChannels() checks to be channelId. Gives -1 for an
    // id that has no row.
    int rowOf(KorvanId::Raw id) const
    {
        for (int row = 0; row < channels()->rowCount(); ++row) {
            if (channels()->index(row, 0).data(256).toUInt() == id)
                return row;
        }
        return -1;
    }

    QVariant data(KorvanId::Raw id, const char* role) const
    {
        const int r = channels()->roleNames().key(role, -1);
        return channels()->index(rowOf(id), 0).data(r);
    }

private slots:
    void init()
    {
        // The file outlasts the objects, so it has to go before the catalogue is built; otherwise
        // an override stored by one test could show up in the next. It is no error if the file
        // does not exist.
        QFile::remove(testHome() + "/catalogue/channels-prefs.db");
        m_catalogue = std::make_unique<ChannelCatalogue>();
        m_presenter = std::make_unique<ChannelPreferencesPresenter>(m_catalogue.get());
    }

    void cleanup()
    {
        m_presenter.reset();
        m_catalogue.reset();
    }

    void modelFollowsTheFixedChannels()
    {
        auto* model = qobject_cast<ChannelPreferencesListModel*>(channels());
        QVERIFY(model);
        QCOMPARE(model->parent(), m_presenter.get());
        QCOMPARE(model->sourceModel(), m_catalogue->fixedChannels());
        // Stays attached until the function ends, so the load, the overrides and the reload below
        // are watched for inconsistent model signals too. A breach is reported as a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 0); // before the channel database is loaded

        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
        QCOMPARE(model->rowCount(), m_catalogue->fixedChannels()->rowCount());
        QCOMPARE(rowOf(GearEventId), -1); // channels only
        const QHash<int, QByteArray> roles = model->roleNames();
        // With 28 roles counted from 256, the four added ones start at 256 + 28 = 284.
        QCOMPARE(roles.size(), 28 + 4);
        QCOMPARE(roles.value(256), QByteArray("channelId"));
        QCOMPARE(roles.value(284), QByteArray("availableUnits"));
        QCOMPARE(roles.value(285), QByteArray("lowpassFilterHz"));
        QCOMPARE(roles.value(286), QByteArray("decimalPlaces"));
        QCOMPARE(roles.value(287), QByteArray("exportEnabled"));
        QCOMPARE(data(CoolantId, "name"), QVariant("Coolant Temp"));

        // Changes of a row go through the model as the catalogue makes them.
        m_presenter->overrideChannelUnit(CoolantId, "°F");
        m_presenter->overrideDecimalPlaces(RpmId, 2);
        m_presenter->overrideLowpassFilterHz(BatteryId, 3);
        m_presenter->resetAllFilters();
        m_catalogue->loadFixedChannelsFromDatabaseFile();
    }

    void addedRoles()
    {
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
        // Lists the units that the shown one converts to, without the shown one: °C offers °F
        // here, and °F offers °C after the override below.
        QCOMPARE(data(CoolantId, "availableUnits").toStringList(), QStringList{"°F"});
        QCOMPARE(data(RpmId, "availableUnits").toStringList(), QStringList());
        QCOMPARE(data(RpmId, "lowpassFilterHz").toDouble(), 1.0);
        QCOMPARE(data(BatteryId, "lowpassFilterHz").toDouble(), 0.0); // no low-pass setting
        QCOMPARE(data(BatteryId, "decimalPlaces").toInt(), 2);
        QCOMPARE(data(BatteryId, "exportEnabled").toBool(), false);

        // A units override that applies: the conversions of the shown unit.
        QSignalSpy changed(channels(), &QAbstractItemModel::dataChanged);
        m_presenter->overrideChannelUnit(CoolantId, "°F");
        QCOMPARE(changed.size(), 2); // both instances
        QCOMPARE(data(CoolantId, "units"), QVariant("°F"));
        QCOMPARE(data(CoolantId, "availableUnits").toStringList(), QStringList{"°C"});
        QCOMPARE(data(CoolantId, "decimalPlaces").toInt(), 2); // 1 place, and one more in °F
    }

    // Requests name the rear instance, yet unit, decimal places and filter change on CoolantId
    // too, because they are kept for the base id. The log shows the id as it was passed in:
    // 16842755 = (1 << 24) | (1 << 16) | 3.
    void slotsActOnTheBaseIdExceptTheExportFlag()
    {
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
        ChannelCatalogue& m = *m_catalogue;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Decimal places change request 16842755 3$"));
        m_presenter->overrideDecimalPlaces(CoolantRearId, 3);
        // The channel has 1 place in °C, so a request for 3 amounts to an offset of 3 - 1 = 2. The
        // °F check below builds on that offset.
        QCOMPARE(m.decPlaces(CoolantId), 3);
        QCOMPARE(data(CoolantId, "decimalPlaces").toInt(), 3);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Unit change request 16842755 \"°F\"$"));
        m_presenter->overrideChannelUnit(CoolantRearId, "°F");
        QCOMPARE(m.units(CoolantId), QStringLiteral("°F"));
        QCOMPARE(m.decPlaces(CoolantId), 4); // the offset of 2 stays on top of °F's 2
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Decimal places reset request"));
        m_presenter->resetDecimalPlaces(CoolantRearId);
        // The reset drops the offset but leaves the unit, so this is the 2 of °F and not the 1 of
        // °C.
        QCOMPARE(m.decPlaces(CoolantId), 2);
        QCOMPARE(m.decPlaces(CoolantRearId), 2);

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Lowpass filter change request 16842755 2.5$"));
        m_presenter->overrideLowpassFilterHz(CoolantRearId, 2.5);
        QCOMPARE(data(CoolantId, "lowpassFilterHz").toDouble(), 2.5);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Lowpass filter clear request"));
        m_presenter->clearLowpassFilterHz(CoolantRearId);
        QCOMPARE(data(CoolantId, "lowpassFilterHz").toDouble(), 0.0);
        m_presenter->overrideLowpassFilterHz(RpmId, 7);
        QTest::ignoreMessage(QtInfoMsg, "Reset all filters");
        m_presenter->resetAllFilters();
        // A reset returns to the channel's default, 1.0 for RPM. It differs from a cleared filter,
        // which would read 0.0.
        QCOMPARE(data(RpmId, "lowpassFilterHz").toDouble(), 1.0);

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Export enabled change request 16842755 true$"));
        m_presenter->setExportEnabled(CoolantRearId, true);
        QCOMPARE(data(CoolantRearId, "exportEnabled").toBool(), true);
        QCOMPARE(data(CoolantId, "exportEnabled").toBool(), false);

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Unit change request \"°F\" \"°C\"$"));
        // Selects by shown unit and not by channel id: the coolant channel is in °F since the
        // override above, so it turns to °C.
        m_presenter->overrideUnit("°F", "°C");
        QCOMPARE(m.units(CoolantRearId), QStringLiteral("°C"));
    }

    void conversionsForUnitName_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("conversions");
        // Conversions have a direction: kPa leads to bar, while bar leads nowhere. An unknown name
        // gives an empty list, not an error.
        QTest::newRow("°C") << "°C" << QStringList{"°F"};
        QTest::newRow("one-way kPa") << "kPa" << QStringList{"bar"};
        QTest::newRow("bar converts to nothing") << "bar" << QStringList();
        QTest::newRow("no such unit") << "furlong" << QStringList();
        QTest::newRow("case matters") << "KPA" << QStringList();
    }

    void conversionsForUnitName()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, conversions);
        // init() runs before each data row, so the catalogue is empty again and has to be loaded
        // for every row.
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
        QCOMPARE(m_presenter->conversionsForUnitName(unit), conversions);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstChannelPreferencesPresenter)
#include "tst_channelpreferencespresenter.moc"
