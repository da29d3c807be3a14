/*
 * Sends key, wheel and mouse events to two GPU plots and reads the result back from the presenter
 * they share. The set-up in init runs again for each test function and each data row, so a zoom or
 * pan in one row cannot leak into the next. Keys and wheel go straight to the plot that target
 * picks, while mouse events enter through the window and its own delivery to items. Window start,
 * end and cursor are then compared in one go by checkWindow. Separate tests cover construction
 * defaults, a presenter that dies before the plots, and property values assigned from QML.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <memory>

#include "PlotFixture.h"
#include "TestEnvironment.h"
#include "view/gpuplot/GpuTimePlot.h"
#include "view/gpuplot/GpuXyPlot.h"

// Keys, wheel and mouse of the time plot, seen through the real presenter:
// paused, window 10 s .. 20 s of a 40 s log, cursor at 15 s.
class TstGpuTimePlotInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlotFixture> m_data;
    // Owns both plots through its content item, so m_plot and m_xyPlot are plain pointers that
    // must not be used once the view is reset.
    std::unique_ptr<QQuickView> m_view;
    GpuTimePlot* m_plot = nullptr;
    // Takes no mouse buttons, so clicks reach the time plot below it.
    GpuXyPlot* m_xyPlot = nullptr;

    // The cast gives both branches the common type QQuickItem*; the two plot pointer types do not
    // convert to each other.
    QQuickItem* target(int plot) const { return plot == 0 ? static_cast<QQuickItem*>(m_plot) : m_xyPlot; }

    // QCOMPARE on doubles is fuzzy, so rounding in the pixel to time conversion does not matter. A
    // failed comparison returns from this helper only: the test is marked failed, but its caller
    // runs on.
    void checkWindow(double start, double end, double cursor)
    {
        QCOMPARE(m_data->presenter.windowStartTimeMs(), start);
        QCOMPARE(m_data->presenter.windowEndTimeMs(), end);
        QCOMPARE(m_data->presenter.cursorTimeMs(), cursor);
    }

private slots:
    void init()
    {
        m_data = std::make_unique<PlotFixture>();
        m_data->log(0, 40000, 1000, {{101, PlotFixture::constant(1)}});
        m_data->presenter.set_paused(true);
        m_data->presenter.setWindow(10000, 20000);
        m_data->presenter.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, 15000);
        // Checks the start state itself, since the expected values in the tables count from it.
        // When init fails, Qt Test skips the test function.
        checkWindow(10000, 20000, 15000);

        m_view = std::make_unique<QQuickView>();
        m_view->resize(400, 200);
        m_plot = new GpuTimePlot(m_view->contentItem());
        m_plot->setSize({400, 200});
        m_plot->set_presenter(&m_data->presenter);
        // Created second with the same size, so it lies on top of the time plot.
        m_xyPlot = new GpuXyPlot(m_view->contentItem());
        m_xyPlot->setSize({400, 200});
        m_xyPlot->set_presenter(&m_data->presenter);
        m_view->show();
        // The mouse tests need a window that is on screen before events are sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // The view goes first, so the plots are destroyed while their presenter still exists;
        // presenterDestroyedFirst covers the opposite order.
        m_view.reset();
        m_data.reset();
    }

    void constructionDefaults()
    {
        QCOMPARE(m_plot->acceptedMouseButtons(), Qt::LeftButton | Qt::RightButton);
        QVERIFY(m_plot->antialiasing());
        QVERIFY(m_plot->flags().testFlag(QQuickItem::ItemIsFocusScope));
        QVERIFY(!m_plot->alphaBlending());
        // A plot without parent or presenter shows the defaults that init has not touched.
        GpuTimePlot fresh;
        QCOMPARE(fresh.presenter(), nullptr);
        QVERIFY(!fresh.backgroundColor().isValid());
        QCOMPARE(fresh.autoscaleIndex(), 0);
        QCOMPARE(fresh.valueMax(), 0.0);

        QCOMPARE(m_xyPlot->acceptedMouseButtons(), Qt::NoButton);
        QVERIFY(m_xyPlot->antialiasing());
        QVERIFY(m_xyPlot->flags().testFlag(QQuickItem::ItemIsFocusScope));
        GpuXyPlot xy;
        QCOMPARE(xy.presenter(), nullptr);
        QVERIFY(!xy.connectPoints() && !xy.autoScaleX() && !xy.disableRendering());
        QCOMPARE(xy.xChannelId(), 0u);
        QCOMPARE(xy.xValueMax(), 0.0);
        // The class info holds the name under which QML knows the type; plain QML_ELEMENT would
        // store "auto" here instead.
        QCOMPARE(xy.metaObject()->classInfo(xy.metaObject()->indexOfClassInfo("QML.Element")).value(), "GpuXyPlot");
    }

    void keys_data()
    {
        QTest::addColumn<int>("plot");
        QTest::addColumn<int>("key");
        // Cell types must match the column type exactly, hence the explicit int and
        // Qt::KeyboardModifiers conversions in the rows.
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("cursor");
        // The same table for both GPU plots.
        for (int plot : {0, 1}) {
            const char* prefix = plot == 0 ? "time: " : "xy: ";
            const Qt::KeyboardModifiers none;
            // One step moves an edge by 50 ms, and Shift makes it ten steps, 500 ms: 10000 + 50 =
            // 10050 and 20000 - 50 = 19950. Cursor and window centre are both at 15000, so these
            // rows do not tell which of them the zoom keeps in place.
            QTest::addRow("%s%s", prefix, "Up zooms in by 1")
                << plot << int(Qt::Key_Up) << none << 10050.0 << 19950.0 << 15000.0;
            QTest::addRow("%s%s", prefix, "Shift+Up by 10")
                << plot << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 10500.0 << 19500.0 << 15000.0;
            QTest::addRow("%s%s", prefix, "Down zooms out")
                << plot << int(Qt::Key_Down) << none << 9950.0 << 20050.0 << 15000.0;
            QTest::addRow("%s%s", prefix, "Shift+Down")
                << plot << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 9500.0 << 20500.0
                << 15000.0;
            // With Ctrl the arrows shift both edges and leave the cursor; without it they move
            // only the cursor.
            QTest::addRow("%s%s", prefix, "Ctrl+Right pans later")
                << plot << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier) << 10050.0 << 20050.0
                << 15000.0;
            QTest::addRow("%s%s", prefix, "Ctrl+Shift+Left pans 10 earlier")
                << plot << int(Qt::Key_Left) << (Qt::ControlModifier | Qt::ShiftModifier) << 9500.0 << 19500.0
                << 15000.0;
            QTest::addRow("%s%s", prefix, "Right moves the cursor")
                << plot << int(Qt::Key_Right) << none << 10000.0 << 20000.0 << 15050.0;
            QTest::addRow("%s%s", prefix, "Shift+Left")
                << plot << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 10000.0 << 20000.0
                << 14500.0;
            QTest::addRow("%s%s", prefix, "other key")
                << plot << int(Qt::Key_A) << none << 10000.0 << 20000.0 << 15000.0;
        }
    }
    void keys()
    {
        QFETCH(int, plot);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, cursor);
        // Events start out accepted, so the final check passes only if the plot ignored this one,
        // even for keys it acted on.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target(plot), &press);
        checkWindow(start, end, cursor);
        // Not taken: the key goes on to the parent items.
        QVERIFY(!press.isAccepted());
    }

    void wheel_data()
    {
        QTest::addColumn<int>("plot");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // The same table for both GPU plots.
        for (int plot : {0, 1}) {
            const char* prefix = plot == 0 ? "time: " : "xy: ";
            // An angle of 120 is one notch of a common wheel. It counts as two key steps, 2 * 50 =
            // 100 ms at each edge.
            QTest::addRow("%s%s", prefix, "away from the user zooms in by 2")
                << plot << QPoint(0, 120) << 10100.0 << 19900.0;
            QTest::addRow("%s%s", prefix, "towards the user zooms out") << plot << QPoint(0, -120) << 9900.0 << 20100.0;
            QTest::addRow("%s%s", prefix, "sideways does nothing") << plot << QPoint(120, 0) << 10000.0 << 20000.0;
        }
    }
    void wheel()
    {
        QFETCH(int, plot);
        QFETCH(QPoint, angle);
        QFETCH(double, start);
        QFETCH(double, end);
        // The position is the middle of the 400 x 200 view, in local and in global coordinates.
        QWheelEvent event({200, 100}, m_view->mapToGlobal(QPointF(200, 100)), {}, angle, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target(plot), &event);
        checkWindow(start, end, 15000);
        QVERIFY(!event.isAccepted());
    }

    void clickAndDragWhilePausedSetTheCursor()
    {
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, {100, 50});
        // The 400 pixels span 10000 ms, so x = 100 gives 10000 + 100 * 25 = 12500, and x = 300
        // below gives 17500.
        checkWindow(10000, 20000, 12500);
        QVERIFY(m_plot->hasActiveFocus());
        QCOMPARE(m_view->mouseGrabberItem(), m_plot);
        QTest::mouseMove(m_view.get(), {300, 60});
        checkWindow(10000, 20000, 17500);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, {300, 60});
        checkWindow(10000, 20000, 17500);

        // The right button is taken but moves nothing.
        QTest::mousePress(m_view.get(), Qt::RightButton, {}, {200, 50});
        QCOMPARE(m_view->mouseGrabberItem(), m_plot);
        QTest::mouseRelease(m_view.get(), Qt::RightButton, {}, {200, 50});
        checkWindow(10000, 20000, 17500);
    }

    void clickWhileLiveIsTakenWithoutACall()
    {
        m_data->presenter.set_paused(false);
        // Read after leaving pause, so that only an effect of the click can make the later
        // comparison fail.
        const double cursor = m_data->presenter.cursorTimeMs();
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, {100, 50});
        QCOMPARE(m_view->mouseGrabberItem(), m_plot);
        QVERIFY(!m_data->presenter.paused());
        QCOMPARE(m_data->presenter.cursorTimeMs(), cursor);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, {100, 50});
    }

    // A presenter that goes first leaves the plot without one.
    void presenterDestroyedFirst()
    {
        // Destroys the presenter while both plots live on; the reset of m_data in cleanup then
        // finds nothing left to do.
        m_data.reset();
        QCOMPARE(m_plot->presenter(), nullptr);
        QCOMPARE(m_xyPlot->presenter(), nullptr);
        // Nothing is compared after these events: the test is that handling them without a
        // presenter does not crash.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, {});
        QCoreApplication::sendEvent(m_plot, &press);
        QCoreApplication::sendEvent(m_xyPlot, &press);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, {100, 50});
    }

    // The slot lists come from QML arrays.
    void qmlArraysConvert()
    {
        // Has to run before the component's source is compiled, or its import would not resolve.
        qmlRegisterType<GpuTimePlot>("Korvan", 1, 0, "GpuTimePlot");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Korvan 1.0\n"
                          "GpuTimePlot { plottedIds: [0, 101, 4294967295]; plottedColors: ['red', '#00ff00'];"
                          " autoscaleIndex: -1; valueMax: 16000 }",
                          {});
        // The caller owns what create returns. It is null on an error, which the next check
        // reports, and being declared after the engine it is destroyed before it.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* plot = qobject_cast<GpuTimePlot*>(object.get());
        // 4294967295 is the largest 32-bit unsigned value and would not survive a conversion
        // through a signed int.
        QCOMPARE(plot->plottedIds(), (IdList{0, 101, 4294967295u}));
        QCOMPARE(plot->plottedColors(), (ColorList{QColor(Qt::red), QColor(0, 255, 0)}));
        QCOMPARE(plot->autoscaleIndex(), -1);
        QCOMPARE(plot->valueMax(), 16000.0);
    }
};

VIRELOOP_TEST_MAIN(TstGpuTimePlotInput)
#include "tst_gputimeplotinput.moc"
