/*
 * Checks the arithmetic behind the surface plot: a table becomes a grid with expandGrid(), the
 * grid becomes a triangle strip with buildMesh(), and cube points become pixels through
 * surfaceTransform() and project(). Buffer sizes, colours and the lookup of live values on an axis
 * are checked on their own. Expected values are mostly worked out by hand, and each test builds
 * its own input, so the tests share no state and may run in any order.
 */
#include <QTest>

#include <cmath>
#include <limits>

#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"

using namespace surfaceplot;
using surfacetest::table;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// (u, v, w, r, g, b, a) of vertex i.
QList<float> vertexAt(const std::vector<float>& mesh, int i)
{
    // Vertices lie back to back, so vertex i starts at float i * kFloatsPerVertex. Nothing is
    // bounds-checked: the mesh must hold at least i + 1 vertices.
    return QList<float>(mesh.begin() + i * kFloatsPerVertex, mesh.begin() + (i + 1) * kFloatsPerVertex);
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    // A NaN coordinate makes the comparison false, so a broken projection fails the test instead
    // of slipping through.
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

} // namespace

// Mapping into the unit cube, the camera and the mesh, without a GPU.
class TstSurfaceGeometry : public QObject
{
    Q_OBJECT

private slots:
    void ramp_data()
    {
        QTest::addColumn<float>("t");
        QTest::addColumn<QColor>("color");
        QTest::newRow("0 aqua") << 0.0f << QColor(0, 255, 255);
        // Halfway from aqua to lime blue is 255 * 0.5 = 127.5, which must come out as 127. The row
        // at 0.875 does the same for green: 165 / 2 = 82.5 gives 82.
        QTest::newRow("0.125 truncated, not rounded") << 0.125f << QColor(0, 255, 127);
        QTest::newRow("0.25 lime") << 0.25f << QColor(0, 255, 0);
        QTest::newRow("0.375") << 0.375f << QColor(127, 255, 0);
        QTest::newRow("0.5 yellow") << 0.5f << QColor(255, 255, 0);
        QTest::newRow("0.625") << 0.625f << QColor(255, 210, 0);
        QTest::newRow("0.75 orange") << 0.75f << QColor(255, 165, 0);
        QTest::newRow("0.875") << 0.875f << QColor(255, 82, 0);
        QTest::newRow("1 red") << 1.0f << QColor(255, 0, 0);
        QTest::newRow("below 0 clamped") << -3.0f << QColor(0, 255, 255);
        QTest::newRow("above 1 clamped") << 7.0f << QColor(255, 0, 0);
        QTest::newRow("NaN as 0") << std::numeric_limits<float>::quiet_NaN() << QColor(0, 255, 255);
    }

    void ramp()
    {
        QFETCH(float, t);
        QFETCH(QColor, color);
        QCOMPARE(rampColor(t), color);
    }

