/*
 * Tests a list model that shows live events newest first and holds at most ten rows. Each test
 * builds its own model on a hand-driven clock, feeds it batches through updateEvents and checks
 * the rows, the signals and the time stamps. Events are written as small numbers that event()
 * shifts to ids and rows() shifts back, so the expected lists stay readable. The catalogue is
 * loaded once in initTestCase and shared by the tests.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "LiveTestCatalogue.h"
#include "ManualClock.h"
#include "TestEnvironment.h"
#include "presenter/live/LiveEventListModel.h"
#include "core/LiveValueBatch.h"

using namespace vireloop::test;

namespace {

// Events named by number; the catalogue does not need to know them.
constexpr KorvanId::Raw event(int n)
{
    // Event 1 becomes 536871912 + 1 = 536871913. rows() subtracts event(0), so both directions
    // depend on the same offset.
    return (1u << 29) + 1000 + KorvanId::Raw(n);
}

LiveValueList events(const QList<int>& numbers)
{
    LiveValueList out;
    for (int n : numbers)
        out.append({KorvanId(event(n)), QVariant(n)});
    return out;
}

QList<int> rows(const LiveEventListModel& model)
{
    QList<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << int(model.index(row).data(LiveEventListModel::ChannelIdRole).toUInt() - event(0));
    return out;
}

} // namespace

class TstLiveEventListModel : public QObject
{
    Q_OBJECT

    ChannelManager* m_catalogue = nullptr;

private slots:
    void initTestCase()
    {
        // The test object is the parent and owns the catalogue, so it outlives the models that the
        // tests keep on the stack.
        m_catalogue = new ChannelManager(QString(), QStringLiteral("en"), this);
        QVERIFY(loadLiveTestCatalogue(*m_catalogue));
    }

    void tenNewestFirst_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("batch");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("insertedRows");
        QTest::addColumn<int>("rewrites");

        QTest::newRow("into an empty list") << QList<int>{} << QList<int>{1, 2, 3} << QList<int>{3, 2, 1} << 3 << 0;
        // Nine rows leave room for one: one row is inserted, one dataChanged covers the rewritten
        // rows, and event 1 falls off the end.
        QTest::newRow("nine rows, two more") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{10, 11}
                                             << QList<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2} << 1 << 1;
        QTest::newRow("full list, two more") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{11, 12}
                                             << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3} << 0 << 1;
        QTest::newRow("full list, twelve more keep the last ten")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}
            << QList<int>{22, 21, 20, 19, 18, 17, 16, 15, 14, 13} << 0 << 1;
        // Only the last ten of the twelve fit, so the list grows from 3 to 10 by 7 inserted rows
        // and none of the old three stays.
        QTest::newRow("three rows, twelve more")
            << QList<int>{1, 2, 3} << QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}
            << QList<int>{22, 21, 20, 19, 18, 17, 16, 15, 14, 13} << 7 << 1;
        QTest::newRow("empty batch changes nothing") << QList<int>{1, 2} << QList<int>{} << QList<int>{2, 1} << 0 << 0;
    }

    void tenNewestFirst()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, batch);
        QFETCH(QList<int>, expected);
        QFETCH(int, insertedRows);
        QFETCH(int, rewrites);

        ManualClock clock;
        LiveEventListModel model(m_catalogue, &clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One batch per event, so the last number ends up in row 0.
        for (int n : before)
            model.updateEvents(0, events({n}));

        // The new batch gets a stamp 250 ms later than the seeded rows. The spies start after the
        // seeding and count this batch alone.
        clock.advance(250);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.updateEvents(0, events(batch));
        QCOMPARE(rows(model), expected);
        int insertedCount = 0;
        // rowsInserted carries the first and the last row, both included: rows 0 to 6 count as 6 -
        // 0 + 1 = 7.
        for (const auto& args : inserted)
            insertedCount += args.at(2).toInt() - args.at(1).toInt() + 1;
        QCOMPARE(insertedCount, insertedRows);
        QCOMPARE(inserted.count(), insertedRows > 0 ? 1 : 0);
        QCOMPARE(changed.count(), rewrites);

        // The new rows share one wall-clock time stamp; older rows keep theirs.
        for (int row = 0; row < std::min<qsizetype>(batch.size(), 10); ++row)
            QCOMPARE(model.index(row).data(LiveEventListModel::TimeStampRole).toLongLong(), clock.wallMs());
        // The row just below the batch is the newest of the earlier ones: with nine rows and a
        // batch of two it is row 2, event 9.
        if (!before.isEmpty() && batch.size() < 10 && !batch.isEmpty())
            QCOMPARE(model.index(int(batch.size())).data(LiveEventListModel::TimeStampRole).toLongLong(),
                     clock.wallMs() - 250);
    }

    void rolesNamesAndClear()
    {
        ManualClock clock;
        LiveEventListModel model(m_catalogue, &clock);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QHash<int, QByteArray> expectedRoles{{256, "name"}, {257, "channelID"}, {258, "timeStamp"}};
        QCOMPARE(model.roleNames(), expectedRoles);

        // The door event is later in the batch, so it takes row 0 and the gear event row 1.
        model.updateEvents(0, {{KorvanId(GearEventId), 1.0}, {KorvanId(DoorEventId), 0.0}});
        QCOMPARE(model.index(0).data(256).toString(), QStringLiteral("Door Open"));
        QCOMPARE(model.index(1).data(256).toString(), QStringLiteral("Gear Change"));
        QCOMPARE(model.index(1).data(257).toUInt(), GearEventId);
        QVERIFY(!model.index(0).data(259).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        emit m_catalogue->channelPropertiesChanged();
        QCOMPARE(changed.count(), 1);
        // Argument 1 is the bottom right index, so the one signal reaches down to the last of the
        // two rows.
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(rows(model).size(), 2);

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.data(outOfRange(model, 0), 256).isValid());
    }
};

VIRELOOP_TEST_MAIN_CORE(TstLiveEventListModel)
#include "tst_liveeventlistmodel.moc"
