/*
 * Checks what the overlay would draw without painting it: overlayLayout() takes a plot state, a
 * size and a font and returns lines, points, labels and the marker as plain data. A test fills a
 * SurfacePlotState, asks for the layout and compares counts, texts or pixel positions. Expected
 * positions come from at(), which projects cube coordinates with the state's own camera, so these
 * tests judge where things are placed and not the projection itself.
 */
#include <QFontMetrics>
#include <QTest>

#include <cmath>
#include <limits>

#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/TableSurfacePlotOverlay.h"

using namespace surfaceplot;
using surfacetest::table;

namespace {

// overlayLayout() and at() must be given the same size, or the aspect ratio and pixel scale differ
// and the positions no longer match.
const QSizeF kSize(400, 300);

// count columns headed 100, 101, ...; three rows headed 0, 1, 2.
SurfacePlotState stateWithColumns(int count)
{
    // Column headers have three digits and row headers one, so columnLabels() can tell them apart
    // by text length. Cells are column + row, so heights differ between neighbours and a mixed-up
    // vertex is noticed.
    QList<float> columns;
    QList<QList<float>> cells;
    for (int c = 0; c < count; ++c) {
        columns.append(100.0f + c);
        cells.append({float(c), float(c + 1), float(c + 2)});
    }
    SurfacePlotState state;
    state.table = table(columns, {0, 1, 2}, cells);
    return state;
}

QPointF at(const SurfacePlotState& state, float u, float v, float w)
{
    // Takes the camera from the state, so a test may turn it first and still get matching pixels.
    return project(surfaceTransform(state.camera, aspectRatio(kSize)), {u, v, w}, kSize).point;
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QList<OverlayLabel> labelsOf(const OverlayLayout& layout, int pixelSize)
{
    // The pixel size is what separates tick labels (9) from axis captions (11). The layout's order
    // is kept, so tests can pick a label by index.
    QList<OverlayLabel> out;
    for (const OverlayLabel& label : layout.labels)
        if (label.pixelSize == pixelSize)
            out.append(label);
    return out;
}

} // namespace

// The overlay's rules, checked on what it would draw.
class TstSurfaceOverlay : public QObject
{
    Q_OBJECT

    QFont m_font;

private slots:
    void nothingWithoutData()
    {
        SurfacePlotState state;
        QVERIFY(!overlayLayout(state, kSize, m_font).visible);
        // A complete table that is marked invalid must give no overlay either.
        state.table = table({0, 1}, {0, 1}, {{1, 2}, {3, 4}});
        state.table.valid = false;
        QVERIFY(!overlayLayout(state, kSize, m_font).visible);
    }

    // The wire grid of a 1 x 1 table is the floor's outline.
    void oneByOneGridIsTheOutline()
    {
        SurfacePlotState state;
        state.table = table({5}, {5}, {{3}});
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        QVERIFY(layout.visible);
        // The single cell is expanded to 2 x 2 vertices: two lines across and two along. Its
        // height is 0, so the lines lie on the floor.
        QCOMPARE(layout.grid.size(), 4);
        for (const QLineF& line : layout.grid) {
            QVERIFY(layout.floor.contains(line.p1()));
            QVERIFY(layout.floor.contains(line.p2()));
        }
        // A single column and row get no labels.
        QVERIFY(layout.labels.isEmpty());
    }

    void gridLinesJoinNeighbours()
    {
        const SurfacePlotState state = stateWithColumns(3);
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        // 3 rows x 2 across, then 3 columns x 2 along.
        QCOMPARE(layout.grid.size(), 12);
        const SurfaceGrid grid = expandGrid(state.table);
        QVERIFY(near(layout.grid[0].p1(), at(state, 0, 0, grid.w(0, 0))));
        QVERIFY(near(layout.grid[0].p2(), at(state, 0.5f, 0, grid.w(1, 0))));
        QVERIFY(near(layout.grid[6].p2(), at(state, 0, 0.5f, grid.w(0, 1))));
    }

