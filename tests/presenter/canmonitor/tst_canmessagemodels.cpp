/*
 * Feeds frames into a CanMessageListModel and checks rows, cells, signals and limits, both
 * directly and through a CanMessageFilterModel. The model keeps one row per pair of device and id:
 * column 0 is the device, column 1 the id, and columns 2 to 9 the first eight values of the latest
 * frame. A frame with a new pair inserts a row at its sorted place, one with a known pair updates
 * its row. The helpers read through QAbstractItemModel, so they work on the list and on the
 * filter, each with its own row numbers.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "presenter/canmonitor/CanMessageFilterModel.h"
#include "presenter/canmonitor/CanMessageListModel.h"

using namespace vireloop::test;

namespace {

constexpr int Value = CanMessageListModel::ValueRole;
constexpr int Changed = CanMessageListModel::ChangedRole;
constexpr int IsNumber = CanMessageListModel::IsNumberRole;

QVariant cell(const QAbstractItemModel& model, int row, int column, int role = Value)
{
    return model.index(row, column).data(role);
}

// Stops at the first data column without a flag, so the list is as long as the frame, up to eight:
// a frame of three values gives three flags.
QList<bool> changedFlags(const QAbstractItemModel& model, int row)
{
    QList<bool> flags;
    for (int column = 2; column < 10 && cell(model, row, column, Changed).isValid(); ++column)
        flags.append(cell(model, row, column, Changed).toBool());
    return flags;
}

// "device:id" of every row, in row order.
QStringList keys(const QAbstractItemModel& model)
{
    QStringList out;
    // The id is written in decimal, so 0x1A appears as 26.
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(cell(model, row, 0).toString() + QLatin1Char(':') + QString::number(cell(model, row, 1).toInt()));
    return out;
}

} // namespace

class TstCanMessageModels : public QObject
{
    Q_OBJECT

private slots:
    void newModelIsEmpty()
    {
        CanMessageListModel model;
        QCOMPARE(model.count(), 0);
        QVERIFY(model.devices().isEmpty());
        QVERIFY(!model.paused());
        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{256, "value"}, {257, "changed"}, {258, "isNumber"}}));
    }

    void changedComparesWithTheFrameBefore()
    {
        CanMessageListModel model;
        // Watches the signals and structure of the model from now on and fails the test if they
        // break the item model rules.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.addMessage(QStringLiteral("CAN1"), 0x100, {1, 2, 3});
        // A first frame has nothing to be compared with, so no value counts as changed.
        QCOMPARE(changedFlags(model, 0), (QList<bool>{false, false, false}));
        model.addMessage(QStringLiteral("CAN1"), 0x100, {1, 5, 3});
        // Only the middle value moved, from 2 to 5; it sits in column 3.
        QCOMPARE(changedFlags(model, 0), (QList<bool>{false, true, false}));
        QCOMPARE(cell(model, 0, 3).toUInt(), 5u);
        // Two frames, one signal: the first inserted the row, which is no dataChanged.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex(), model.index(0, 2));
        // The signal spans all eight data columns, although one value changed and the frame has
        // three.
        QCOMPARE(changes.at(0).at(1).toModelIndex(), model.index(0, 9));
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), (QList<int>{Value, Changed}));
        model.addMessage(QStringLiteral("CAN1"), 0x100, {1, 5, 3});
        // The comparison is with the latest frame, not the first: 5 against 5 is unchanged,
        // although the row began with 2.
        QCOMPARE(changedFlags(model, 0), (QList<bool>{false, false, false}));

        // A frame of another length marks nothing; the new columns show values.
        model.addMessage(QStringLiteral("CAN1"), 0x100, {9, 9, 9, 9});
        // Goes from four values to eight, so even the first four, 9 to 7, stay unmarked.
        model.addMessage(QStringLiteral("CAN1"), 0x100, {7, 7, 7, 7, 7, 7, 7, 7});
        QCOMPARE(changedFlags(model, 0), QList<bool>(8, false));
        QCOMPARE(cell(model, 0, 9).toUInt(), 7u);
        QCOMPARE(model.count(), 1);
    }

    void cellsByColumnAndRole()
    {
        CanMessageListModel model;
        // More than eight values are kept, eight are shown.
        model.addMessage(QStringLiteral("CAN2"), 0x7FF, {0, 255, 1, 2, 3, 4, 5, 6, 7, 8});
        // The lower id sorts first, so this frame becomes row 0 and pushes the long one to row 1.
        model.addMessage(QStringLiteral("CAN2"), 0x10, {4});
        QCOMPARE(cell(model, 1, 0), QVariant(QStringLiteral("CAN2")));
        QCOMPARE(cell(model, 1, 1), QVariant(0x7FF));
        QCOMPARE(cell(model, 1, 2), QVariant(0u));
        QCOMPARE(cell(model, 1, 3), QVariant(255u));
        // The eighth of the ten values; 7 and 8 have no column.
        QCOMPARE(cell(model, 1, 9), QVariant(6u));
        // Device and id have a valid flag that is false, unlike empty data cells, which have none.
        for (int column : {0, 1})
            QCOMPARE(cell(model, 1, column, Changed), QVariant(false));
        QCOMPARE(cell(model, 1, 0, IsNumber), QVariant(false));
        QCOMPARE(cell(model, 1, 1, IsNumber), QVariant(true));
        // Beyond the frame's length: no value, no flag, still a number column.
        QVERIFY(!cell(model, 0, 3).isValid());
        QVERIFY(!cell(model, 0, 3, Changed).isValid());
        QCOMPARE(cell(model, 0, 3, IsNumber), QVariant(true));
        // Data is served under the model's own roles only.
        QVERIFY(!cell(model, 0, 2, Qt::DisplayRole).isValid());
        QVERIFY(!model.index(0, 10).isValid());
        QVERIFY(!model.index(2, 0).isValid());
    }

    void rowsInKeyOrderWithAPerDeviceLimit()
    {
        CanMessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy devices(&model, &CanMessageListModel::devicesChanged);
        QSignalSpy count(&model, &CanMessageListModel::countChanged);

        model.addMessage(QStringLiteral("b"), 5, {1});
        model.addMessage(QStringLiteral("a"), 9, {1});
        model.addMessage(QStringLiteral("b"), 2, {1});
        model.addMessage(QStringLiteral("a"), 1, {1});
        model.addMessage(QStringLiteral("B"), 1, {1}); // code units: "B" before "a"
        // Sorted by device and then by id as a number, whatever the order of arrival.
        QCOMPARE(keys(model), (QStringList{"B:1", "a:1", "a:9", "b:2", "b:5"}));
        QCOMPARE(model.devices(), (QStringList{"B", "a", "b"}));
        // Five frames from three devices: devicesChanged comes with a new device, countChanged
        // with every new row.
        QCOMPARE(devices.size(), 3);
        QCOMPARE(count.size(), 5);

        // Two rows of "b", one of "B" and 512 of "a". As "a" already has two, the loop adds 510,
        // with ids 100 to 609. The bound repeats the model's limit per device, so the two must
        // change together.
        for (int id = 100; model.count() < 2 + 512 + 1; ++id)
            model.addMessage(QStringLiteral("a"), id, {2});
        QCOMPARE(model.count(), 515); // "a" has 512 rows
        model.addMessage(QStringLiteral("a"), 5000, {3});
        QCOMPARE(model.count(), 515);
        // At the limit the new id is dropped; no older row makes way for it.
        QVERIFY(!keys(model).contains(QStringLiteral("a:5000")));
        model.addMessage(QStringLiteral("a"), 9, {4}); // a known row still updates
        // Row 2 is a:9, after B:1 and a:1.
        QCOMPARE(cell(model, 2, 2).toUInt(), 4u);
        model.addMessage(QStringLiteral("c"), 1, {1}); // other devices still grow
        QCOMPARE(model.count(), 516);
        QCOMPARE(keys(model).constLast(), QStringLiteral("c:1"));
    }

    void pausedAndCleared()
    {
        CanMessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addMessage(QStringLiteral("CAN1"), 1, {1});
        model.addMessage(QStringLiteral("CAN2"), 2, {2});
        QSignalSpy paused(&model, &CanMessageListModel::pausedChanged);
        model.setPaused(true);
        // Setting the same value again sends no signal.
        model.setPaused(true);
        QCOMPARE(paused.size(), 1);
        // While paused, a known row keeps its old value and a new pair gets no row.
        model.addMessage(QStringLiteral("CAN1"), 1, {9});
        model.addMessage(QStringLiteral("CAN3"), 3, {3});
        QCOMPARE(model.count(), 2);
        QCOMPARE(cell(model, 0, 2).toUInt(), 1u);

        QSignalSpy count(&model, &CanMessageListModel::countChanged);
        QSignalSpy devices(&model, &CanMessageListModel::devicesChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Clearing works although the model is still paused.
        model.clearMessages();
        QCOMPARE(model.count(), 0);
        QVERIFY(model.devices().isEmpty());
        QCOMPARE(count.size(), 1);
        QCOMPARE(devices.size(), 1);
        QCOMPARE(removed.size(), 1);
        // One removal covers both rows; argument 2 is the last row removed, here 1.
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        // Clearing an empty model sends nothing.
        model.clearMessages();
        QCOMPARE(count.size(), 1);
    }

    // The ids in hexadecimal: 26 is 1A, 38 is 26, 538 is 21A and 700 is 2BC. The text may match
    // the decimal or the hexadecimal form, in either case, and a part of the id is enough, as 1A
    // is within 21A.
    void filterByDeviceAndId_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("no filter") << QString() << QString()
                                   << QStringList{"CAN1:26", "CAN1:38", "CAN1:538", "CAN1:700", "CAN10:26"};
        QTest::newRow("'1a': hexadecimal 1A and 21A")
            << QString() << QStringLiteral("1a") << QStringList{"CAN1:26", "CAN1:538", "CAN10:26"};
        QTest::newRow("'1A' the same") << QString() << QStringLiteral("1A")
                                       << QStringList{"CAN1:26", "CAN1:538", "CAN10:26"};
        QTest::newRow("'26': decimal 26, hexadecimal 26")
            << QString() << QStringLiteral("26") << QStringList{"CAN1:26", "CAN1:38", "CAN10:26"};
        // CAN10 is left out, although it begins with CAN1.
        QTest::newRow("device exactly") << QStringLiteral("CAN1") << QString()
                                        << QStringList{"CAN1:26", "CAN1:38", "CAN1:538", "CAN1:700"};
        QTest::newRow("device and id") << QStringLiteral("CAN10") << QStringLiteral("1a") << QStringList{"CAN10:26"};
        // Device names, unlike ids, are compared by case.
        QTest::newRow("no match") << QStringLiteral("can1") << QString() << QStringList{};
    }

    void filterByDeviceAndId()
    {
        QFETCH(QString, device);
        QFETCH(QString, id);
        QFETCH(QStringList, shown);

        CanMessageListModel model;
        CanMessageFilterModel filter;
        filter.setSourceModel(&model);
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int address : {26, 38, 538, 700})
            model.addMessage(QStringLiteral("CAN1"), address, {1});
        model.addMessage(QStringLiteral("CAN10"), 26, {1});

        // Made after the rows are in, so only the two setters below are counted.
        QSignalSpy count(&filter, &CanMessageFilterModel::countChanged);
        QSignalSpy deviceChanged(&filter, &CanMessageFilterModel::deviceFilterChanged);
        filter.setDeviceFilter(device);
        filter.setIdFilter(id);
        QCOMPARE(keys(filter), shown);
        QCOMPARE(filter.count(), shown.size());
        QCOMPARE(deviceChanged.size(), device.isEmpty() ? 0 : 1);
        // One signal for each filter that really changes, even if the number of rows does not:
        // with CAN10 and then 1a the count is 1 after both steps, yet two signals come.
        QCOMPARE(count.size(), int(!device.isEmpty()) + int(!id.isEmpty()));
    }

    void filterCountFollowsItsSource()
    {
        CanMessageListModel first;
        CanMessageListModel second;
        CanMessageFilterModel filter;
        // Set before there is a source, and it still applies to both sources below.
        filter.setIdFilter(QStringLiteral("1"));
        filter.setSourceModel(&first);
        QSignalSpy count(&filter, &CanMessageFilterModel::countChanged);

        first.addMessage(QStringLiteral("CAN1"), 1, {1});
        QCOMPARE(count.size(), 1);
        QCOMPARE(filter.count(), 1);
        first.addMessage(QStringLiteral("CAN1"), 2, {1}); // filtered out, still signalled
        QCOMPARE(count.size(), 2);
        QCOMPARE(filter.count(), 1);

        filter.setSourceModel(&second);
        // Read after the switch, so the checks below do not depend on how many signals the switch
        // itself sends.
        const auto before = count.size();
        first.addMessage(QStringLiteral("CAN1"), 3, {1});
        // The former source no longer reaches the filter.
        QCOMPARE(count.size(), before);
        // Shown because decimal 10 contains a 1; its hexadecimal form, A, does not.
        second.addMessage(QStringLiteral("CAN1"), 10, {1});
        QCOMPARE(filter.count(), 1);
        second.clearMessages();
        QCOMPARE(filter.count(), 0);
        // One signal for the added row and one for the clearing.
        QCOMPARE(count.size(), before + 2);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstCanMessageModels)
#include "tst_canmessagemodels.moc"
