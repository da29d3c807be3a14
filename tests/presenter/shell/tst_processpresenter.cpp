/*
 * Feeds ProcessPresenter with made-up readings and checks the CPU and memory figures it publishes
 * and when it signals them. Each test but the last changes FakeStats, calls update and compares
 * the getters or the signal counts. CPU usage comes from the difference between two samples, so
 * the tests advance clock and busy time in steps, while memory follows the current reading alone.
 * The last test uses the shared instance, which samples the real process by itself.
 */
#include <QSignalSpy>
#include <QTest>

#include "SignalWait.h"
#include "TestEnvironment.h"
#include "presenter/shell/ProcessPresenter.h"

namespace {

constexpr qint64 kSecondNs = 1'000'000'000;
constexpr quint64 kMiB = 1048576;

// Figures the test sets before each update.
class FakeStats final : public platform::ProcessStats
{
public:
    CpuSample cpuSample() const override { return cpu; }
    std::optional<Memory> memory() const override { return mem; }

    // Moves the clock by elapsedNs while the process was busy for busyNs.
    void pass(qint64 elapsedNs, qint64 busyNs)
    {
        cpu.monotonicNs += elapsedNs;
        cpu.busyNs += busyNs;
    }

    // Five busy seconds already lie behind the process when the clock reads 0. A presenter that
    // divided totals instead of differences would show 500.0 after the idle first second, not 0.0.
    CpuSample cpu{0, 5 * kSecondNs};
    // An empty optional stands for a memory read that failed.
    std::optional<Memory> mem = Memory{0, 0};
};

// A failing QVERIFY returns only from this helper: the failure is recorded, but the calling test
// goes on to its next line.
void update(ProcessPresenter& presenter)
{
    QVERIFY(QMetaObject::invokeMethod(&presenter, "update"));
}

} // namespace

class TstProcessPresenter : public QObject
{
    Q_OBJECT

private slots:
    void cpuFigures()
    {
        FakeStats stats;
        ProcessPresenter presenter(nullptr, &stats);
        QSignalSpy cpu(&presenter, &ProcessPresenter::cpuUsageChanged);

        // An idle first second reads 0.0, which is what the figure holds.
        stats.pass(kSecondNs, 0);
        update(presenter);
        QCOMPARE(cpu.count(), 0);

        // Two processors busy for the whole second.
        stats.pass(kSecondNs, 2 * kSecondNs);
        update(presenter);
        QCOMPARE(cpu.count(), 1);
        // 2 s busy in 1 s elapsed is 200 percent, so the figure counts processors and is not
        // capped at 100.
        QCOMPARE(cpu.at(0).at(0).toDouble(), 200.0);

        // The same reading again emits nothing.
        stats.pass(kSecondNs, 2 * kSecondNs);
        update(presenter);
        QCOMPARE(cpu.count(), 1);

        // One decimal, rounded: 1/3 of a processor.
        stats.pass(3 * kSecondNs, kSecondNs);
        update(presenter);
        // 1 s busy in 3 s elapsed is 33.333 percent, kept as 33.3.
        QCOMPARE(presenter.cpuUsage(), 33.3);
    }

    // No time since the last sample, or a clock that went back: the figure
    // stays and nothing is emitted (no division by zero, no NaN).
    void noElapsedTimeKeepsTheFigure()
    {
        FakeStats stats;
        ProcessPresenter presenter(nullptr, &stats);
        // The very first update must already give 0.5 s / 1 s = 50.0, so the presenter takes its
        // baseline sample when it is constructed. The stats object therefore has to exist before
        // it.
        stats.pass(kSecondNs, kSecondNs / 2);
        update(presenter);
        QCOMPARE(presenter.cpuUsage(), 50.0);

        QSignalSpy cpu(&presenter, &ProcessPresenter::cpuUsageChanged);
        // No pass before this update, so the elapsed time is 0; the next one sees the clock step
        // back from 1 s to 0.
        update(presenter);
        stats.pass(-kSecondNs, 0);
        update(presenter);
        QCOMPARE(cpu.count(), 0);
        QCOMPARE(presenter.cpuUsage(), 50.0);
        QVERIFY(!qIsNaN(presenter.cpuUsage()));
    }

