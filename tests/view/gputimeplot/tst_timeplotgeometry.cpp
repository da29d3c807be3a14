/*
 * Checks the functions that turn window lengths, value ranges and traces into vertices, with plain
 * numbers and no window or presenter. Times are x offsets in milliseconds from the window end, so
 * the visible part runs from minus the window length to 0. The grid and cursor builders fill line
 * lists, and buildVertices joins these with the traces into a single strip. Several tests pass
 * lists that already hold points, because the builders must replace old content, not append to it.
 */
#include <QTest>

#include <cmath>

#include "TestEnvironment.h"
#include "view/gpuplot/TimePlotGeometry.h"

using namespace timeplot;

namespace {

// Each grid line contributes two points, so a vertical line shows up as the same x twice.
QList<float> xs(const LineList& lines)
{
    QList<float> out;
    for (const LinePoint& p : lines)
        out.append(p.x);
    return out;
}

} // namespace

class TstTimePlotGeometry : public QObject
{
    Q_OBJECT

private slots:
    void packsColours_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<quint32>("packed");
        QTest::newRow("red") << QColor(255, 0, 0) << 0xFF0000FFu;
        // Four different components pin the byte order: red in the highest byte, alpha in the
        // lowest.
        QTest::newRow("components") << QColor(0x12, 0x34, 0x56, 0x78) << 0x12345678u;
        // An invalid QColor packs as opaque black, not as transparent.
        QTest::newRow("never set") << QColor() << 0x000000FFu;
        QTest::newRow("transparent") << QColor(Qt::transparent) << 0x00000000u;
    }
    void packsColours()
    {
        QFETCH(QColor, color);
        QFETCH(quint32, packed);
        QCOMPARE(packColor(color), packed);
    }

    void verticalGrid_data()
    {
        QTest::addColumn<double>("division");
        QTest::addColumn<double>("window");
        QTest::addColumn<QList<float>>("lineX");
        // Ten divisions give nine lines, as the window edges at 0 and -10000 get none.
        QTest::newRow("10 s at 1 s") << 1000.0 << 10000.0
                                     << QList<float>{-1000, -1000, -2000, -2000, -3000, -3000, -4000, -4000, -5000,
                                                     -5000, -6000, -6000, -7000, -7000, -8000, -8000, -9000, -9000};
        // Only whole divisions count: 1500 / 1000 is 1, which leaves no inner line, although -1000
        // lies inside the window.
        QTest::newRow("1.5 s at 1 s") << 1000.0 << 1500.0 << QList<float>{};
        QTest::newRow("exactly two divisions") << 500.0 << 1000.0 << QList<float>{-500, -500};
        // Both values lose their fraction first: 2999 / 999 is 3, so two lines stand at multiples
        // of 999.
        QTest::newRow("fractions truncated") << 999.9 << 2999.9 << QList<float>{-999, -999, -1998, -1998};
        // Truncation makes this division 0, which must yield no lines rather than a division by
        // zero.
        QTest::newRow("division below 1") << 0.5 << 10000.0 << QList<float>{};
        QTest::newRow("window beyond int range") << 2e9 << 1e12 << QList<float>{};
    }
    void verticalGrid()
    {
        QFETCH(double, division);
        QFETCH(double, window);
        QFETCH(QList<float>, lineX);
        LineList lines{{7, 7}};
        buildVerticalGrid(lines, division, window, {0, 100});
        QCOMPARE(xs(lines), lineX);
        // Lines run up and down in turn, 1000 beyond the value range.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Alternating directions let each line start at the height where the previous one
            // ended, so the connecting piece of the strip stays outside the value range.
            const bool up = (i / 2) % 2 == 0;
            QCOMPARE(lines[i].y, (i % 2 == 0) == up ? -1000.0f : 1100.0f);
        }
    }

    void horizontalGrid()
    {
        LineList lines;
        buildHorizontalGrid(lines, 10000, {-50, 50});
        QCOMPARE(lines.size(), std::size_t(18));
        for (int j = 1; j <= 9; ++j) {
            const LinePoint a = lines[2 * (j - 1)];
            const LinePoint b = lines[2 * (j - 1) + 1];
            // The span of 100 is cut into tenths counted from the low end: j = 1 gives 10 - 50 =
            // -40 and j = 9 gives 40.
            QCOMPARE(a.y, float(j) * 100.0f / 10.0f - 50.0f);
            QCOMPARE(b.y, a.y);
            // Lines alternate left to right and back, overshooting the 10000 ms window by 1000 on
            // both sides to hide the connections.
            QCOMPARE(a.x, j % 2 == 1 ? -11000.0f : 1000.0f);
            QCOMPARE(b.x, j % 2 == 1 ? 1000.0f : -11000.0f);
        }
    }

    void cursorLine()
    {
        LineList lines{{1, 1}};
        // Following new data there is no cursor, and the point already in the list must go too.
        buildCursorLine(lines, true, 8000, 10000, {0, 10});
        QVERIFY(lines.empty());
        buildCursorLine(lines, false, 8000, 10000, {0, 10});
        QCOMPARE(lines.size(), std::size_t(2));
        // Cursor minus window end, 8000 - 10000, drawn from the high value down to the low one.
        QCOMPARE(lines[0].x, -2000.0f);
        QCOMPARE(lines[0].y, 10.0f);
        QCOMPARE(lines[1].x, -2000.0f);
        QCOMPARE(lines[1].y, 0.0f);
    }

    // Nothing the shader divides by may be zero.
    void degenerateRanges()
    {
        QCOMPARE(drawableValueRange(2, 5).low, 2.0f);
        QCOMPARE(drawableValueRange(2, 5).high, 5.0f);
        QCOMPARE(drawableValueRange(0, 0).low, -1.0f);
        QCOMPARE(drawableValueRange(0, 0).high, 1.0f);
        // An empty range is widened by 5 % of its magnitude, 50 here. For -1000 the high end must
        // still rise, to -950, and around 0 a fixed 1 is used.
        QCOMPARE(drawableValueRange(1000, 1000).low, 950.0f);
        QCOMPARE(drawableValueRange(-1000, -1000).high, -950.0f);

        const UniformBlock normal = uniformBlock(10000, {1, 2});
        QCOMPARE(normal.timeStart, -10000.0f);
        QCOMPARE(normal.timeEnd, 0.0f);
        QCOMPARE(normal.valueLow, 1.0f);
        QCOMPARE(normal.valueHigh, 2.0f);
        const UniformBlock empty = uniformBlock(0, {1, 2});
        // Only a positive width is required for an empty window, not a particular one.
        QVERIFY(empty.timeEnd - empty.timeStart > 0);
    }

    // All groups share one strip. A group's last vertex is repeated with colour 0, and so is the
    // next group's first, which makes the bridge between them invisible.
    void joinsGroupsThroughTransparentVertices()
    {
        const LineList horizontal{{0, 1}, {2, 1}};
        const LineList vertical;
        const float first[] = {-5, 10, -4, 11, 99}; // the odd float is no point
        const float second[] = {-3, 12};
        const Trace traces[] = {{0xFF0000FF, first}, {0x00FF00FF, {}}, {0x0000FFFF, second}};
        const LineList cursor{{-2, 20}, {-2, 0}};
        std::vector<Vertex> out{{9, 9, 9}};
        buildVertices(out, horizontal, vertical, traces, cursor, 0x808080FF);

        const std::vector<Vertex> expected{
            {0, 1, 0x808080FF}, {2, 1, 0x808080FF},     {2, 1, 0}, // grid, closed
            {-5, 10, 0},        {-5, 10, 0xFF0000FF},   {-4, 11, 0xFF0000FF},
            {-4, 11, 0}, // first trace
            {-3, 12, 0},        {-3, 12, 0x0000FFFF},   {-3, 12, 0}, // empty trace skipped
            {-2, 20, 0},        {-2, 20, kCursorColor}, {-2, 0, kCursorColor}, // cursor, left open
        };
        QCOMPARE(out.size(), expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            QCOMPARE(out[i].x, expected[i].x);
            QCOMPARE(out[i].y, expected[i].y);
            QCOMPARE(out[i].color, expected[i].color);
        }

        // Without grid the first group starts the strip directly.
        buildVertices(out, {}, {}, {}, cursor, 0);
        // The 13 vertices of the previous call are gone, and with no group before it the cursor
        // needs no transparent lead-in.
        QCOMPARE(out.size(), std::size_t(2));
        QCOMPARE(out[0].color, kCursorColor);
    }

    void growsGeometrically_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<qint64>("size");
        QTest::newRow("fits") << qint64(40000) << qint64(39996) << qint64(40000);
        QTest::newRow("exactly full") << qint64(40000) << qint64(40000) << qint64(40000);
        // At 12 bytes a vertex, 4000 vertices need 48000 bytes; doubling 40000 to 80000 covers
        // that. A need above the double is taken as it is.
        QTest::newRow("4000 vertices double") << qint64(40000) << qint64(48000) << qint64(80000);
        QTest::newRow("far beyond double") << qint64(40000) << qint64(1200000) << qint64(1200000);
        // Doubling would give 3000000000, so the size stops at the largest int, which still holds
        // the 1600000000 needed. A need beyond that limit returns -1.
        QTest::newRow("capped at int") << qint64(1500000000) << qint64(1600000000) << qint64(2147483647);
        QTest::newRow("beyond int") << qint64(40000) << qint64(3000000000) << qint64(-1);
    }
    void growsGeometrically()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, needed);
        QFETCH(qint64, size);
        QCOMPARE(grownBufferSize(current, needed), size);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstTimePlotGeometry)
#include "tst_timeplotgeometry.moc"
