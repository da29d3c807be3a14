// The colour wheel in a window, picked with the mouse.
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "view/colorpicker/ColorWheel.h"

namespace {

// A 200 by 200 wheel: centre (100, 100), ring from radius 75 to 99, square
// half-side about 50.4.
struct WheelWindow
{
    // The wheel fills the window from its origin, so window positions are wheel positions too.
    // show() does not wait for the window to appear: each test waits for exposure before it sends
    // mouse events.
    WheelWindow()
    {
        window.resize(200, 200);
        wheel = new ColorWheel(window.contentItem());
        wheel->setSize(QSizeF(200, 200));
        window.show();
    }

    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(&window, button, Qt::NoModifier, at);
    }
    void move(QPoint to) { QTest::mouseMove(&window, to); }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(&window, button, Qt::NoModifier, at);
    }

    QQuickWindow window;
    ColorWheel* wheel = nullptr;
};

} // namespace

class TstColorWheel : public QObject
{
    Q_OBJECT

private slots:
    void startsRedAndEmitsOnlyForAChange()
    {
        ColorWheel wheel;
        QCOMPARE(wheel.color(), QColor(255, 0, 0));
        QSignalSpy changed(&wheel, &ColorWheel::colorChanged);
        wheel.setColor(QColor(255, 0, 0));
        QCOMPARE(changed.count(), 0);
        // This keeps the starting hue of 0 but changes value and alpha, which is the first signal.
        // setHue() takes a fraction of the full turn, so 0.5 gives 180 degrees and the second
        // signal, with value 128 and alpha 100 left alone.
        wheel.setColor(QColor::fromHsv(0, 255, 128, 100));
        wheel.setHue(0.5);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(wheel.color().hsvHue(), 180);
        QCOMPARE(wheel.color().value(), 128);
        QCOMPARE(wheel.color().alpha(), 100);
    }

    void pressesOutsideTheRingAndTheSquareDoNothing_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::newRow("corner") << QPoint(3, 3) << int(Qt::LeftButton);
        // 60 pixels from the centre is past the square's half-side of about 50.4 and short of the
        // ring's inner radius of 75.
        QTest::newRow("between square and ring") << QPoint(100 + 60, 100) << int(Qt::LeftButton);
        // 87 pixels out is the middle of the ring, so the button alone makes this press miss.
        QTest::newRow("right button on the ring") << QPoint(100 + 87, 100) << int(Qt::RightButton);
    }

    void pressesOutsideTheRingAndTheSquareDoNothing()
    {
        QFETCH(QPoint, at);
        QFETCH(int, button);
        WheelWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy changed(w.wheel, &ColorWheel::colorChanged);
        QSignalSpy finished(w.wheel, &ColorWheel::editFinished);
        w.press(at, Qt::MouseButton(button));
        // A move after a missed press must not start a drag either. The shifted points still miss:
        // (165, 105) is about 65 pixels from the centre, again between square and ring.
        w.move(at + QPoint(5, 5));
        w.release(at + QPoint(5, 5), Qt::MouseButton(button));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(w.wheel->color(), QColor(255, 0, 0));
    }

    void draggingOnTheRingWrapsTheHue()
    {
        WheelWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // None of these components is at its limit or default, so a drag that touched saturation,
        // value or alpha would show below.
        w.wheel->setColor(QColor::fromHsv(120, 200, 150, 90));
        QSignalSpy changed(w.wheel, &ColorWheel::colorChanged);
        QSignalSpy finished(w.wheel, &ColorWheel::editFinished);
        // Just below the line to the right of the centre, then just above.
        w.press(QPoint(187, 101));
        // One pixel below the axis at 87 pixels out is about 0.66 degrees short of a full turn,
        // which reads as 359. One pixel above it is 0.66 degrees, which reads as 0.
        QCOMPARE(w.wheel->color().hsvHue(), 359);
        w.move(QPoint(187, 99));
        QCOMPARE(w.wheel->color().hsvHue(), 0);
        w.move(QPoint(100, 13));
        QCOMPARE(w.wheel->color().hsvHue(), 90);
        // The press and the two moves each change the colour, while editFinished waits for the
        // release.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(finished.count(), 0);
        // Saturation, value and alpha stay.
        QCOMPARE(w.wheel->color().hsvSaturation(), 200);
        QCOMPARE(w.wheel->color().value(), 150);
        QCOMPARE(w.wheel->color().alpha(), 90);
        w.release(QPoint(100, 13));
        QCOMPARE(finished.count(), 1);
    }

    void aRingDragThroughTheCentreKeepsTheHue()
    {
        WheelWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.press(QPoint(100, 13));
        QCOMPARE(w.wheel->color().hsvHue(), 90);
        // The centre has no angle, so the last hue has to stay. The point also lies inside the
        // square, but a drag that began on the ring stays a ring drag: picking there would bring
        // saturation and value down to about half.
        w.move(QPoint(100, 100));
        QVERIFY(w.wheel->color().isValid());
        QCOMPARE(w.wheel->color().hsvHue(), 90);
        QCOMPARE(w.wheel->color(), QColor::fromHsv(90, 255, 255));
        w.release(QPoint(100, 100));
    }

    void theSquarePicksSaturationAndValue()
    {
        WheelWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        w.wheel->setHue(1.0 / 3);
        QSignalSpy changed(w.wheel, &ColorWheel::colorChanged);
        w.press(QPoint(100, 100));
        // Saturation and value change together in one signal, not one each.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(w.wheel->color().hsvHue(), 120);
        // One pixel is about 1/100.8 of the square's side, so the tolerance allows roughly a
        // pixel.
        QVERIFY(qAbs(w.wheel->color().hsvSaturationF() - 0.5) < 0.01);
        QVERIFY(qAbs(w.wheel->color().valueF() - 0.5) < 0.01);
        // Past the top-right corner the square's edge counts.
        w.move(QPoint(199, 1));
        QCOMPARE(w.wheel->color().hsvSaturation(), 255);
        QCOMPARE(w.wheel->color().value(), 255);
        w.release(QPoint(199, 1));

        // An achromatic colour stays achromatic in the square.
        w.wheel->setColor(Qt::white);
        // White has no hue. This point is 10 pixels left of and below the centre, where a colour
        // with a hue would get a saturation of about 0.4. Equal channels show that none was added,
        // and red below 255 shows that the value still followed the mouse.
        w.press(QPoint(90, 110));
        const QColor rgb = w.wheel->color().toRgb();
        QVERIFY(rgb.red() == rgb.green() && rgb.green() == rgb.blue());
        QVERIFY(rgb.red() < 255);
        w.release(QPoint(90, 110));
    }
};

VIRELOOP_TEST_MAIN(TstColorWheel)
#include "tst_colorwheel.moc"