    void memoryFigures_data()
    {
        QTest::addColumn<quint64>("physicalBytes");
        QTest::addColumn<quint64>("reservedBytes");
        QTest::addColumn<double>("physical");
        QTest::addColumn<double>("reserved");
        QTest::newRow("1.5 MiB rounds up") << quint64(kMiB * 3 / 2) << quint64(10 * kMiB) << 2.0 << 10.0;
        // 1.4 MiB is 1468006 bytes after the integer division and rounds to 1. The reserved half
        // MiB also gives 1, so halves round up and not to the even neighbour, which would be 0.
        QTest::newRow("1.4 MiB rounds down") << quint64(kMiB * 14 / 10) << quint64(kMiB / 2) << 1.0 << 1.0;
        QTest::newRow("zero") << quint64(0) << quint64(0) << 0.0 << 0.0;
    }

    void memoryFigures()
    {
        QFETCH(quint64, physicalBytes);
        QFETCH(quint64, reservedBytes);
        QFETCH(double, physical);
        QFETCH(double, reserved);
        FakeStats stats;
        ProcessPresenter presenter(nullptr, &stats);
        QSignalSpy physicalSpy(&presenter, &ProcessPresenter::physicalMemUsageMBChanged);
        QSignalSpy reservedSpy(&presenter, &ProcessPresenter::reservedMemUsageMBChanged);
        stats.mem = platform::ProcessStats::Memory{physicalBytes, reservedBytes};
        update(presenter);
        QCOMPARE(presenter.physicalMemUsageMB(), physical);
        QCOMPARE(presenter.reservedMemUsageMB(), reserved);
        // Both figures start at 0, so a reading that rounds to 0 is no change and must not signal.
        QCOMPARE(physicalSpy.count(), physical == 0 ? 0 : 1);
        QCOMPARE(reservedSpy.count(), reserved == 0 ? 0 : 1);
    }

    void failedMemoryReadPublishesZeroThenRealValues()
    {
        FakeStats stats;
        ProcessPresenter presenter(nullptr, &stats);
        stats.mem = platform::ProcessStats::Memory{300 * kMiB, 900 * kMiB};
        update(presenter);
        QCOMPARE(presenter.physicalMemUsageMB(), 300.0);

        // The spies are attached after the first reading, so only the drop to zero and the
        // recovery are counted.
        QSignalSpy physical(&presenter, &ProcessPresenter::physicalMemUsageMBChanged);
        QSignalSpy reserved(&presenter, &ProcessPresenter::reservedMemUsageMBChanged);
        stats.mem.reset();
        update(presenter);
        QCOMPARE(presenter.physicalMemUsageMB(), 0.0);
        QCOMPARE(presenter.reservedMemUsageMB(), 0.0);

        stats.mem = platform::ProcessStats::Memory{301 * kMiB, 900 * kMiB};
        update(presenter);
        QCOMPARE(presenter.physicalMemUsageMB(), 301.0);
        QCOMPARE(presenter.reservedMemUsageMB(), 900.0);
        // Two changes each: 300 to 0 to 301 for physical and 900 to 0 to 900 for reserved. Coming
        // back to the earlier 900 still signals, because the zero in between was published.
        QCOMPARE(physical.count(), 2);
        QCOMPARE(reserved.count(), 2);
        QCOMPARE(physical.at(0).at(0).toDouble(), 0.0);
    }

    // The process-wide one reads the real process and ticks once a second.
    void instanceSamplesTheProcess()
    {
        ProcessPresenter* presenter = ProcessPresenter::instance();
        QCOMPARE(ProcessPresenter::instance(), presenter);
        QSignalSpy physical(presenter, &ProcessPresenter::physicalMemUsageMBChanged);
        // Nothing calls update here. The wait runs the event loop until the presenter's own tick
        // changes the figure, and fails if that takes longer than EventuallyMs.
        QVERIFY(physical.wait(vireloop::test::EventuallyMs));
        QVERIFY(presenter->physicalMemUsageMB() > 0);
        QVERIFY(presenter->reservedMemUsageMB() > 0);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstProcessPresenter)
#include "tst_processpresenter.moc"
