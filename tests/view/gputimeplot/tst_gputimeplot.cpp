#include <QPainter>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "PlotFixture.h"
#include "TestEnvironment.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/TimePlotFrame.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 200;
constexpr KorvanId::Raw kA = 101;
constexpr KorvanId::Raw kB = 102;
constexpr KorvanId::Raw kC = 103;
const QColor kBackground(0, 0, 64);
const QColor kGrid(128, 128, 128);
const QColor kCursor(255, 255, 0);

// Lines on pixel edges may land on either neighbour.
bool colorNear(const QImage& image, int x, int y, const QColor& color, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.pixelColor(x + dx, y + dy) == color)
                return true;
    return false;
}

int count(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// Row of a value in 0 .. 100 on a plot of kHeight.
int rowOf(double value, double low = 0, double high = 100)
{
    return int(kHeight - (value - low) / (high - low) * kHeight);
}

} // namespace

class TstGpuTimePlot : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    GpuTimePlot* m_plot = nullptr;

    QImage grab() { return m_view->grabWindow(); }

private slots:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->resize(kWidth, kHeight);
        m_plot = new GpuTimePlot(m_view->contentItem());
        m_plot->setSize({kWidth, kHeight});
        m_plot->set_gridlineColor(kGrid);
        m_plot->set_valueMin(0);
        m_plot->set_valueMax(100);
        m_plot->set_autoscaleIndex(-1);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        if (!QSGRendererInterface::isApiRhiBased(m_view->rendererInterface()->graphicsApi()))
            QSKIP("The scene graph is not RHI-based here (software backend): no GPU pixels to check.");
    }

    void cleanup()
    {
        m_view.reset();
        m_plot = nullptr;
    }

    void withoutPresenterOnlyTheClearColour()
    {
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        QTRY_COMPARE(grab().pixelColor(60, 100), QColor(Qt::black));
        const QImage image = grab();
        for (int x : {40, 200, 360})
            for (int y : {20, 100, 180})
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::black));

        m_plot->set_backgroundColor(kBackground);
        m_plot->update();
        QTRY_COMPARE(grab().pixelColor(40, 100), kBackground);
    }

    // 10 s at 1 s per division: lines at -1 s .. -9 s; value tenths.
    void gridAndSlotColours()
    {
        PlotFixture data;
        data.log(0, 10000, 100,
                 {{kA, PlotFixture::constant(25)}, {kB, PlotFixture::constant(35)}, {kC, PlotFixture::constant(65)}});
        QCOMPARE(data.presenter.windowTotalTimeMs(), 10000.0);
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({0, kA, kB, kC});
        m_plot->set_plottedColors({Qt::blue, Qt::red, Qt::green});
        m_plot->set_presenter(&data.presenter);

        QTRY_VERIFY(colorNear(grab(), 60, rowOf(25), Qt::red));
        const QImage image = grab();
        for (int i = 1; i <= 9; ++i) {
            const int column = kWidth - i * kWidth / 10;
            QVERIFY2(colorNear(image, column, 30, kGrid), qPrintable(QString("time line at column %1").arg(column)));
            QVERIFY2(colorNear(image, kWidth - 2, kHeight - i * kHeight / 10, kGrid),
                     qPrintable(QString("value line %1").arg(i)));
        }
        QCOMPARE(image.pixelColor(60, 30), kBackground);
        // Slot 0 is empty: its colour is not used; the third id has no colour.
        QVERIFY(colorNear(image, 60, rowOf(35), Qt::green));
        QVERIFY(colorNear(image, 60, rowOf(65), Qt::white));
        QVERIFY(!colorNear(image, 60, rowOf(35), Qt::blue, 3));
        // Following new data: no cursor.
        for (int x = 0; x < kWidth; ++x)
            QVERIFY(image.pixelColor(x, 10) != kCursor);
    }

    void windowOfOneAndAHalfDivisionsHasNoTimeLines()
    {
        PlotFixture data;
        data.presenter.set_defaultRealTimeWindowMs(1500);
        data.log(0, 1500, 100, {{kA, PlotFixture::constant(25)}});
        QCOMPARE(data.presenter.timePerDivisionMs(), 1000.0);
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kA});
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 60, rowOf(25), Qt::white));
        const QImage image = grab();
        for (int x = 2; x < kWidth - 2; ++x)
            QVERIFY2(image.pixelColor(x, 30) == kBackground, qPrintable(QString("column %1").arg(x)));
    }

    // Paused with the cursor 2.5 s before the window end; more vertices
    // than the first vertex buffer holds, all drawn (the cursor comes last).
    // The traces swing every sample, so that even reduced to the columns
    // they keep four points per column.
    void cursorLineAfterAGrownBuffer()
    {
        PlotFixture data;
        const auto swing = [](double low, double high) {
            return [low, high](qint64 t) { return t % 4 == 0 ? low : high; };
        };
        data.log(0, 10000, 2, {{kA, swing(20, 80)}, {kB, swing(30, 70)}, {kC, swing(40, 60)}});
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kA, kB, kC});
        m_plot->set_plottedColors({Qt::red, Qt::green, Qt::blue});
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 60, rowOf(80), Qt::red));

        data.presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 7500);
        QVERIFY(data.presenter.paused());
        QTRY_VERIFY(colorNear(grab(), 300, 100, kCursor));
        const QImage image = grab();
        for (int y : {2, 50, 150, kHeight - 2})
            QVERIFY2(colorNear(image, 300, y, kCursor), qPrintable(QString("row %1").arg(y)));
        QVERIFY(!colorNear(image, 250, 100, kCursor, 3));
        QVERIFY(colorNear(image, 390, rowOf(80), Qt::red) || colorNear(image, 390, rowOf(20), Qt::red));
    }

    void autoscaleFromTheChosenSlot()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kA, [](qint64 t) { return double(t) / 100.0; }}, {kB, PlotFixture::constant(50)}});
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kA, kB});
        m_plot->set_plottedColors({Qt::red, Qt::green});
        m_plot->set_valueMax(200);
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 60, rowOf(50, 0, 200), Qt::green));

        // A's padded range, -5 .. 105, puts B's 50 in the middle.
        m_plot->set_autoscaleIndex(0);
        QTRY_VERIFY(colorNear(grab(), 60, kHeight / 2, Qt::green));
        QVERIFY(!colorNear(grab(), 60, rowOf(50, 0, 200), Qt::green, 3));
    }

    // A value range of no width still shows its traces, in the middle.
    void rangeOfNoWidth()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kB, PlotFixture::constant(50)}});
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kB});
        m_plot->set_plottedColors({Qt::green});
        m_plot->set_valueMin(50);
        m_plot->set_valueMax(50);
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 60, kHeight / 2, Qt::green));
        QVERIFY(colorNear(grab(), kWidth - 2, kHeight / 10, kGrid));
    }

    // No samples: the window has no width, yet the value grid shows.
    void emptyDataSource()
    {
        PlotFixture data;
        QCOMPARE(data.presenter.windowTotalTimeMs(), 0.0);
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kA});
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 200, kHeight / 2, kGrid));
        const QImage image = grab();
        for (int j = 1; j <= 9; ++j)
            QVERIFY(colorNear(image, 100, kHeight - j * kHeight / 10, kGrid));
        QCOMPARE(image.pixelColor(100, 10), kBackground);
    }

    // A noisy series of 25 samples per pixel column with single-sample
    // spikes: the plot reduces it to the columns' extremes, and each column
    // still reaches from the same top to the same bottom pixel as the whole
    // series drawn sample by sample.
    void denseTraceKeepsItsExtremes_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("following") << false;
        QTest::newRow("paused") << true;
    }
    void denseTraceKeepsItsExtremes()
    {
        QFETCH(bool, paused);
        PlotFixture data;
        data.log(0, 10000, 1, {{kA, [](qint64 t) {
                                    if (t % 613 == 0)
                                        return t % 1226 == 0 ? 97.0 : 3.0;
                                    const double noise = double((t * 7919) % 17) - 8.0;
                                    return 50.0 + 20.0 * std::sin(double(t) / 400.0) + noise;
                                }}});
        if (paused) {
            data.presenter.set_paused(true);
            data.presenter.setWindow(0, 10000);
        }
        m_plot->set_backgroundColor(kBackground);
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});

        // The frame the plot builds at this width holds far fewer vertices
        // than samples.
        TimePlotInputs in;
        in.ids = {kA};
        in.pixelWidth = kWidth;
        TimePlotFrame frame;
        frame.synchronize(in, &data.presenter);
        QVERIFY(frame.vertexCount() < 4 * (kWidth + 2) + 100);

        m_plot->set_presenter(&data.presenter);
        const auto extent = [](const QImage& image, int x) {
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y) == QColor(Qt::red)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            return std::pair{top, bottom};
        };
        QTRY_VERIFY(extent(grab(), kWidth / 2).first >= 0);
        const QImage drawn = grab();

        // Every sample of the series, joined by aliased one-pixel lines.
        PlotSeriesData series;
        data.presenter.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, kA, series);
        QVERIFY(series.y.size() > 2 * 10000);
        const double total = data.presenter.windowTotalTimeMs();
        QImage full(drawn.size(), QImage::Format_RGB32);
        full.fill(kBackground);
        {
            QPainter painter(&full);
            painter.setPen(QPen(Qt::red, 0));
            QPolygonF line;
            for (qsizetype i = 0; i + 1 < series.y.size(); i += 2)
                line.append({(series.y[i] + total) / total * kWidth, kHeight - series.y[i + 1] / 100.0 * kHeight});
            painter.drawPolyline(line);
        }

        // The two rasterizers differ by up to two pixels where a steep line
        // ends (the GPU leaves out a line's last pixel), and a line on a
        // column edge may land on either neighbour: each column's extent is
        // matched against the column or a neighbour, both ways.
        std::vector<std::pair<int, int>> drawnExtent;
        std::vector<std::pair<int, int>> fullExtent;
        for (int x = 0; x < kWidth; ++x) {
            drawnExtent.push_back(extent(drawn, x));
            fullExtent.push_back(extent(full, x));
        }
        const auto matched = [](const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b,
                                int x) {
            bool top = false;
            bool bottom = false;
            for (int dx = -1; dx <= 1; ++dx) {
                top = top || std::abs(a[x].first - b[x + dx].first) <= 2;
                bottom = bottom || std::abs(a[x].second - b[x + dx].second) <= 2;
            }
            return top && bottom;
        };
        int spikes = 0;
        for (int x = 3; x < kWidth - 3; ++x) {
            const auto [top, bottom] = drawnExtent[x];
            const auto [fullTop, fullBottom] = fullExtent[x];
            const QString where = QString("column %1: %2..%3 drawn, %4..%5 in full")
                                      .arg(x)
                                      .arg(top)
                                      .arg(bottom)
                                      .arg(fullTop)
                                      .arg(fullBottom);
            QVERIFY2(top >= 0 && fullTop >= 0, qPrintable(where));
            QVERIFY2(matched(drawnExtent, fullExtent, x) && matched(fullExtent, drawnExtent, x), qPrintable(where));
            spikes += top <= rowOf(90) || bottom >= rowOf(10) ? 1 : 0;
        }
        // Each of the 16 spikes shows in a column or two.
        QVERIFY2(spikes >= 16, qPrintable(QString::number(spikes)));
    }

    // A window that follows new data, fed frame by frame (its traces going
    // round their vertex rings, its length changing on the way), draws the
    // pixels that a fresh plot of the same data draws.
    void liveFramesDrawAsAFreshPlot_data()
    {
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("samplesPerFrame");
        QTest::newRow("every sample") << qint64(50) << 1;
        QTest::newRow("reduced to the columns") << qint64(1) << 40;
    }
    void liveFramesDrawAsAFreshPlot()
    {
        QFETCH(qint64, stepMs);
        QFETCH(int, samplesPerFrame);
        PlotFixture data;
        data.presenter.set_defaultRealTimeWindowMs(2000);
        const PlotFixture::Value a = [](qint64 t) {
            return 50.0 + 30.0 * std::sin(double(t) / 150.0) + double((t * 7919) % 11);
        };
        const PlotFixture::Value b = [](qint64 t) { return double(t % 1300) / 13.0; };
        qint64 t = 100000;
        data.log(t - 3000, t, stepMs, {{kA, a}, {kB, b}});
        const auto setUp = [&](GpuTimePlot* plot) {
            plot->setSize({kWidth, kHeight});
            plot->set_backgroundColor(kBackground);
            plot->set_gridlineColor(kGrid);
            plot->set_valueMin(0);
            plot->set_valueMax(100);
            plot->set_autoscaleIndex(-1);
            plot->set_plottedIds({kA, kB});
            plot->set_plottedColors({Qt::red, Qt::green});
            plot->set_presenter(&data.presenter);
        };
        setUp(m_plot);
        QTRY_VERIFY(colorNear(grab(), kWidth / 2, rowOf(b(t - 1000)), Qt::green, 3));

        const auto compareWithFresh = [&](int frame) {
            const QImage live = grab();
            // On top of the live plot, first on a background of its own to
            // show that it draws.
            auto fresh = std::make_unique<GpuTimePlot>(m_view->contentItem());
            setUp(fresh.get());
            const QColor marker(64, 0, 0);
            fresh->set_backgroundColor(marker);
            QTRY_VERIFY(count(grab(), marker) > kWidth * kHeight / 2);
            fresh->set_backgroundColor(kBackground);
            fresh->update();
            QTRY_COMPARE(count(grab(), marker), 0);
            const QImage drawn = grab();
            int differing = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    differing += drawn.pixelColor(x, y) != live.pixelColor(x, y) ? 1 : 0;
            QVERIFY2(differing == 0, qPrintable(QString("frame %1: %2 pixels differ").arg(frame).arg(differing)));
        };
        for (int k = 0; k < 200; ++k) {
            data.log(t + stepMs, t + samplesPerFrame * stepMs, stepMs, {{kA, a}, {kB, b}});
            t += samplesPerFrame * stepMs;
            if (k == 100)
                data.presenter.set_defaultRealTimeWindowMs(3000);
            (void)grab();
            if (k == 99 || k == 101 || k == 199) {
                compareWithFresh(k);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    void disableRenderingChangesNothing()
    {
        PlotFixture data;
        data.log(0, 10000, 100, {{kA, PlotFixture::constant(25)}});
        m_plot->set_plottedIds({kA});
        m_plot->set_plottedColors({Qt::red});
        m_plot->set_disableRendering(true);
        m_plot->set_presenter(&data.presenter);
        QTRY_VERIFY(colorNear(grab(), 60, rowOf(25), Qt::red));
    }
};

VIRELOOP_TEST_MAIN(TstGpuTimePlot)
#include "tst_gputimeplot.moc"
