// The colour history: its order, its limit, and the settings it keeps.
#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "view/colorpicker/ColorHistoryModel.h"

namespace {

// Reads through a QSettings of its own, so the tests see what the model has saved, not what it
// holds in memory. The key is spelled out here and has to match the model's.
QStringList stored()
{
    QSettings settings;
    return settings.value(QStringLiteral("ColorPicker/history")).toStringList();
}

// An empty list removes the key instead of storing an empty value, so a model made afterwards
// finds no saved history at all.
void store(const QStringList& texts)
{
    QSettings settings;
    if (texts.isEmpty())
        settings.remove(QStringLiteral("ColorPicker/history"));
    else
        settings.setValue(QStringLiteral("ColorPicker/history"), texts);
    settings.sync();
}

// The names include the alpha value, so colours that differ only in transparency compare as
// different: grey(1) is "#ff010101".
QStringList names(const ColorHistoryModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row), ColorHistoryModel::ColorRole).value<QColor>().name(QColor::HexArgb));
    return result;
}

QColor grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

// A model loads the stored list when it is constructed, so a test that needs saved colours calls
// store before it makes the model.
class TstColorHistoryModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no history is carried
    // over.
    void init() { store({}); }

    void loadingSkipsTextsThatNameNoColourAndKeepsLongLists()
    {
        QStringList texts{QStringLiteral("#80ff0000"), QStringLiteral("no colour"), QStringLiteral("#ff00ff00")};
        for (int i = 0; i < 22; ++i)
            texts.append(grey(i).name(QColor::HexArgb));
        store(texts);
        ColorHistoryModel model;
        // Of the 25 texts one names no colour, which leaves 24. That is more than the 20 rows at
        // which append starts to drop entries, so loading does not cut the list.
        QCOMPARE(model.rowCount(), 24);
        QCOMPARE(names(model).mid(0, 2), (QStringList{QStringLiteral("#80ff0000"), QStringLiteral("#ff00ff00")}));
        // 257 is Qt::UserRole + 1. The number is written out so that a changed role value is
        // noticed.
        QCOMPARE(model.roleNames().value(257), QByteArrayLiteral("colorRole"));
    }

    void appendKeepsTheNewestFirst()
    {
        ColorHistoryModel model;
        // Watches the model's signals during the appends and fails the test when they do not fit
        // its rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 1; i <= 5; ++i)
            model.append(grey(i));
        QCOMPARE(names(model).first(), grey(5).name(QColor::HexArgb));

        // The first colour again changes nothing and writes nothing.
        store({QStringLiteral("#ff123456")});
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.append(grey(5));
        QCOMPARE(moved.count() + inserted.count(), 0);
        // The marker stored above is still there; a write would have replaced it with the five
        // greys.
        QCOMPARE(stored(), QStringList{QStringLiteral("#ff123456")});

        // The fifth colour (the oldest) moves to the front; others shift down.
        model.append(QColor(1, 1, 1, 255));
        // One move, with no insertion, tells a view that the existing row changed its place.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(inserted.count(), 0);
        const QStringList expected{grey(1).name(QColor::HexArgb), grey(5).name(QColor::HexArgb),
                                   grey(4).name(QColor::HexArgb), grey(3).name(QColor::HexArgb),
                                   grey(2).name(QColor::HexArgb)};
        QCOMPARE(names(model), expected);
        QCOMPARE(stored(), expected);

        // A colour that differs only in alpha is a colour of its own; an
        // invalid one is ignored.
        model.append(QColor(1, 1, 1, 128));
        QCOMPARE(model.rowCount(), 6);
        model.append(QColor());
        QCOMPARE(model.rowCount(), 6);
    }

    void aFullListDropsItsOldestEntry()
    {
        ColorHistoryModel model;
        for (int i = 0; i < 20; ++i)
            model.append(grey(i));
        // The list now runs from grey(19) down to grey(0). Red pushes out grey(0), which leaves
        // grey(1) as the last.
        QCOMPARE(model.rowCount(), 20);
        model.append(QColor(Qt::red));
        QCOMPARE(model.rowCount(), 20);
        QCOMPARE(names(model).first(), QStringLiteral("#ffff0000"));
        QCOMPARE(names(model).last(), grey(1).name(QColor::HexArgb));

        // A smaller size cuts nothing at once, only one row per append.
        QSignalSpy sizeChanged(&model, &ColorHistoryModel::historySizeChanged);
        model.setHistorySize(5);
        model.setHistorySize(5);
        // Setting the same size again sends no second signal.
        QCOMPARE(sizeChanged.count(), 1);
        QCOMPARE(model.rowCount(), 20);
        model.append(QColor(Qt::blue));
        QCOMPARE(model.rowCount(), 20);
        QCOMPARE(stored().size(), 20);
    }

    void removeRowsChecksItsRange_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("removed");
        // The model holds three rows, so a removal is valid when row is at least 0, count at least
        // 1 and row + count at most 3. The row "past the end" has 2 + 2 = 4.
        QTest::newRow("first") << 0 << 1 << true;
        QTest::newRow("all") << 0 << 3 << true;
        QTest::newRow("last") << 2 << 1 << true;
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("negative row") << -1 << 1 << false;
        QTest::newRow("past the end") << 2 << 2 << false;
        QTest::newRow("at the end") << 3 << 1 << false;
    }

    void removeRowsChecksItsRange()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, removed);
        ColorHistoryModel model;
        for (int i = 1; i <= 3; ++i)
            model.append(grey(i));
        // Taken before the call, because a refused removal must leave the saved list as it was.
        const QStringList before = stored();
        QCOMPARE(model.removeRows(row, count), removed);
        QCOMPARE(model.rowCount(), removed ? 3 - count : 3);
        QCOMPARE(stored(), removed ? names(model) : before);
        // Entries have no children, so an entry as parent is refused. In the case "all" the model
        // is empty by now and the index is invalid; the call then fails because there is no row 0.
        QVERIFY(!model.removeRows(0, 1, model.index(0)));
    }

    void setDataStoresOnlyADifferentColourInTheEditRole()
    {
        ColorHistoryModel model;
        model.append(QColor(Qt::red));
        const QModelIndex first = model.index(0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // No role is given, so this is the edit role; the same colour again counts as no change
        // and returns false.
        QVERIFY(!model.setData(first, QColor(Qt::red)));
        QVERIFY(!model.setData(first, QColor(Qt::green), ColorHistoryModel::ColorRole));
        QVERIFY(!model.setData(first, QStringLiteral("not a colour")));
        // Row 1 does not exist, so the index is invalid.
        QVERIFY(!model.setData(model.index(1), QColor(Qt::green)));
        QCOMPARE(changed.count(), 0);
        // A text is accepted when it names a colour; here the first two digits are the alpha
        // value.
        QVERIFY(model.setData(first, QStringLiteral("#8000ff00")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored(), QStringList{QStringLiteral("#8000ff00")});

        QVERIFY(model.flags(first).testFlag(Qt::ItemIsEditable));
        QCOMPARE(model.flags(model.index(1)), Qt::NoItemFlags);
        QVERIFY(!model.data(model.index(1), ColorHistoryModel::ColorRole).isValid());
        QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
        // A list has no rows below an entry.
        QCOMPARE(model.rowCount(first), 0);
    }

    void clearEmptiesTheStoredList()
    {
        ColorHistoryModel model;
        model.append(QColor(Qt::red));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(stored(), QStringList());
        // stored() gives an empty list for a missing key as well, so this shows that clear saved
        // an empty list and did not remove the key.
        QVERIFY(QSettings().contains(QStringLiteral("ColorPicker/history")));
    }

    void theInstanceIsOneForTheProcess()
    {
        QVERIFY(ColorHistoryModel::instance());
        QCOMPARE(ColorHistoryModel::instance(), ColorHistoryModel::instance());
        // Without a parent, no other QObject deletes the shared instance along with itself.
        QCOMPARE(ColorHistoryModel::instance()->parent(), nullptr);
    }
};

VIRELOOP_TEST_MAIN(TstColorHistoryModel)
#include "tst_colorhistorymodel.moc"
