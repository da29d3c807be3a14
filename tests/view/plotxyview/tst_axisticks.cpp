/*
 * Checks tick placement on a plot axis: findStep picks the distance between major ticks, and
 * generateTicks turns a range into tick values and pixel positions. Two of the slots are table
 * driven, with a _data slot listing rows that the slot of the same name fetches for one call. The
 * range is half open in these cases: a tick may sit on the minimum but not on the maximum. Input
 * that cannot be divided, such as an empty range, NaN or 101 divisions, gives a zero step or empty
 * lists. The other slots cover minor ticks, values too large for the step, and refilled lists.
 */
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

#include "TestEnvironment.h"
#include "view/plotxyview/AxisTicks.h"

using axisticks::findStep;
using axisticks::generateTicks;
using Values = std::vector<double>;

// Lets Values be a column of a QtTest table, since addColumn and QFETCH work through Qt's meta
// types.
Q_DECLARE_METATYPE(Values)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool fuzzyEqual(const Values& a, const Values& b, double tolerance)
{
    // Checked first so that b[i] below stays inside b.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

QByteArray text(const Values& values)
{
    // 17 significant digits tell neighbouring doubles apart, so a failure message shows
    // 0.30000000000000004 rather than 0.3.
    QByteArray out;
    for (double v : values)
        out += QByteArray::number(v, 'g', 17) + ' ';
    return out;
}

} // namespace