    // Two strips joined by two repeated vertices.
    void meshOfThreeByFour()
    {
        // Each cell is 10 * column + row, so a swapped index shows up in the height. The values
        // run from 0 to 23, hence the division by 23 below.
        const SurfaceGrid grid =
            expandGrid(table({0, 10, 20}, {0, 1, 2, 3}, {{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}}));
        // Three columns make two strips of 2 * 4 vertices, and the join adds two: 8 + 8 + 2 = 18.
        QCOMPARE(meshVertexCount(3, 4), 18);
        std::vector<float> mesh;
        QVERIFY(buildMesh(grid, mesh));
        QCOMPARE(mesh.size(), std::size_t(18 * kFloatsPerVertex));
        // Points are (column, row). The first strip ends at (1, 3) and the second starts at (1,
        // 0); repeating both gives triangles without area, so nothing is drawn between the strips.
        const QList<QPoint> order{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {1, 3},
                                  {1, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
        for (int i = 0; i < order.size(); ++i) {
            const int c = order[i].x();
            const int r = order[i].y();
            const float w = (10.0f * c + r) / 23.0f;
            const QColor color = rampColor(w);
            // The headers are evenly spaced, so u and v are plain index fractions here. The colour
            // comes from rampColor(), whose own values ramp() checks.
            const QList<float> expected{
                c / 2.0f, r / 3.0f, w, color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f, 1.0f};
            QCOMPARE(vertexAt(mesh, i), expected);
        }
    }

    // A single row or column spans the cube as two identical ones; 1 x 1 is
    // a flat aqua square on the floor.
    void degenerateAxes_data()
    {
        QTest::addColumn<SurfaceTable>("input");
        QTest::addColumn<QList<float>>("columns");
        QTest::addColumn<QList<float>>("rows");
        QTest::addColumn<QList<QList<float>>>("cells");
        // A lone header is replaced by 0 and 1 and its cells are copied, so the mesh has two
        // columns and two rows to span.
        QTest::newRow("1 x 1") << table({7}, {3}, {{5}}) << QList<float>{0, 1} << QList<float>{0, 1}
                               << QList<QList<float>>{{5, 5}, {5, 5}};
        QTest::newRow("one row") << table({1, 2, 4}, {9}, {{1}, {2}, {3}}) << QList<float>{1, 2, 4}
                                 << QList<float>{0, 1} << QList<QList<float>>{{1, 1}, {2, 2}, {3, 3}};
        QTest::newRow("one column") << table({9}, {1, 2}, {{4, 6}}) << QList<float>{0, 1} << QList<float>{1, 2}
                                    << QList<QList<float>>{{4, 6}, {4, 6}};
    }

    void degenerateAxes()
    {
        QFETCH(SurfaceTable, input);
        QFETCH(QList<float>, columns);
        QFETCH(QList<float>, rows);
        QFETCH(QList<QList<float>>, cells);
        const SurfaceGrid grid = expandGrid(input);
        QVERIFY(grid.drawable());
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.rows, rows);
        QCOMPARE(grid.cells, cells);
        // Whatever the headers are, 1, 2, 4 or the substituted 0, 1, the first maps to 0 and the
        // last to 1.
        QCOMPARE(grid.u(0), 0.0f);
        QCOMPARE(grid.u(grid.columnCount() - 1), 1.0f);
        QCOMPARE(grid.v(grid.rowCount() - 1), 1.0f);
    }

    void oneByOneIsAnAquaFloor()
    {
        const SurfaceGrid grid = expandGrid(table({7}, {3}, {{5}}));
        // A flat table gets a maximum one above its minimum, here 5 to 6. So w = (5 - 5) / 1 = 0,
        // which is the floor, and the ramp gives aqua there.
        QCOMPARE(grid.range(), 1.0f);
        std::vector<float> mesh;
        QVERIFY(buildMesh(grid, mesh));
        QCOMPARE(mesh.size(), std::size_t(4 * kFloatsPerVertex));
        const QList<QList<float>> corners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(vertexAt(mesh, i), (QList<float>{corners[i][0], corners[i][1], 0, 0, 1, 1, 1}));
    }

    void notDrawable()
    {
        SurfaceTable empty;
        QVERIFY(!expandGrid(empty).drawable());
        SurfaceTable invalid = table({0, 1}, {0, 1}, {{1, 2}, {3, 4}});
        // The cells are fine; the flag alone must stop the drawing.
        invalid.valid = false;
        QVERIFY(!expandGrid(invalid).drawable());
        // A column shorter than the row axis.
        QVERIFY(!expandGrid(table({0, 1}, {0, 1}, {{1, 2}, {3}})).drawable());
        // Starts with a leftover float to show that buildMesh() empties its output. An empty grid
        // still returns true, so callers must look at the mesh's size to know whether there is
        // anything to draw.
        std::vector<float> mesh{1.0f};
        QVERIFY(buildMesh(expandGrid(empty), mesh));
        QVERIFY(mesh.empty());
    }

    void flatTableSitsAtMidHeightOnlyWithoutRange()
    {
        SurfaceGrid grid = expandGrid(table({0, 1}, {0, 1}, {{2, 2}, {2, 2}}));
        QCOMPARE(grid.w(1, 1), 0.0f);
        // updateValueRange() had widened 2..2 to 2..3, which put the surface on the floor. Forcing
        // a range of 0 reaches the other branch, where w is 0.5 instead of the result of 0 / 0.
        grid.maxValue = grid.minValue;
        QCOMPARE(grid.w(1, 1), 0.5f);
    }

    // Hand-computed: f = 1 / tan(22.5 deg); straight down a point maps to
    // x = f (u - 0.5) / (2.5 - w), y = f (0.5 - v) / (2.5 - w); from the side
    // to x = f (u - 0.5) / (2.5 - v), y = f (w - 0.5) / (2.5 - v).
    void projectedCorners_data()
    {
        QTest::addColumn<double>("elevation");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QVector3D>("corner");
        QTest::addColumn<QPointF>("pixel");
        const QSizeF square(200, 200);
        // f = 2.41421, so x = 2.41421 * -0.5 / 2.5 = -0.48284, and the pixel is (1 - 0.48284) *
        // 100 = 51.71573. Pixel y grows downwards, so y = +0.48284 lands at the same distance from
        // the top.
        QTest::newRow("down 000") << 0.0 << square << QVector3D(0, 0, 0) << QPointF(51.71573, 51.71573);
        QTest::newRow("down 110") << 0.0 << square << QVector3D(1, 1, 0) << QPointF(148.28427, 148.28427);
        QTest::newRow("down 001") << 0.0 << square << QVector3D(0, 0, 1) << QPointF(19.52621, 19.52621);
        QTest::newRow("down 101") << 0.0 << square << QVector3D(1, 0, 1) << QPointF(180.47379, 19.52621);
        // At aspect 2 x is halved to -0.24142, giving (1 - 0.24142) * 200 = 151.71573, while y
        // stays as in the square view.
        QTest::newRow("down 000 aspect 2")
            << 0.0 << QSizeF(400, 200) << QVector3D(0, 0, 0) << QPointF(151.71573, 51.71573);
        QTest::newRow("side 000") << -90.0 << square << QVector3D(0, 0, 0) << QPointF(51.71573, 148.28427);
        QTest::newRow("side 111") << -90.0 << square << QVector3D(1, 1, 1) << QPointF(180.47379, 19.52621);
        QTest::newRow("side 010") << -90.0 << square << QVector3D(0, 1, 0) << QPointF(19.52621, 180.47379);
        QTest::newRow("side 101") << -90.0 << square << QVector3D(1, 0, 1) << QPointF(148.28427, 51.71573);
    }

    void projectedCorners()
    {
        QFETCH(double, elevation);
        QFETCH(QSizeF, size);
        QFETCH(QVector3D, corner);
        QFETCH(QPointF, pixel);
        // The camera's values are rotation, elevation and zoom. Elevation 0 looks straight down
        // and -90 from the side.
        const QMatrix4x4 m = surfaceTransform({0.0, elevation, 1.0}, aspectRatio(size));
        const QPointF p = project(m, corner, size).point;
        QVERIFY2(near(p, pixel), qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
    }

    // Row 0 lies at the far edge; zoom scales about the cube's centre.
    void depthAndZoom()
    {
        const QSizeF size(200, 200);
        const QMatrix4x4 side = surfaceTransform({0.0, -90.0, 1.0}, 1.0f);
        // A smaller depth is nearer to the viewer. Turning by 180 degrees swaps which row is in
        // front.
        QVERIFY(project(side, {0, 1, 0}, size).depth < project(side, {0, 0, 0}, size).depth);
        const QMatrix4x4 turned = surfaceTransform({180.0, -90.0, 1.0}, 1.0f);
        QVERIFY(project(turned, {0, 0, 0}, size).depth < project(turned, {0, 1, 0}, size).depth);
        const QMatrix4x4 zoomed = surfaceTransform({0.0, 0.0, 2.0}, 1.0f);
        // (0.5, 0.5, 0.5) is the centre whatever the zoom.
        QVERIFY(near(project(zoomed, {0.5f, 0.5f, 0.5f}, size).point, {100, 100}));
        // The centre is 2 away from the eye, so at zoom 2 this point has x = 2.41421 * 1 / 2 =
        // 1.207, or pixel 220.7. Without the zoom it would be at about 160, so 190 tells the two
        // apart.
        QVERIFY(project(zoomed, {1, 0.5f, 0.5f}, size).point.x() > 190);
        // A view without height must not divide by zero.
        QCOMPARE(aspectRatio({300, 0}), 1.0f);
    }

    // Counts in 64 bits; the largest table a resize accepts still fits one
    // buffer, while a mesh beyond 2 GiB is refused.
    void meshAndBufferSizes()
    {
        // 1023 strips of 2048 vertices plus 2 for each of the 1022 joins.
        QCOMPARE(meshVertexCount(1024, 1024), qint64(2097148));
        QCOMPARE(meshVertexCount(2, 5), qint64(10));
        QCOMPARE(meshVertexCount(1, 5), qint64(0));
        QCOMPARE(meshVertexCount(65536, 65536), qint64(8589934588));
        QCOMPARE(vertexBufferSize(kInitialVertexBufferBytes, 1000), kInitialVertexBufferBytes);
        // A buffer that is too small grows to twice the need, not twice its old size: 2097148
        // vertices of 28 bytes are 58720144, doubled 117440288.
        QCOMPARE(vertexBufferSize(kInitialVertexBufferBytes, 58720144), qint64(117440288));
        // Doubling would give 3000000000, beyond an int, so the size is capped while the need
        // itself still fits. The next line needs more than the cap and gets -1.
        QCOMPARE(vertexBufferSize(1000, 1500000000), qint64(std::numeric_limits<int>::max()));
        QCOMPARE(vertexBufferSize(1000, 28 * meshVertexCount(65536, 65536)), qint64(-1));
        QVERIFY(meshFitsOneBuffer(1024, 1024));
        // 2 * 38347922 vertices of 28 bytes are 2147483632, just under the limit of 2147483647.
        // One more row adds 56 bytes and passes it.
        QVERIFY(meshFitsOneBuffer(2, 38347922));
        QVERIFY(!meshFitsOneBuffer(2, 38347923));
        QVERIFY(!meshFitsOneBuffer(65536, 65536));
    }

    // Where the enclosing header values put a live value.
    void axisPositions_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<bool>("single");
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("fraction");
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("t");
        const QList<float> even{0, 10, 20, 30};
        const QList<float> uneven{0, 1, 10};
        QTest::newRow("even inside") << even << false << 15.0 << 0.5f << 1 << 0.5f;
        // A value on a header belongs to the interval that starts there, with t = 0.
        QTest::newRow("even on a header") << even << false << 10.0 << (1 / 3.0f) << 1 << 0.0f;
        // The last header is the end of the last interval, index 2 with t = 1, so index + 1 is
        // still a valid header.
        QTest::newRow("even at the end") << even << false << 30.0 << 1.0f << 2 << 1.0f;
        QTest::newRow("beyond the end") << even << false << 99.0 << 1.0f << 2 << 1.0f;
        QTest::newRow("before the start") << even << false << -5.0 << 0.0f << 0 << 0.0f;
        // The fraction and t differ once headers are uneven: 5.5 / 10 = 0.55 along the whole axis,
        // but (5.5 - 1) / (10 - 1) = 0.5 within interval 1.
        QTest::newRow("uneven") << uneven << false << 5.5 << 0.55f << 1 << 0.5f;
        QTest::newRow("uneven first interval") << uneven << false << 0.5 << 0.05f << 0 << 0.5f;
        // The single axis arrives already doubled to 0, 1. The flag makes the value irrelevant and
        // picks the middle.
        QTest::newRow("single axis") << QList<float>{0, 1} << true << 3.0 << 0.5f << 0 << 0.5f;
        // Equal headers leave no width to divide by, so everything stays at 0.
        QTest::newRow("flat headers") << QList<float>{2, 2} << false << 2.0 << 0.0f << 0 << 0.0f;
    }

    void axisPositions()
    {
        QFETCH(QList<float>, values);
        QFETCH(bool, single);
        QFETCH(double, value);
        QFETCH(float, fraction);
        QFETCH(int, index);
        QFETCH(float, t);
        const AxisPosition p = axisPosition(values, single, value);
        QCOMPARE(p.fraction, fraction);
        QCOMPARE(p.index, index);
        QCOMPARE(p.t, t);
    }

    void valueRange()
    {
        SurfaceTable t = table({0, 1}, {0}, {{-2}, {5}});
        QCOMPARE(t.minValue, -2.0f);
        QCOMPARE(t.maxValue, 5.0f);
        t.cellValues = {{3}, {3}};
        // table() computed the range for the old cells, so replacing them calls for a new update.
        // Equal cells get a maximum one above the minimum, which keeps the range from being 0.
        updateValueRange(t);
        QCOMPARE(t.minValue, 3.0f);
        QCOMPARE(t.maxValue, 4.0f);
    }
};

VIRELOOP_TEST_MAIN(TstSurfaceGeometry)
#include "tst_surfacegeometry.moc"
