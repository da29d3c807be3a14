/*
 * Compares filtering a whole series in one call with filtering the same samples one by one. Two
 * filters get the same history, then one takes the series and the other single values. Outputs
 * must agree bit for bit, the returned range must match the raw finite values, and one more sample
 * shows whether both ended in the same state.
 */
#include "TestEnvironment.h"

#include "service/ChannelFilter.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

bool sameBits(float a, float b)
{
    // Plain == would treat 0 and -0 as equal and NaN as different from itself. Comparing bytes
    // separates the zeros and lets a NaN match the same NaN.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestChannelFilter : public QObject
{
    Q_OBJECT

private slots:
    void seriesMatchesValueByValue_data();
    void seriesMatchesValueByValue();
};

void TestChannelFilter::seriesMatchesValueByValue_data()
{
    QTest::addColumn<double>("rc");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<bool>("stateBefore"); // the channel already had a value

    QTest::newRow("no smoothing, signed zeros")
        << 0.0 << QList<qint64>{5, 6, 7, 8, 9, 10} << QList<float>{-1, -0.0f, -0.0f, 0, -0.0f, 2.5f} << false;
    // Mixes NaN and both infinities with 1e-40f, which is below the normal float range, to cover
    // values a fast path could alter.
    QTest::newRow("no smoothing, no zero") << 0.0 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                           << QList<float>{3, NaN, -2, Inf, 1e-40f, -Inf, 7, 7, -5e30f, 2, NaN} << true;
    QTest::newRow("no smoothing, last value at time zero")
        << 0.0 << QList<qint64>{4, 3, 2, 1, 0} << QList<float>{1, 2, 3, 4, 5} << false;
    // Times that repeat or run backwards, as from 36 to 5, give a step that is zero or negative.
    QTest::newRow("smoothing, repeated and backward times")
        << 0.05 << QList<qint64>{10, 20, 20, 35, 36, 5, 40} << QList<float>{1, 3, NaN, 2, Inf, -4, 8} << false;
    QTest::newRow("smoothing after earlier values")
        << 0.2 << QList<qint64>{10, 20, 30} << QList<float>{-0.0f, 1e30f, -1e-30f} << true;
    // Time 0 leaves the state empty: the next value passes unfiltered too.
    QTest::newRow("time zero") << 0.1 << QList<qint64>{0, 0, 10, 20} << QList<float>{4, 8, 2, 6} << false;
    QTest::newRow("time constant NaN") << std::nan("") << QList<qint64>{1, 2, 3} << QList<float>{-0.0f, -0.0f, 7}
                                       << true;
    // With nothing finite the range stays inverted: lo is +Inf and hi is -Inf.
    QTest::newRow("no finite value") << 0.5 << QList<qint64>{1, 2, 3} << QList<float>{NaN, Inf, -Inf} << false;
    QTest::newRow("empty") << 0.5 << QList<qint64>{} << QList<float>{} << true;
}

void TestChannelFilter::seriesMatchesValueByValue()
{
    QFETCH(double, rc);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<float>, values);
    QFETCH(bool, stateBefore);
    const KorvanId id(42);
    ChannelFilter series;
    ChannelFilter single;
    if (stateBefore) {
        // A negative last output: alpha 1 then keeps a negative zero.
        series.filter(id, 3, -6.0, rc);
        single.filter(id, 3, -6.0, rc);
    }
    // Another channel's state stays apart.
    series.filter(KorvanId(43), 1, 100.0, rc);

    const qsizetype n = values.size();
    // The filler 123 occurs in no row, so a sample the series leaves unwritten shows up.
    QList<float> filtered(n, 123.0f);
    const auto [lo, hi] = series.filterSeries(id, times.constData(), values.constData(), filtered.data(), n, rc);
    float wantLo = Inf;
    float wantHi = -Inf;
    for (qsizetype k = 0; k < n; ++k) {
        const float r = values[k];
        // Non-finite samples never reach the single filter. The series must therefore put out NaN
        // for them and keep its state unchanged.
        const float want = std::isfinite(r) ? float(single.filter(id, quint64(times[k]), r, rc)) : NaN;
        QVERIFY2(sameBits(filtered[k], want),
                 qPrintable(QStringLiteral("sample %1: %2, not %3").arg(k).arg(filtered[k]).arg(want)));
        if (std::isfinite(r)) {
            // The range covers the raw input, not the smoothed output.
            wantLo = std::min(wantLo, r);
            wantHi = std::max(wantHi, r);
        }
    }
    QCOMPARE(lo, wantLo);
    QCOMPARE(hi, wantHi);
    // Both end in the same state, which smoothing shows.
    QCOMPARE(series.filter(id, 1000, 9.0, 0.5), single.filter(id, 1000, 9.0, 0.5));
}

VIRELOOP_TEST_MAIN_CORE(TestChannelFilter)
#include "tst_channelfilter.moc"