class TstAxisTicks : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("first");
        // The expected step is range over divisions, raised to a round number where needed, and
        // the first tick is the lowest multiple of it inside the range.
        QTest::newRow("0..100 / 10") << 0.0 << 100.0 << 10 << 10.0 << 0.0;
        // 3.5 / 1 = 3.5 goes up to 5, so the step may exceed the whole range.
        QTest::newRow("0..3.5 / 1") << 0.0 << 3.5 << 1 << 5.0 << 0.0;
        // 0.74 / 10 = 0.074 goes up to 0.1, and the lowest multiple from 0.13 on is 0.2.
        QTest::newRow("0.13..0.87 / 10") << 0.13 << 0.87 << 10 << 0.1 << 0.2;
        // 14 / 5 = 2.8 goes up to 5; the first multiple must round towards the range, to -5 and
        // not -10.
        QTest::newRow("-7..7 / 5") << -7.0 << 7.0 << 5 << 5.0 << -5.0;
        // 250 is kept, not raised to 500, so 2.5 times a power of ten counts as round.
        QTest::newRow("0..1000 / 4") << 0.0 << 1000.0 << 4 << 250.0 << 0.0;
        QTest::newRow("0..1 / 10") << 0.0 << 1.0 << 10 << 0.1 << 0.0;
        // From here on, apart from the row with 100 divisions, the input is refused and both
        // results are 0.
        QTest::newRow("divisions 0") << 0.0 << 100.0 << 0 << 0.0 << 0.0;
        QTest::newRow("divisions 101") << 0.0 << 100.0 << 101 << 0.0 << 0.0;
        QTest::newRow("divisions 100") << 0.0 << 100.0 << 100 << 1.0 << 0.0;
        QTest::newRow("empty range") << 5.0 << 5.0 << 10 << 0.0 << 0.0;
        QTest::newRow("reversed range") << 5.0 << 1.0 << 10 << 0.0 << 0.0;
        QTest::newRow("NaN") << kNaN << 1.0 << 10 << 0.0 << 0.0;
        QTest::newRow("infinite maximum") << 0.0 << kInf << 10 << 0.0 << 0.0;
        QTest::newRow("infinite minimum") << -kInf << 0.0 << 10 << 0.0 << 0.0;
        // Both ends are finite, but 1e308 - (-1e308) is above the largest double and becomes
        // infinite.
        QTest::newRow("range overflows") << -1e308 << 1e308 << 10 << 0.0 << 0.0;
    }
    void steps()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, divisions);
        QFETCH(double, step);
        QFETCH(double, first);
        // The third argument is the scale in pixels per unit, which is why the pixel results below
        // are multiplied by 5.
        const axisticks::StepResult result = findStep(minimum, maximum, 5.0, divisions);
        // qFuzzyCompare is relative and fails when one side is 0 and the other merely close to it;
        // adding 1 to both sides avoids that.
        QVERIFY2(qFuzzyCompare(result.step + 1.0, step + 1.0), QByteArray::number(result.step));
        QVERIFY2(qFuzzyCompare(result.firstTickValue + 1.0, first + 1.0), QByteArray::number(result.firstTickValue));
        QVERIFY(qFuzzyCompare(result.stepPixels + 1.0, step * 5.0 + 1.0));
        // The offset is the distance from the minimum to the first tick: (0.2 - 0.13) * 5 = 0.35
        // pixels. For a refused range the minimum is left out, as it may be NaN or 5 while the
        // expected offset is 0.
        QVERIFY(qFuzzyCompare(result.firstTickOffset + 1.0, (first - (step > 0 ? minimum : 0.0)) * 5.0 + 1.0));
    }

    void ticks_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<Values>("values");
        QTest::addColumn<Values>("positions");

        // 500 / 100 = 5 pixels per unit, so value 10 sits at 50. Value 100 would sit at 500, on
        // the maximum, and is left out.
        QTest::newRow("0..100 over 500 px")
            << 0.0 << 500.0 << 0.0 << 100.0 << 10 << 5 << false << Values{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}
            << Values{0, 50, 100, 150, 200, 250, 300, 350, 400, 450};
        QTest::newRow("0..3.5 / 1") << 0.0 << 350.0 << 0.0 << 3.5 << 1 << 0 << false << Values{0} << Values{0};
        // 74 / 0.74 = 100 pixels per unit; 0.2 is 0.07 above the minimum and lands at 7.
        QTest::newRow("0.13..0.87") << 0.0 << 74.0 << 0.13 << 0.87 << 10 << 0 << false
                                    << Values{0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8} << Values{7, 17, 27, 37, 47, 57, 67};
        // Reversed axes measure from the far end, 50 + 400 = 450. At 400 / 14 pixels per unit, -5
        // is 2 units in: 450 - 57.142857 = 392.857143. The values still ascend while the positions
        // descend.
        QTest::newRow("-7..7 reversed") << 50.0 << 400.0 << -7.0 << 7.0 << 5 << 0 << true << Values{-5, 0, 5}
                                        << Values{392.857142857, 250, 107.142857143};
        QTest::newRow("0..1000 / 4") << 0.0 << 100.0 << 0.0 << 1000.0 << 4 << 0 << false << Values{0, 250, 500, 750}
                                     << Values{0, 25, 50, 75};
        // Summed step by step the eleventh value lands just below 1.
        QTest::newRow("0..1 / 10: none at the maximum")
            << 0.0 << 100.0 << 0.0 << 1.0 << 10 << 0 << false
            << Values{0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6000000000000001, 0.7000000000000001, 0.8, 0.9}
            << Values{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
        QTest::newRow("divisions 0") << 0.0 << 100.0 << 0.0 << 100.0 << 0 << 5 << false << Values{} << Values{};
        QTest::newRow("divisions 101") << 0.0 << 100.0 << 0.0 << 100.0 << 101 << 5 << false << Values{} << Values{};
        QTest::newRow("maximum equals minimum")
            << 0.0 << 100.0 << 3.0 << 3.0 << 10 << 5 << false << Values{} << Values{};
        QTest::newRow("maximum below minimum")
            << 0.0 << 100.0 << 5.0 << 1.0 << 10 << 5 << false << Values{} << Values{};
        QTest::newRow("NaN") << 0.0 << 100.0 << kNaN << 1.0 << 10 << 5 << false << Values{} << Values{};
        QTest::newRow("infinities") << 0.0 << 100.0 << -kInf << kInf << 10 << 5 << false << Values{} << Values{};
        // The range is valid here; a length of 0 alone empties the lists.
        QTest::newRow("no pixels") << 0.0 << 0.0 << 0.0 << 100.0 << 10 << 5 << false << Values{} << Values{};
    }
    void ticks()
    {
        QFETCH(double, offset);
        QFETCH(double, length);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, reversed);
        QFETCH(Values, values);
        QFETCH(Values, positions);
        const axisticks::TickLists ticks = generateTicks(offset, length, minimum, maximum, major, minor, reversed);
        QCOMPARE(ticks.majorTickPixelPositions.size(), ticks.majorTickValues.size());
        // The value tolerance absorbs rounding in the last digits; the position tolerance is wider
        // because the table gives 392.857142857 to nine decimals.
        QVERIFY2(fuzzyEqual(ticks.majorTickValues, values, 1e-12), text(ticks.majorTickValues));
        QVERIFY2(fuzzyEqual(ticks.majorTickPixelPositions, positions, 1e-6), text(ticks.majorTickPixelPositions));
        if (minor == 0)
            QVERIFY(ticks.minorTickPixelPositions.empty());
    }

    void minorTicks()
    {
        // 0..100 over 500 px, 5 minor divisions: every 10 px from 0, the last
        // group reaching one step past the last major tick.
        const auto ticks = generateTicks(0, 500, 0, 100, 10, 5, false);
        // Ten major ticks with five positions each, 50 / 5 = 10 pixels apart, end at 490. The list
        // includes the positions of the major ticks themselves.
        QCOMPARE(ticks.minorTickPixelPositions.size(), std::size_t(50));
        for (std::size_t i = 0; i < 50; ++i)
            QCOMPARE(ticks.minorTickPixelPositions[i], double(i) * 10.0);

        // First major tick 0.2 at 7 px: minor ticks before it only where
        // they fall inside the axis (q > 0).
        const auto offsetTicks = generateTicks(100, 74, 0.13, 0.87, 10, 2, false);
        // Minor spacing is 10 / 2 = 5 pixels. Back from the major tick at 100 + 7 = 107 comes 102,
        // then 97, which lies before the axis start at 100 and is dropped.
        QCOMPARE(offsetTicks.minorTickPixelPositions.front(), 102.0);
        QCOMPARE(offsetTicks.minorTickPixelPositions.at(1), 107.0);
    }

    // The step (2) is far below the spacing of doubles near 1e17 (16):
    // adding it never moves the value, yet the ticks end.
    void stepBelowTheResolutionOfTheValues()
    {
        const auto ticks = generateTicks(0, 160, 1e17, 1e17 + 16, 10, 5, false);
        QCOMPARE(ticks.majorTickValues.size(), ticks.majorTickPixelPositions.size());
        // Ten divisions bound the list at eleven entries, so the loop has to end by count and not
        // by the value reaching the maximum.
        QVERIFY(ticks.majorTickValues.size() <= 11);
        QVERIFY(!ticks.majorTickValues.empty());
        // 16 / 10 = 1.6 goes up to 2, the step the case relies on.
        QCOMPARE(findStep(1e17, 1e17 + 16, 10, 10).step, 2.0);
        for (double v : ticks.majorTickValues)
            QVERIFY(v < 1e17 + 16);
    }

    // Filling one record again gives the same lists, with no stale ticks.
    void reusedLists()
    {
        axisticks::TickLists ticks;
        // Leaves ten major and fifty minor ticks behind for the next calls to replace.
        generateTicks(ticks, 0, 500, 0, 100, 10, 5, false);
        generateTicks(ticks, 0, 400, -7, 7, 5, 0, false);
        // The extra parentheses keep the preprocessor from splitting the braces at their commas
        // into more macro arguments.
        QCOMPARE(ticks.majorTickValues, (Values{-5, 0, 5}));
        QVERIFY(ticks.minorTickPixelPositions.empty());
        // An empty range must clear the record too, not return early with the three ticks of the
        // previous call.
        generateTicks(ticks, 0, 400, 0, 0, 5, 0, false);
        QVERIFY(ticks.majorTickValues.empty());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file, not in
// a header.
VIRELOOP_TEST_MAIN_CORE(TstAxisTicks)
#include "tst_axisticks.moc"
