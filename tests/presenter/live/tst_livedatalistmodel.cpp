/*
 * Drives a list model of live channel values with batches, a clock moved by hand and status scans
 * called directly. updateValues refreshes the rows it knows and inserts unknown ids in sorted
 * place; a row's status follows from the age of its value, and a scan signals status changes not
 * yet reported. Pausing, clearing, catalogue signals and an access filter on top are checked
 * against that behaviour. The tests share one catalogue, loaded in initTestCase, but each builds
 * its own clock and model, so ages do not carry over from one test to the next.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "LiveTestCatalogue.h"
#include "ManualClock.h"
#include "TestEnvironment.h"
#include "presenter/channels/AccessLevelFilter.h"
#include "presenter/shell/AccessPresenter.h"
#include "presenter/live/LiveDataListModel.h"
#include "core/LiveValueBatch.h"

using namespace vireloop::test;

namespace {

// Keeps the given order and any repeated id, so a test can feed the model unsorted batches and
// duplicates.
LiveValueList batch(std::initializer_list<std::pair<KorvanId::Raw, QVariant>> pairs)
{
    LiveValueList out;
    for (const auto& [raw, value] : pairs)
        out.append({KorvanId(raw), value});
    return out;
}

QList<KorvanId::Raw> rawRows(const LiveDataListModel& model)
{
    QList<KorvanId::Raw> out;
    for (const KorvanId id : model.allChannelIds())
        out << id.raw();
    return out;
}

int statusOf(const LiveDataListModel& model, int row)
{
    return model.index(row).data(LiveDataListModel::StatusRole).toInt();
}

// Calls the scan by name through the meta-object, so tests need not wait for the timer. The method
// must stay invokable under this exact name. QVERIFY returns only from this helper, so after a
// failure the calling test still runs on.
void scan(LiveDataListModel& model)
{
    QVERIFY(QMetaObject::invokeMethod(&model, "scanChannelStatus"));
}

// Plain ints, because the status role is read back with toInt and compared as a number.
constexpr int Active = int(RealtimeChannelData::ChannelStatus::Active);
constexpr int Stale = int(RealtimeChannelData::ChannelStatus::Stale);
constexpr int TimedOut = int(RealtimeChannelData::ChannelStatus::TimedOut);

} // namespace

class TstLiveDataListModel : public QObject
{
    Q_OBJECT

    ChannelManager* m_catalogue = nullptr;

private slots:
    void initTestCase()
    {
        // The test object is the parent and deletes the catalogue, so it outlives the models that
        // the test functions create on the stack.
        m_catalogue = new ChannelManager(QString(), QStringLiteral("en"), this);
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
    }

    void rowsRolesAndFormattedValues()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        // The ids arrive unsorted, yet the empty model must take them as a single insert of rows 0
        // to 2, without a reset, and with rpm moved from first to last.
        model.updateValues(0, batch({{RpmId, 3012.4}, {CoolantRearId, 85.25}, {CoolantId, 90.0}}));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        QCOMPARE(rawRows(model), (QList<KorvanId::Raw>{CoolantId, CoolantRearId, RpmId}));

        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), 6);
        // The role numbers are written out here and below instead of using the enum, so
        // renumbering a role breaks the test. They start at Qt::UserRole, which is 256.
        QCOMPARE(names.value(256), "name");
        QCOMPARE(names.value(261), "status");

        const QModelIndex coolant = model.index(0);
        QCOMPARE(coolant.data(256).toString(), QStringLiteral("Coolant Temp"));
        QCOMPARE(coolant.data(257).toString(), QStringLiteral("90.0"));
        QCOMPARE(coolant.data(258).toString(), QStringLiteral("°C"));
        QCOMPARE(coolant.data(259).toUInt(), CoolantId);
        QCOMPARE(coolant.data(260).toInt(), 2);
        QCOMPARE(coolant.data(261).toInt(), Active);
        // Decimals depend on the channel: coolant shows 90.0 with one, while rpm turns 3012.4 into
        // "3012".
        QCOMPARE(model.index(2).data(257).toString(), QStringLiteral("3012"));

        // Role 262 is one past the last role, and row 3 below is one past the last row. Both must
        // give an invalid QVariant, as must an invalid index.
        QVERIFY(!model.index(0).data(262).isValid());
        QVERIFY(!model.data(QModelIndex(), 256).isValid());
        QVERIFY(!model.data(outOfRange(model, 3), 256).isValid());
    }

    void knownIdsRefreshNewIdsInsertAtTheirPlace()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.updateValues(0, batch({{RpmId, 1.0}, {CoolantRearId, 2.0}}));

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.updateValues(0, batch({{RpmId, 2.0}}));
        QCOMPARE(changed.count(), 1);
        // Only rpm in row 1 got a value, but the signal spans rows 0 to 1: a refresh is reported
        // as one range limited to the value and status roles, not row by row.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{257, 261}));
        QCOMPARE(inserted.count(), 0);

        // One batch mixes a known id with two new ones. Rpm is updated in place, coolant goes in
        // at the front and battery at the end, and as those places do not touch, there are two
        // inserts.
        model.updateValues(0, batch({{RpmId, 3.0}, {CoolantId, 1.0}, {BatteryId, 1.0}}));
        QCOMPARE(rawRows(model), (QList<KorvanId::Raw>{CoolantId, CoolantRearId, RpmId, BatteryId}));
        QCOMPARE(model.index(2).data(257).toString(), QStringLiteral("3"));
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(reset.count(), 0);
    }

    // New ids go in by base id, then raw id, as blocks between the rows
    // already there; a batch may name an id twice.
    void newIdsInsertAsSortedBlocks()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.updateValues(0, batch({{0x1e, 1.0}, {0x0a, 1.0}}));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // 0x0002000a sorts by its base 0x0a and 0x00010014 by its base 0x14, each right after the
        // plain id. The repeated 0x14 must give one row, not two.
        model.updateValues(
            0, batch({{0x00010014, 1.0}, {0x28, 1.0}, {0x14, 1.0}, {0x05, 1.0}, {0x0002000a, 1.0}, {0x14, 2.0}}));
        QCOMPARE(rawRows(model), (QList<KorvanId::Raw>{0x05, 0x0a, 0x0002000a, 0x14, 0x00010014, 0x1e, 0x28}));
        QList<std::pair<int, int>> blocks;
        for (const QList<QVariant>& signal : std::as_const(inserted))
            blocks.append({signal.at(1).toInt(), signal.at(2).toInt()});
        // Row numbers count the blocks already inserted. 0x05 takes row 0 and pushes 0x0a to row
        // 1; the next three ids fill rows 2 to 4; 0x1e is then in row 5, so 0x28 lands in row 6.
        QCOMPARE(blocks, (QList<std::pair<int, int>>{{0, 0}, {2, 4}, {6, 6}}));
    }

    void statusThresholds_data()
    {
        QTest::addColumn<KorvanId::Raw>("id");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<int>("status");

        QTest::newRow("fresh") << RpmId << qint64(0) << Active;
        // Each limit is tested one millisecond before and exactly on it, which fixes both as
        // inclusive: 1500 ms is already stale and 5000 ms already timed out.
        QTest::newRow("1499 ms") << RpmId << qint64(1499) << Active;
        QTest::newRow("1500 ms") << RpmId << qint64(1500) << Stale;
        QTest::newRow("4999 ms") << RpmId << qint64(4999) << Stale;
        QTest::newRow("5000 ms") << RpmId << qint64(5000) << TimedOut;
        // Aging depends on the channel: battery stays active at an age that is far past both
        // limits for rpm.
        QTest::newRow("never stale, an hour") << BatteryId << qint64(3'600'000) << Active;
    }

    void statusThresholds()
    {
        QFETCH(KorvanId::Raw, id);
        QFETCH(qint64, ageMs);
        QFETCH(int, status);

        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        model.updateValues(0, batch({{id, 1.0}}));
        clock.advance(ageMs);
        // Read before any scan, so data() has to work out the status from the clock itself; the
        // scan is needed only to tell views about it.
        QCOMPARE(statusOf(model, 0), status);

        // A scan reports the change once, for that row and role only.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        scan(model);
        scan(model);
        // The second scan finds the status already reported and stays silent. At 5000 ms the row
        // goes from active straight to timed out, which is still one signal.
        QCOMPARE(changed.count(), status == Active ? 0 : 1);
        if (!changed.isEmpty())
            QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{261});
    }

    void scanStartsWithFirstBatchAndStopsAfterClear()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        // Found by type, so the timer must remain a QTimer that is a child of the model. It is
        // only inspected; no test waits for it to fire.
        auto* timer = model.findChild<QTimer*>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 250);
        QVERIFY(!timer->isActive());

        model.updateValues(0, batch({{RpmId, 1.0}}));
        QVERIFY(timer->isActive());
        model.clear();
        QVERIFY(!timer->isActive());
        QCOMPARE(model.rowCount(), 0);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A scan on the emptied model must cope with having no rows and emit nothing. The batch
        // after it shows that clear stops the timer but does not keep it from starting again.
        scan(model);
        QCOMPARE(changed.count(), 0);
        model.updateValues(0, batch({{RpmId, 1.0}}));
        QVERIFY(timer->isActive());
    }

    void pauseStopsAging()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        model.updateValues(0, batch({{RpmId, 1.0}, {CoolantId, 1.0}}));
        // Leaves rpm and coolant 1000 ms old, below the stale limit of 1500, so both enter the
        // pause as active.
        clock.advance(1000);
        model.setStatusAgingPaused(true);

        // Values arriving during the pause take the pause start as arrival.
        clock.advance(30'000);
        model.updateValues(0, batch({{CoolantId, 2.0}}));
        clock.advance(30'000);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        scan(model); // skipped while paused
        QCOMPARE(changed.count(), 0);
        // 60 seconds have passed on the clock since the pause began, far past the timeout, so
        // active here means that the paused time is not counted.
        QCOMPARE(statusOf(model, 0), Active);
        QCOMPARE(statusOf(model, 1), Active);

        // Resuming emits one status change by itself, although both rows are still active. The
        // scan after it has nothing to add.
        model.setStatusAgingPaused(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{261});
        scan(model);
        QCOMPARE(changed.count(), 1);

        // Ages carried on from the pause start: rpm was 1000 ms old, coolant 0.
        clock.advance(500);
        QCOMPARE(statusOf(model, 1), Stale); // rpm, 1500 ms
        QCOMPARE(statusOf(model, 0), Active); // coolant, 500 ms
    }

    void pauseWithinOneMillisecondEmitsNothing()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        model.updateValues(0, batch({{RpmId, 1.0}}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The clock never moves, so the pause has no length and, unlike the resume after a long
        // pause, must emit nothing. Each call is made twice to check that repeating a state is
        // harmless.
        model.setStatusAgingPaused(true);
        model.setStatusAgingPaused(true);
        model.setStatusAgingPaused(false);
        model.setStatusAgingPaused(false);
        QCOMPARE(changed.count(), 0);
    }

    void catalogueChangesRefreshRows()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        model.updateValues(0, batch({{CoolantId, 1.0}, {CoolantRearId, 1.0}, {RpmId, 1.0}}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The test emits the catalogue's signals itself, so no channel data really changes and the
        // other tests are unaffected. A units change must touch that channel's row alone, with
        // both the value and the units role, as the formatted number may change too.
        emit m_catalogue->channelUnitsChanged(KorvanId(CoolantRearId));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{257, 258}));

        emit m_catalogue->channelPropertiesChanged();
        QCOMPARE(changed.count(), 2);
        // The general signal names no channel, so the reported range reaches the last row, this
        // time with the name and units roles.
        QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 2);
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(), (QList<int>{256, 258}));
    }

    void accessLevelFilterHidesRowsAboveTheUser()
    {
        ManualClock clock;
        LiveDataListModel model(m_catalogue, nullptr, &clock);
        model.updateValues(0, batch({{RpmId, 1.0}, {CoolantId, 1.0}, {SecretId, 1.0}})); // levels 0, 2, 4

        AccessPresenter access;
        AccessLevelFilter filter(&access);
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(filter.rowCount(), 0); // no source yet
        filter.setSourceModel(&model);
        // Before any level is forced only rpm, at level 0, gets through; coolant needs 2 and the
        // third channel 4.
        QCOMPARE(filter.rowCount(), 1);

        // The filter must follow each change of level by itself, since nothing here asks it to
        // refresh: OEM lets coolant in and Internal adds the level 4 channel.
        access.forceAccessLevel(AccessLevel::Level::OEM);
        QCOMPARE(filter.rowCount(), 2);
        access.forceAccessLevel(AccessLevel::Level::Internal);
        QCOMPARE(filter.rowCount(), 3);
        // Despite its name, All does not show everything: it drops the view back to the level 0
        // row.
        access.forceAccessLevel(AccessLevel::Level::All);
        QCOMPARE(filter.rowCount(), 1);
        QCOMPARE(filter.index(0, 0).data(259).toUInt(), RpmId);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstLiveDataListModel)
#include "tst_livedatalistmodel.moc"
