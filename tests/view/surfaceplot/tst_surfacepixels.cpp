/*
 * Renders the plot item in a real window and checks colours in the grabbed picture. init() gives
 * each test a fresh model and a fresh view with the plot in it; a test fills the model, calls
 * reloadFromModel(), sets the camera and then polls grabs until the expected colour appears. The
 * pixels to look at are computed by at() from the plot's current state, so the camera has to be
 * set before they are asked for.
 */
#include <QQuickView>
#include <QSGRendererInterface>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <memory>

#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/TableSurfacePlot.h"
#include "view/surfaceplot/TableSurfacePlotOverlay.h"

namespace {

constexpr int kSize = 300;
// The background that the plot paints itself. The window behind it is white, so finding this
// colour shows that the plot has drawn there.
const QColor kClear(8, 8, 8);

bool aquaLike(const QColor& c)
{
    // Blue falls from 255 to 0 over the first quarter of the ramp, so blue above 200 means a
    // height below about 0.05.
    return c.red() < 60 && c.green() > 200 && c.blue() > 200;
}

bool redLike(const QColor& c)
{
    // Green falls from 165 to 0 over the last quarter, so green below 80 means a height above
    // about 0.88.
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

bool close(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A line on a pixel edge may darken either neighbour.
bool darkNear(const QImage& image, QPoint p)
{
    // The surface where this is used is aqua with green at 255, so a low green means a line. Keep
    // p at least one pixel inside the image, because an outside pixel gives an invalid colour
    // whose green is 0.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(p + QPoint(dx, dy)).green() < 100)
                return true;
    return false;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// The surface's pixels under an X server with Mesa.
class TstSurfacePixels : public QObject
{
    Q_OBJECT

    std::unique_ptr<QStandardItemModel> m_model;
    // The view owns the plot through its content item, and the plot uses the model without owning
    // it.
    std::unique_ptr<QQuickView> m_view;
    TableSurfacePlot* m_plot = nullptr;

    QImage grab() { return m_view->grabWindow(); }

    QPoint at(float u, float v, float w) const
    {
        // Reads the camera from the plot's shared state instead of repeating what the test set, so
        // it holds for any rotation, elevation and zoom. The result is rounded to whole pixels.
        const SurfacePlotState state = m_plot->sharedData()->snapshot();
        const QSizeF size = m_plot->size();
        return surfaceplot::project(surfaceplot::surfaceTransform(state.camera, surfaceplot::aspectRatio(size)),
                                    {u, v, w}, size)
            .point.toPoint();
    }

    // Lines and points of the overlay would cover surface pixels that a test samples for their
    // ramp colour.
    void hideOverlay() { m_plot->findChild<TableSurfacePlotOverlay*>()->setVisible(false); }

    void showView(int width, int height)
    {
        // A second call replaces the view and its plot, so pointers to the old plot or its
        // children must not be kept.
        m_view = std::make_unique<QQuickView>();
        m_view->resize(width, height);
        m_view->setColor(Qt::white);
        m_plot = new TableSurfacePlot(m_view->contentItem());
        m_plot->setSize({qreal(width), qreal(height)});
        m_plot->set_model(m_model.get());
        m_view->show();
    }

private slots:
    void init()
    {
        m_model = std::make_unique<QStandardItemModel>();
        showView(kSize, kSize);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        if (!QSGRendererInterface::isApiRhiBased(m_view->rendererInterface()->graphicsApi()))
            QSKIP("The scene graph is not RHI-based here (software backend): no GPU pixels to check.");
    }

    void cleanup()
    {
        // The view goes first and takes the plot with it, while the model they use still exists.
        // m_plot would dangle after that, so it is cleared.
        m_view.reset();
        m_plot = nullptr;
        m_model.reset();
    }

    // Straight down: a flat aqua square on the clear colour.
    void oneByOneIsAnAquaSquare()
    {
        surfacetest::fillModel(*m_model, {3}, {4}, {{5}});
        m_plot->reloadFromModel();
        m_plot->set_elevation(90);
        // Waits for the first picture that shows the surface; the checks below then share one
        // grab.
        QTRY_VERIFY(aquaLike(grab().pixelColor(kSize / 2, kSize / 2)));
        const QImage image = grab();
        const QPoint topLeft = at(0, 0, 0);
        const QPoint bottomRight = at(1, 1, 0);
        for (const QPoint& inside :
             {topLeft + QPoint(6, 6), bottomRight - QPoint(6, 6), QPoint(topLeft.x() + 6, bottomRight.y() - 6)})
            QVERIFY2(aquaLike(image.pixelColor(inside)), qPrintable(describe(image.pixelColor(inside))));
        for (const QPoint& outside : {topLeft - QPoint(6, 6), bottomRight + QPoint(6, 6), QPoint(2, kSize - 2)})
            QCOMPARE(image.pixelColor(outside), kClear);
    }

    void rampFromLowestToHighest()
    {
        surfacetest::fillModel(*m_model, {0, 1}, {0, 1}, {{0, 5}, {5, 10}});
        m_plot->reloadFromModel();
        m_plot->set_elevation(90);
        hideOverlay();
        const QPoint low = at(0, 0, 0);
        const QPoint high = at(1, 1, 1);
        QTRY_VERIFY(aquaLike(grab().pixelColor(low + QPoint(6, 6))));
        const QColor nearHigh = grab().pixelColor(high - QPoint(6, 6));
        QVERIFY2(redLike(nearHigh), qPrintable(describe(nearHigh)));
        // The cell is split between the two corners with value 5, so its centre is yellow. Split
        // along the other diagonal, the vertex colours aqua and red would blend to grey there.
        const QColor middle = grab().pixelColor(at(0.5f, 0.5f, 0.5f));
        QVERIFY2(middle.red() > 200 && middle.green() > 200 && middle.blue() < 60, qPrintable(describe(middle)));
    }

    // A tall ridge across the middle row, seen low over the surface: on its
    // near slope it hides the floor behind it. Turned by 180 degrees the
    // floor behind is drawn after the ridge, so only depth testing keeps the
    // ridge in front.
    void ridgeHidesTheSurfaceBehindIt_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<float>("nearSlope");
        QTest::addColumn<float>("farFloor");
        // Row 10 of 0 to 20 lies at v = 0.5 and its neighbours 0.05 away, so the slope falls from
        // 1 to 0 over 0.05 and has height 0.9 at 0.505. Turned, the near side is the one towards
        // row 0, hence 0.495.
        QTest::newRow("far rows drawn first") << 0.0 << 0.505f << 0.05f;
        QTest::newRow("far rows drawn last") << 180.0 << 0.495f << 0.95f;
    }

    void ridgeHidesTheSurfaceBehindIt()
    {
        QFETCH(double, rotation);
        QFETCH(float, nearSlope);
        QFETCH(float, farFloor);
        QList<double> rows;
        QList<double> column;
        for (int r = 0; r <= 20; ++r) {
            rows.append(r);
            // A single peak row between flat ones; both columns are equal, so the ridge runs
            // straight across.
            column.append(r == 10 ? 10 : 0);
        }
        surfacetest::fillModel(*m_model, {0, 1}, rows, {column, column});
        m_plot->reloadFromModel();
        m_plot->set_elevation(75);
        m_plot->set_rotation(rotation);
        hideOverlay();
        // That pixel also shows the floor around v = 0.2 (0.8 turned).
        const QPoint slope = at(0.5f, nearSlope, 0.9f);
        QTRY_VERIFY(redLike(grab().pixelColor(slope)));
        const QImage image = grab();
        QVERIFY2(aquaLike(image.pixelColor(at(0.5f, farFloor, 0))), qPrintable(describe(image.pixelColor(slope))));
    }

    // 3 x 3 straight down: lines along the rows and columns, a ring and a
    // disc on the selected vertex, the marker's disc at its tip.
    void overlayOnTheSurface()
    {
        // All cells are 0, so the whole surface is aqua, and any dark, blue or pink pixel comes
        // from the overlay.
        surfacetest::fillModel(*m_model, {0, 1, 2}, {0, 1, 2}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        m_plot->reloadFromModel();
        m_plot->set_elevation(90);
        const QPoint edgeMiddle = at(0.25f, 0.0f, 0.0f);
        const QPoint innerLine = at(0.25f, 0.5f, 0.0f);
        const QPoint cellMiddle = at(0.25f, 0.25f, 0.0f);
        QTRY_VERIFY(aquaLike(grab().pixelColor(cellMiddle)));
        // The surface may be visible before the overlay, so each gets its own wait.
        QTRY_VERIFY(darkNear(grab(), innerLine));
        QImage image = grab();
        for (const QPoint& line : {edgeMiddle, innerLine, at(0.5f, 0.75f, 0.0f), at(1.0f, 0.75f, 0.0f)})
            QVERIFY2(darkNear(image, line), qPrintable(describe(image.pixelColor(line))));

        // The ranges are half-open, so this selects just the vertex in column 1 and row 1, the
        // middle of the picture.
        m_plot->set_selX1(1);
        m_plot->set_selX2(2);
        m_plot->set_selY1(1);
        m_plot->set_selY2(2);
        const QPoint vertex = at(0.5f, 0.5f, 0.0f);
        QTRY_VERIFY(close(grab().pixelColor(vertex), QColor(80, 180, 255), 30));
        image = grab();
        QVERIFY2(close(image.pixelColor(vertex + QPoint(6, 0)), QColor(0, 128, 255), 40),
                 qPrintable(describe(image.pixelColor(vertex + QPoint(6, 0)))));
        // Between ring and disc the surface shows.
        QVERIFY(!close(image.pixelColor(vertex + QPoint(3, 3)), QColor(0, 128, 255), 40));

        // Midway between headers on both axes, so the marker's tip is at u = 0.25 and v = 0.75,
        // clear of the selected vertex.
        m_plot->set_activeX(0.5);
        m_plot->set_activeY(1.5);
        const QPoint tip = at(0.25f, 0.75f, 0.0f);
        QTRY_VERIFY(close(grab().pixelColor(tip), QColor(255, 28, 140), 12));
    }

    // An emptied table leaves the clear colour alone, also over what was
    // drawn before.
    void emptyingTheModelClearsThePicture()
    {
        surfacetest::fillModel(*m_model, {0, 1}, {0, 1}, {{0, 5}, {5, 10}});
        m_plot->reloadFromModel();
        // Selects all four vertices, so the overlay's selection has to vanish along with the
        // surface.
        m_plot->set_selX1(0);
        m_plot->set_selX2(2);
        m_plot->set_selY1(0);
        m_plot->set_selY2(2);
        // Makes sure something was drawn first; otherwise a picture that was empty from the start
        // would pass.
        QTRY_VERIFY(grab().pixelColor(kSize / 2, kSize / 2) != kClear);
        m_model->setRowCount(0);
        m_plot->reloadFromModel();
        const auto cleared = [this] {
            // One grab per attempt, then a sample every 10 pixels in both directions. QTRY_VERIFY
            // calls this again until it holds or time runs out.
            const QImage image = grab();
            for (int y = 5; y < kSize; y += 10)
                for (int x = 5; x < kSize; x += 10)
                    if (image.pixelColor(x, y) != kClear)
                        return false;
            return true;
        };
        QTRY_VERIFY(cleared());
    }

    // A calibration-style map with uneven breakpoints, a selection and the
    // live point, for the documentation.
    void screenshot()
    {
        // Replaces the square view from init() with a larger one, which has to be exposed in turn
        // before it can be grabbed.
        showView(640, 480);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        const QList<double> rpm{500, 1000, 1500, 2000, 3000, 4000, 5500, 7000};
        const QList<double> load{20, 30, 40, 55, 70, 85, 100};
        QList<QList<double>> cells;
        for (double n : rpm) {
            QList<double> column;
            // One inner list per speed with one value per load, the cells[c][r] order that
            // fillModel() expects.
            for (double l : load)
                column.append(std::round(4 + 36 * (l / 100) * (1 - std::exp(-n / 2200)) + 6 * std::sin(n / 1400)));
            cells.append(column);
        }
        surfacetest::fillModel(*m_model, rpm, load, cells);
        m_plot->reloadFromModel();
        m_plot->set_rotation(210);
        m_plot->set_elevation(45);
        m_plot->set_zoom(0.7);
        m_plot->set_captionX(QStringLiteral("Engine speed (rpm)"));
        m_plot->set_captionY(QStringLiteral("Load (%)"));
        // Half-open again: columns 3 and 4 are 2000 and 3000 rpm, rows 2 and 3 are loads 40 and
        // 55.
        m_plot->set_selX1(3);
        m_plot->set_selX2(5);
        m_plot->set_selY1(2);
        m_plot->set_selY2(4);
        // Between headers on both axes, 3000 to 4000 and 55 to 70, so the marker stands inside a
        // cell.
        m_plot->set_activeX(3400);
        m_plot->set_activeY(62);
        QTRY_VERIFY(grab().pixelColor(320, 240) != kClear);
        // The macro must expand to a string literal for QStringLiteral. No format is passed, so
        // QImage picks it from the file name's suffix.
        QVERIFY(grab().save(QStringLiteral(VIRELOOP_SCREENSHOT)));
    }
};

VIRELOOP_TEST_MAIN(TstSurfacePixels)
#include "tst_surfacepixels.moc"