    void selection_data()
    {
        QTest::addColumn<int>("selX1");
        QTest::addColumn<int>("selX2");
        QTest::addColumn<int>("selY1");
        QTest::addColumn<int>("selY2");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("vertices");
        // The ranges are half-open, so 1..2 means column 1 alone. n columns by m rows mark n * m
        // vertices and (n - 1) * m + n * (m - 1) lines; -1 stands for no selection.
        QTest::newRow("none") << -1 << -1 << -1 << -1 << 0 << 0;
        QTest::newRow("empty column range 2..2") << 2 << 2 << 0 << 3 << 0 << 0;
        // An exception to the half-open rule: 0..0 is not empty but selects column 0, with 3
        // vertices and the 2 lines between them. Any equal bounds such as 2..2 above select
        // nothing.
        QTest::newRow("0..0 marks column 0") << 0 << 0 << 0 << 3 << 2 << 3;
        QTest::newRow("one cell") << 1 << 2 << 1 << 2 << 0 << 1;
        QTest::newRow("2 x 2 cells") << 0 << 2 << 0 << 2 << 4 << 4;
        QTest::newRow("bounds in either order") << 2 << 0 << 2 << 0 << 4 << 4;
        // 1..9 by 0..9 is cut to columns 1 and 2 and rows 0 to 2, which gives 2 * 3 = 6 vertices
        // and 3 + 4 = 7 lines.
        QTest::newRow("beyond the table clamped") << 1 << 9 << 0 << 9 << 7 << 6;
        // A negative bound is not clamped to 0 as a large one is to the table's end; it cancels
        // the selection.
        QTest::newRow("a negative lower bound") << -1 << 2 << 0 << 2 << 0 << 0;
    }

    void selection()
    {
        QFETCH(int, selX1);
        QFETCH(int, selX2);
        QFETCH(int, selY1);
        QFETCH(int, selY2);
        QFETCH(int, lines);
        QFETCH(int, vertices);
        SurfacePlotState state = stateWithColumns(3);
        state.selX1 = selX1;
        state.selX2 = selX2;
        state.selY1 = selY1;
        state.selY2 = selY2;
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        QCOMPARE(layout.selection.size(), lines);
        QCOMPARE(layout.selectedVertices.size(), vertices);
    }

    void selectionOfColumnZeroLiesOnIt()
    {
        SurfacePlotState state = stateWithColumns(3);
        // Selected vertices of one column come in row order, so index r below is row r.
        state.selX1 = state.selX2 = 0;
        state.selY1 = 0;
        state.selY2 = 3;
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        const SurfaceGrid grid = expandGrid(state.table);
        for (int r = 0; r < 3; ++r)
            QVERIFY(near(layout.selectedVertices[r], at(state, 0, grid.v(r), grid.w(0, r))));
    }

    // Every column labelled up to 12 columns, every second one from 13.
    void columnLabels_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("12") << 12 << QStringList{"100", "101", "102", "103", "104", "105",
                                                 "106", "107", "108", "109", "110", "111"};
        // Column 12 is even, so the last header is still labelled.
        QTest::newRow("13") << 13 << QStringList{"100", "102", "104", "106", "108", "110", "112"};
    }

