/*
 * Checks a presenter that keeps one list of x/y points and hands it out as an XY series whatever
 * data index and channel ids are asked for. Points go in through appendToSeries, come back through
 * getXYSeries and go away with clearSeries, while the time-series, cursor, range and colour
 * queries give neutral answers. A separate test holds the cursor provider against QCursor.
 */
#include "TestEnvironment.h"

#include "presenter/shell/CursorPositionProvider.h"
#include "presenter/datalogger/StaticPlotPresenter.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestStaticPlotPresenter : public QObject
{
    Q_OBJECT

private slots:
    void pointsAsXYSeriesForEveryIndex();
    void answersNothingElse();
    void cursorPositionIsStable();
};

void TestStaticPlotPresenter::pointsAsXYSeriesForEveryIndex()
{
    StaticPlotPresenter presenter;
    QSignalSpy updated(&presenter, &PlotDataSource::updated);
    presenter.appendToSeries(1, 2);
    presenter.appendToSeries(3, 4);
    QCOMPARE(updated.count(), 2);
    QCOMPARE(updated[0][0].value<PlotDataSource::PlotUpdateReason>(), PlotDataSource::UPDATE_STATIC_DATA);

    // Starts with three stale x values, so the checks pass only if getXYSeries replaces the
    // contents: x must end as {1, 3}, not {9, 9, 9, 1, 3}.
    PlotSeriesData first{{9, 9, 9}, {}};
    presenter.getXYSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 1, 2, first);
    QCOMPARE(first.x, (QList<float>{1, 3}));
    QCOMPARE(first.y, (QList<float>{2, 4}));
    PlotSeriesData other;
    presenter.getXYSeries(PlotDataSource::INDEX_ADDITIONAL_REFERENCE_3, 0, 0, other);
    QCOMPARE(other.x, first.x);
    QCOMPARE(other.y, first.y);

    presenter.clearSeries();
    // Clearing an already empty series still emits updated: two appends and two clears make the
    // count of 4.
    presenter.clearSeries();
    QCOMPARE(updated.count(), 4);
    presenter.getXYSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 1, 2, first);
    QVERIFY(first.x.isEmpty() && first.y.isEmpty());
}

void TestStaticPlotPresenter::answersNothingElse()
{
    StaticPlotPresenter presenter;
    presenter.appendToSeries(1, 2);
    // Filled beforehand so that an untouched output can be told from a cleared one: y must still
    // hold 6 after getTimeSeries.
    PlotSeriesData out{{5}, {6}};
    presenter.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 1, out);
    QCOMPARE(out.y, QList<float>{6});
    presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 50);
    QCOMPARE(presenter.cursorTimeMs(), 0.0);
    QCOMPARE(presenter.getValueRange(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 1), ValueRange{});
    QCOMPARE(presenter.getCursorValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 1), 0.0);
    QVERIFY(!presenter.getTraceColors(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW));
    const auto flags = presenter.availableDataIndexes();
    QCOMPARE(std::count(flags.begin(), flags.end(), true), 1);
    QVERIFY(flags[PlotDataSource::INDEX_REALTIME_FIXED_WINDOW]);
    QCOMPARE(presenter.channelName(1), QString());
    QCOMPARE(presenter.decPlaces(1), 0);
}

void TestStaticPlotPresenter::cursorPositionIsStable()
{
    CursorPositionProvider provider;
    QCursor::setPos(120, 80);
    const QPointF first = provider.cursorPos();
    QCOMPARE(provider.cursorPos(), first);
    QCOMPARE(first, QPointF(QCursor::pos()));
}

VIRELOOP_TEST_MAIN(TestStaticPlotPresenter)
#include "tst_staticplotpresenter.moc"
