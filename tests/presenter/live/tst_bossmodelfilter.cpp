/*
 * Drives a filtering and sorting proxy over a small item model with name, id and units roles. A
 * pattern both hides rows and ranks the ones that begin with it; ranking follows the pattern at
 * once, while hiding waits for a delay, so tests that care only about the result set the delay to
 * zero and poll. The helpers build the source rows and read the visible names back in proxy order,
 * so one list comparison covers filtering and order together. Removed ids, an ignore-empty role,
 * change signals and row mapping are checked on the same setup.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "TestEnvironment.h"
#include "presenter/channels/BossModelFilter.h"

namespace {

constexpr int NameRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole + 1;
constexpr int UnitsRole = Qt::UserRole + 2;

struct Row
{
    QString name;
    int id = 0;
    QString units = QStringLiteral("rpm");
};

// Names are stored under NameRole only and nothing under the display role, so a filter has to be
// told the role name to find the text. The caller owns the returned model, and the model owns the
// items appended to it.
std::unique_ptr<QStandardItemModel> makeModel(const QList<Row>& rows)
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setItemRoleNames({{NameRole, "name"}, {IdRole, "channelId"}, {UnitsRole, "units"}});
    for (const Row& r : rows) {
        auto* item = new QStandardItem;
        item->setData(r.name, NameRole);
        item->setData(r.id, IdRole);
        item->setData(r.units, UnitsRole);
        model->appendRow(item);
    }
    return model;
}

QStringList names(const QAbstractItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(NameRole).toString();
    return out;
}

// Ids count up from 1 in list order, so an id is its source row plus one: the third text gets id 3
// and sits in row 2.
QList<Row> rowsNamed(const QStringList& texts)
{
    QList<Row> rows;
    int id = 1;
    for (const QString& t : texts)
        rows.append({t, id++});
    return rows;
}

} // namespace

class TstBossModelFilter : public QObject
{
    Q_OBJECT

    // The filter as QML builds it: properties first, then componentComplete.
    static void setUp(BossModelFilter& filter, QAbstractItemModel* source)
    {
        filter.classBegin();
        filter.setSourceModel(source);
        filter.set_filterTextRoleName(QStringLiteral("name"));
        filter.componentComplete();
    }

private slots:
    // Qt Test runs init before every test function and data row. A failOnWarning pattern lasts
    // only for the test that is running, so it is set here rather than once for the whole class.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void matching_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");

        const QStringList engines{QStringLiteral("Engine Speed"), QStringLiteral("Front Engine Speed"),
                                  QStringLiteral("Speed Engine"), QStringLiteral("Engine")};
        // "Speed Engine" holds both words but in the wrong order, and "Engine" has nothing for
        // "spe", so both drop out.
        QTest::newRow("words in order, each a prefix")
            << engines << QStringLiteral("eng spe")
            << QStringList{QStringLiteral("Engine Speed"), QStringLiteral("Front Engine Speed")};
        QTest::newRow("inside a word does not match")
            << QStringList{QStringLiteral("Engine")} << QStringLiteral("gine") << QStringList{};
        // "Engine" and "Engine Speed" begin with the pattern and are ordered by length. The other
        // two match at a later word and keep source order, even though "Rear Engine" is shorter
        // than "Front Engine".
        QTest::newRow("beginning matches first, shorter first, others keep source order")
            << QStringList{QStringLiteral("Front Engine"), QStringLiteral("Engine Speed"),
                           QStringLiteral("Rear Engine"), QStringLiteral("Engine")}
            << QStringLiteral("eng")
            << QStringList{QStringLiteral("Engine"), QStringLiteral("Engine Speed"), QStringLiteral("Front Engine"),
                           QStringLiteral("Rear Engine")};
        // A pattern of spaces is not the same as an empty one: it hides the blank texts that the
        // next data row expects to stay.
        QTest::newRow("spaces only keep every non-blank text")
            << QStringList{QStringLiteral("A"), QStringLiteral(""), QStringLiteral("  "), QStringLiteral("B c")}
            << QStringLiteral("   ") << QStringList{QStringLiteral("A"), QStringLiteral("B c")};
        QTest::newRow("empty pattern shows everything in source order")
            << QStringList{QStringLiteral("b"), QStringLiteral(""), QStringLiteral("a")} << QString()
            << QStringList{QStringLiteral("b"), QStringLiteral(""), QStringLiteral("a")};
        QTest::newRow("case-insensitive, extra spaces ignored")
            << QStringList{QStringLiteral("oil  PRESSURE"), QStringLiteral("Oil Temp")}
            << QStringLiteral(" OIL   pres ") << QStringList{QStringLiteral("oil  PRESSURE")};
    }

    void matching()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);

        auto source = makeModel(rowsNamed(texts));
        BossModelFilter filter;
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        setUp(filter, source.get());
        filter.set_filterDelayMs(0);
        // Sets a different pattern first, so that the data row with the empty pattern also goes
        // through a change just before the check.
        filter.set_pattern(QStringLiteral("x"));
        filter.set_pattern(pattern);
        // QTRY_COMPARE runs the event loop between attempts, which gives a filter step started by
        // a timer its turn.
        QTRY_COMPARE(names(filter), expected);
    }

    void removedIdsAndEmptyValuesHideRowsOnlyWithAPattern()
    {
        // Each row tests one rule: "Alpine" has empty units, "Alps" has the id that is removed
        // below, and "Alpha" is caught by neither.
        auto source = makeModel(
            {{QStringLiteral("Alpha"), 1}, {QStringLiteral("Alpine"), 2, QString()}, {QStringLiteral("Alps"), 3}});
        BossModelFilter filter;
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.set_idRoleName(QStringLiteral("channelId"));
        filter.set_removedIds({3});
        setUp(filter, source.get());
        filter.set_filterDelayMs(0);
        filter.set_ignoreEmptyRoleName(QStringLiteral("units"));

        // Without a pattern neither rule applies, so all three rows are still there.
        QCOMPARE(filter.rowCount(), 3);
        filter.set_pattern(QStringLiteral("al"));
        QTRY_COMPARE(names(filter), QStringList{QStringLiteral("Alpha")});

        filter.set_removedIds({});
        // A plain QCOMPARE, because a change of removedIds must show without running the event
        // loop. "Alps" returns ahead of the longer "Alpha", and "Alpine" stays hidden by its empty
        // units.
        QCOMPARE(names(filter), (QStringList{QStringLiteral("Alps"), QStringLiteral("Alpha")}));
    }

    void sortFollowsAtOnceFilterWaitsForTheDelay()
    {
        auto source =
            makeModel(rowsNamed({QStringLiteral("Front Engine"), QStringLiteral("Engine"), QStringLiteral("Gear")}));
        BossModelFilter filter;
        setUp(filter, source.get());
        QCOMPARE(filter.filterDelayMs(), 400);
        QCOMPARE(names(filter).size(), 3); // a view has read the rows

        filter.set_pattern(QStringLiteral("eng"));
        // No event has been processed since set_pattern, so "Gear" is still listed although it
        // does not match. Only the order has changed: "Engine" begins with "eng" and moves ahead
        // of "Front Engine".
        QCOMPARE(names(filter),
                 (QStringList{QStringLiteral("Engine"), QStringLiteral("Front Engine"), QStringLiteral("Gear")}));
        filter.set_pattern(QStringLiteral("fro"));
        QCOMPARE(names(filter),
                 (QStringList{QStringLiteral("Front Engine"), QStringLiteral("Engine"), QStringLiteral("Gear")}));
        // Generous timeouts: only the order of events matters, not the delay's length.
        QTRY_COMPARE_WITH_TIMEOUT(names(filter), QStringList{QStringLiteral("Front Engine")}, 30000);

        filter.set_pattern(QString());
        QCOMPARE(names(filter).size(), 1); // still waiting for the delay
        QTRY_COMPARE_WITH_TIMEOUT(names(filter).size(), 3, 30000);
        // With the pattern gone the source order is back, and "Front Engine" is source row 0.
        QCOMPARE(names(filter).first(), QStringLiteral("Front Engine"));
    }

    void settersReportChange()
    {
        BossModelFilter filter;
        QSignalSpy spy(&filter, &BossModelFilter::removedIdsChanged);
        // The setters return whether the value changed. Setting an equal list, or the delay of 400
        // that the filter starts with, returns false, and the repeated list emits no second
        // signal.
        QVERIFY(filter.set_removedIds({1, 2}));
        QVERIFY(!filter.set_removedIds({1, 2}));
        QVERIFY(!filter.set_filterDelayMs(400));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QList<int>>(), (QList<int>{1, 2}));
    }

    void rowQuestions()
    {
        BossModelFilter filter;
        // Without a source model the lookups answer -1, but sourceRowToFilteredRow hands its
        // argument back, so the two mapping directions are not symmetric here.
        QCOMPARE(filter.roleNameToRole("name"), -1);
        QCOMPARE(filter.indexOfValue(QStringLiteral("Gear"), NameRole), -1);
        QCOMPARE(filter.filteredRowToSourceRow(0), -1);
        QCOMPARE(filter.sourceRowToFilteredRow(5), 5);

        auto source = makeModel(rowsNamed({QStringLiteral("Oil"), QStringLiteral("Gear"), QStringLiteral("Gas")}));
        setUp(filter, source.get());
        filter.set_filterDelayMs(0);
        filter.set_pattern(QStringLiteral("g"));
        // Pattern "g" hides "Oil" in source row 0. The two rows left swap places, which lets the
        // checks below tell a real mapping from one that returns the same row.
        QTRY_COMPARE(filter.rowCount(), 2);

        QCOMPARE(filter.roleNameToRole("units"), UnitsRole);
        QCOMPARE(filter.roleNameToRole("nothing"), -1);
        QCOMPARE(filter.indexOfValue(QStringLiteral("Oil"), NameRole), 0); // source rows, not filtered ones
        QCOMPARE(filter.indexOfValue(3, IdRole), 2);
        QCOMPARE(filter.filteredRowToSourceRow(0), 2); // "Gas" sorts before the longer "Gear"
        QCOMPARE(filter.filteredRowToSourceRow(1), 1);
        QCOMPARE(filter.filteredRowToSourceRow(2), -1);
        QCOMPARE(filter.sourceRowToFilteredRow(0), -1); // hidden
        QCOMPARE(filter.sourceRowToFilteredRow(2), 0);
        QCOMPARE(filter.sourceRowToFilteredRow(3), -1);
    }

    void unknownTextRoleFallsBackToDisplay()
    {
        // These items hold their text under the display role, and the model has no role called
        // "nosuchrole". Unlike setUp, this test never calls classBegin or componentComplete, so
        // the filter has to work without them too.
        QStandardItemModel source;
        source.appendRow(new QStandardItem(QStringLiteral("Coolant")));
        source.appendRow(new QStandardItem(QStringLiteral("Boost")));
        BossModelFilter filter;
        filter.set_filterTextRoleName(QStringLiteral("nosuchrole"));
        filter.setSourceModel(&source);
        filter.set_filterDelayMs(0);
        filter.set_pattern(QStringLiteral("boo"));
        QTRY_COMPARE(filter.rowCount(), 1);
        QCOMPARE(filter.index(0, 0).data().toString(), QStringLiteral("Boost"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstBossModelFilter)
#include "tst_bossmodelfilter.moc"