    void columnLabels()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, texts);
        const OverlayLayout layout = overlayLayout(stateWithColumns(columns), kSize, m_font);
        QStringList shown;
        // Skips the row labels 0, 1 and 2, which share the pixel size but have one digit.
        for (const OverlayLabel& label : labelsOf(layout, 9))
            if (label.text.size() == 3)
                shown.append(label.text);
        QCOMPARE(shown, texts);
    }

    void labelFormat()
    {
        SurfacePlotState state;
        state.table = table({0.125f, 1234567.0f}, {-0.5f, 2.0f}, {{1, 2}, {3, 4}});
        QStringList texts;
        for (const OverlayLabel& label : overlayLayout(state, kSize, m_font).labels)
            texts.append(label.text);
        // Four significant digits, with an exponent once the number needs more places: 1234567
        // becomes 1.235e+06. Column labels come before row labels.
        QCOMPARE(texts, (QStringList{"0.125", "1.235e+06", "-0.5", "2"}));
    }

    // Column labels on the v = 0 edge below 270 degrees, row labels on the
    // u = 0 edge below 180; a negative rotation counts from 360.
    void labelEdges_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<float>("columnEdge");
        QTest::addColumn<float>("rowEdge");
        QTest::newRow("0") << 0.0 << 0.0f << 0.0f;
        QTest::newRow("179") << 179.0 << 0.0f << 0.0f;
        QTest::newRow("180") << 180.0 << 0.0f << 1.0f;
        QTest::newRow("269") << 269.0 << 0.0f << 1.0f;
        QTest::newRow("270") << 270.0 << 1.0f << 1.0f;
        QTest::newRow("-90 as 270") << -90.0 << 1.0f << 1.0f;
        // -200 + 360 = 160, below both limits, so both labels stay on their 0 edges.
        QTest::newRow("-200 as 160") << -200.0 << 0.0f << 0.0f;
    }

    void labelEdges()
    {
        QFETCH(double, rotation);
        QFETCH(float, columnEdge);
        QFETCH(float, rowEdge);
        SurfacePlotState state = stateWithColumns(3);
        state.camera.rotation = rotation;
        state.captionX = QStringLiteral("rpm");
        state.captionY = QStringLiteral("load");
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        // The metrics must be taken at the overlay's own pixel sizes, since text widths and
        // heights enter the expected origins.
        QFont small = m_font;
        small.setPixelSize(9);
        const QFontMetrics labels(small);
        QFont large = m_font;
        large.setPixelSize(11);
        const QFontMetrics captions(large);
        const QList<OverlayLabel> ticks = labelsOf(layout, 9);
        // Three column labels, then three row labels: ticks[1] is column 1 and ticks[5] is row 2.
        QCOMPARE(ticks.size(), 6);
        // Column 1 (u = 0.5), row 2 (v = 1).
        const QPointF column = at(state, 0.5f, columnEdge, -0.07f);
        // Labels hang from a point 0.07 below the floor. A column label is centred on it with the
        // baseline one text height lower.
        QVERIFY(
            near(ticks[1].origin, {column.x() - labels.horizontalAdvance("101") / 2.0, column.y() + labels.height()}));
        const QPointF row = at(state, rowEdge, 1.0f, -0.07f);
        // A row label ends 3 pixels left of its point and is lowered by 0.4 of the text height.
        QVERIFY(near(ticks[5].origin, {row.x() - labels.horizontalAdvance("2") - 3, row.y() + 0.4 * labels.height()}));
        QCOMPARE(ticks[1].color, QColor(150, 150, 150));

        const QList<OverlayLabel> titles = labelsOf(layout, 11);
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles[0].text, QStringLiteral("rpm"));
        QCOMPARE(titles[0].color, QColor(200, 200, 200));
        // Captions sit at the middle of the edge, deeper than the tick labels at -0.12, and both
        // are centred on their point.
        const QPointF x = at(state, 0.5f, columnEdge, -0.12f);
        QVERIFY(near(titles[0].origin, {x.x() - captions.horizontalAdvance("rpm") / 2.0, x.y() + captions.height()}));
        const QPointF y = at(state, rowEdge, 0.5f, -0.12f);
        QVERIFY(near(titles[1].origin, {y.x() - captions.horizontalAdvance("load") / 2.0, y.y() + captions.height()}));
    }

    void captionsNeedTwoEntries()
    {
        SurfacePlotState state;
        state.table = table({1}, {1, 2}, {{1, 2}});
        state.captionX = QStringLiteral("x");
        state.captionY = QStringLiteral("y");
        QStringList texts;
        for (const OverlayLabel& label : overlayLayout(state, kSize, m_font).labels)
            texts.append(label.text);
        // The single column loses its tick label and its caption "x", while the two rows keep
        // both.
        QCOMPARE(texts, (QStringList{"1", "2", "y"}));
    }

    void noMarkerWithoutBothValues_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // NaN means that no live value is set. Both are needed, because one coordinate does not
        // give a point on the surface.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("x only") << 1.0 << nan;
        QTest::newRow("y only") << nan << 1.0;
        QTest::newRow("neither") << nan << nan;
    }

    void noMarkerWithoutBothValues()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        SurfacePlotState state = stateWithColumns(3);
        state.activeX = x;
        state.activeY = y;
        QVERIFY(!overlayLayout(state, kSize, m_font).marker);
    }

    // Breakpoints 0, 1, 10: the live value 5.5 lies halfway between 1 and 10,
    // so its height is the mean of those two columns, not a tenth of the way
    // from column 1 as the index fraction would give.
    void markerOnUnevenHeaders()
    {
        SurfacePlotState state;
        state.table = table({0, 1, 10}, {0, 1}, {{0, 0}, {2, 2}, {10, 10}});
        state.activeX = 5.5;
        state.activeY = 0.5;
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        QVERIFY(layout.marker);
        // The columns beside 5.5 hold 2 and 10, with a mean of 6, and the table's range is 10, so
        // w = 0.6.
        const float height = (2.0f + 10.0f) / 2.0f / 10.0f;
        QVERIFY(near(layout.markerTop, at(state, 0.55f, 0.5f, height)));
        QVERIFY(near(layout.markerBase, at(state, 0.55f, 0.5f, 0)));
        // The top lies on the row section's line through the surface.
        QCOMPARE(layout.columnSection.size(), 3);
        QCOMPARE(layout.rowSection.size(), 2);
        // The column section has one point per column at v = 0.5, so its last point is column 2 at
        // full height. The row section has one point per row at u = 0.55.
        QVERIFY(near(layout.columnSection[2], at(state, 1.0f, 0.5f, 1.0f)));
        QVERIFY(near(layout.rowSection[0], at(state, 0.55f, 0.0f, height)));
        // The arrow's tip touches the top.
        QCOMPARE(layout.markerArrow.size(), 7);
        QCOMPARE(layout.markerArrow[0], layout.markerTop);
        // Pixel y grows downwards, so -22 puts this point above the tip, whatever the camera's
        // angle.
        QCOMPARE(layout.markerArrow[3], layout.markerTop + QPointF(-2.5, -22));
    }

    void markerOnEvenHeadersAndBeyondTheEnd_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<float>("u");
        QTest::addColumn<float>("w");
        // The cells grow by 3 per header step of 10 up to 9, so u and w agree: 15 gives u = 15 /
        // 30 and w = 4.5 / 9. Values outside the headers stick to the first or last column.
        QTest::newRow("between") << 15.0 << 0.5f << 0.5f;
        QTest::newRow("beyond the last") << 99.0 << 1.0f << 1.0f;
        QTest::newRow("before the first") << -4.0 << 0.0f << 0.0f;
    }

    void markerOnEvenHeadersAndBeyondTheEnd()
    {
        QFETCH(double, x);
        QFETCH(float, u);
        QFETCH(float, w);
        SurfacePlotState state;
        state.table = table({0, 10, 20, 30}, {0, 1}, {{0, 0}, {3, 3}, {6, 6}, {9, 9}});
        state.activeX = x;
        state.activeY = 1;
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        QVERIFY(layout.marker);
        QVERIFY(near(layout.markerTop, at(state, u, 1.0f, w)));
    }

    void markerOnASingleColumnStandsInTheMiddle()
    {
        SurfacePlotState state;
        state.table = table({7}, {0, 1}, {{0, 4}});
        // With one column the live x has no place on the axis, so even 100 puts the marker at u =
        // 0.5. Along the rows it still interpolates: halfway from 0 to 4 is 2, and 2 / 4 = 0.5.
        state.activeX = 100;
        state.activeY = 0.5;
        const OverlayLayout layout = overlayLayout(state, kSize, m_font);
        QVERIFY(near(layout.markerTop, at(state, 0.5f, 0.5f, 0.5f)));
    }
};

VIRELOOP_TEST_MAIN(TstSurfaceOverlay)
#include "tst_surfaceoverlay.moc"
