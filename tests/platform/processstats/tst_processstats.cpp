/*
 * Checks the process figures in two ways: the parser of the Linux status text against fixed rows,
 * and the live system source against the test process itself. The live checks use bounds instead
 * of exact values, since memory and processor time vary from run to run. For processor time,
 * helper threads burn a known amount between two samples.
 */
#include <QTest>

#include <ctime>
#include <thread>

#include "TestEnvironment.h"
#include "platform/ProcessStats.h"

using platform::ProcessStats;

namespace {

// Counts only the calling thread's processor time, which stands still while the thread waits. 1 s
// and 500 ns give 1000000500.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Keeps this thread busy until it has used cpuNs of processor time.
void burn(qint64 cpuNs)
{
    const qint64 start = threadCpuNs();
    // Volatile keeps the additions from being optimised away.
    volatile quint64 sink = 0;
    while (threadCpuNs() - start < cpuNs)
        sink = sink + 1;
}

} // namespace

class TstProcessStats : public QObject
{
    Q_OBJECT

private slots:
    void parsesStatus_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint64>("physical");
        QTest::addColumn<quint64>("reserved");
        // The fields are padded and VmData comes before VmRSS, so neither spacing nor order may
        // matter. The kB figures become bytes: 1536 gives 1572864.
        const QByteArray real =
            "Name:\ttst\nVmPeak:\t  999 kB\nVmData:\t   2048 kB\nVmRSS:\t    1536 kB\nThreads:\t1\n";
        QTest::newRow("real") << real << true << quint64(1536 * 1024) << quint64(2048 * 1024);
        QTest::newRow("no VmRSS (kernel thread)")
            << QByteArray("Name:\tk\nVmData:\t1 kB\n") << false << quint64(0) << quint64(0);
        QTest::newRow("other unit") << QByteArray("VmRSS:\t1 MB\nVmData:\t1 kB\n") << false << quint64(0) << quint64(0);
        QTest::newRow("not a number") << QByteArray("VmRSS:\tx kB\nVmData:\t1 kB\n") << false << quint64(0)
                                      << quint64(0);
        // The number itself still fits 64 bits; only the step to bytes, times 1024, overflows.
        QTest::newRow("overflow") << QByteArray("VmRSS:\t18446744073709551615 kB\nVmData:\t1 kB\n") << false
                                  << quint64(0) << quint64(0);
        QTest::newRow("empty") << QByteArray() << false << quint64(0) << quint64(0);
    }

    void parsesStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, ok);
        QFETCH(quint64, physical);
        QFETCH(quint64, reserved);
        const auto memory = platform::parseProcStatus(status);
        QCOMPARE(memory.has_value(), ok);
        // Without a result there is nothing to dereference, so the zeros in the failing rows are
        // placeholders.
        if (ok) {
            QCOMPARE(memory->physicalBytes, physical);
            QCOMPARE(memory->reservedBytes, reserved);
        }
    }

    void readsTheRunningProcess()
    {
        const auto memory = ProcessStats::system()->memory();
        QVERIFY(memory);
        QVERIFY(memory->physicalBytes > 1024 * 1024);
        // A loose bound, because resident memory also counts file-backed pages that VmData leaves
        // out.
        QVERIFY(memory->reservedBytes >= memory->physicalBytes / 4);
    }

    // User plus system time of every thread: two threads that each use
    // 200 ms of processor time add at least 400 ms.
    void busyTimeCoversEveryThread()
    {
        const ProcessStats::CpuSample before = ProcessStats::system()->cpuSample();
        std::thread a(burn, 200'000'000);
        std::thread b(burn, 200'000'000);
        a.join();
        b.join();
        // Taken after both joins, so the time of ended threads must still count. This thread
        // mostly sleeps meanwhile; a sample of it alone would fall far short of the 390 ms.
        const ProcessStats::CpuSample after = ProcessStats::system()->cpuSample();
        QVERIFY2(after.busyNs - before.busyNs >= 390'000'000,
                 qPrintable(QString::number(after.busyNs - before.busyNs)));
        QVERIFY(after.monotonicNs > before.monotonicNs);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstProcessStats)
#include "tst_processstats.moc"
