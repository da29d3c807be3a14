/*
 * Drives a TableSurfacePlot in a shown window with property writes, model edits and synthesized
 * mouse and wheel events, then checks the signals it sends and the state it publishes. Before each
 * test init() builds a fresh model, window and item, and cleanup() takes them down again. Expected
 * values are read from the shared-data snapshot, and mouse targets are computed by projecting grid
 * vertices with the camera in that same snapshot. A target point therefore has to be taken before
 * a drag turns the surface. Tests that swap in a local model rely on the item letting go of it
 * when it is destroyed, because that happens before cleanup().
 */
#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <memory>

#include "SurfaceFixture.h"
#include "TestEnvironment.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/TableSurfacePlot.h"
#include "view/surfaceplot/TableSurfacePlotOverlay.h"

namespace {

constexpr int kSize = 400;
// NaN never equals itself, so reads of it are checked with std::isnan and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 3 x 3, headers 0, 1, 2 across and 0, 10, 20 along; cell (c, r) = 3c + r.
void fillThreeByThree(QStandardItemModel& model)
{
    // The outer list holds columns and the inner ones rows: {3, 4, 5} is column 1, so cell (1, 2)
    // is 5. The published cellValues are indexed the same way, [column][row].
    surfacetest::fillModel(model, {0, 1, 2}, {0, 10, 20}, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
}

// QSignalSpy's string constructor expects what the SIGNAL() macro produces, a signature with "2"
// in front: "zoomChanged" becomes "2zoomChanged()". The empty parentheses match signals without
// arguments, so a notifier that gained a parameter would no longer be found.
QByteArray signalOf(const char* name)
{
    return QByteArray("2") + name + "()";
}

} // namespace

// The item on a real Qt Quick window (offscreen: picking is arithmetic, no
// pixels are looked at). Timers are fired through their signal.
class TstTableSurfacePlot : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    // Not owned here. The item hangs below the window's content item and goes with it, so the
    // pointer is valid from init() until cleanup() resets the view.
    TableSurfacePlot* m_plot = nullptr;
    std::unique_ptr<QStandardItemModel> m_model;

    // Finds the timer by its object name, so renaming a timer in the item breaks these tests at
    // run time and not at compile time. Gives null when there is no such child.
    QTimer* timer(const char* name) const { return m_plot->findChild<QTimer*>(QString::fromLatin1(name)); }

    // timeout is a private signal of QTimer and cannot be emitted from outside, hence the call by
    // name. It reaches the connected slots at once but does not itself stop the timer, and it
    // works just as well when the timer is not running. A failed QVERIFY in here leaves this
    // helper; the calling test goes on.
    void fire(const char* name)
    {
        QTimer* t = timer(name);
        QVERIFY(t);
        QVERIFY(QMetaObject::invokeMethod(t, "timeout"));
    }

    // Returns a table of its own, so one kept from before a change can be compared with the one
    // published after it.
    [[nodiscard]] SurfaceTable published() const { return m_plot->sharedData()->snapshot().table; }

    // Where vertex (c, r) of the expanded grid is drawn.
    [[nodiscard]] QPoint vertexPoint(int c, int r) const
    {
        const SurfacePlotState state = m_plot->sharedData()->snapshot();
        // The indices are those of the expanded grid, which differs from the model for a single
        // row: that one is drawn as two, and (c, 1) is then a vertex although the model has no row
        // 1.
        const surfaceplot::SurfaceGrid grid = surfaceplot::expandGrid(state.table);
        const QSizeF size = m_plot->size();
        const QPointF p =
            surfaceplot::project(surfaceplot::surfaceTransform(state.camera, surfaceplot::aspectRatio(size)),
                                 grid.vertex(c, r), size)
                .point;
        // Rounding to whole pixels puts the point up to half a pixel per axis off the true vertex,
        // which the picking has to tolerate.
        return p.toPoint();
    }

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(m_view.get(), button, modifiers, p);
    }
    void move(QPoint p) { QTest::mouseMove(m_view.get(), p); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(m_view.get(), button, modifiers, p);
    }

    // Turns the wheel over the window's centre, where the item lies. The delta is passed as the
    // angle, in which 120 is one notch of an ordinary wheel, and the pixel delta is left empty.
    // sendEvent delivers synchronously, so the zoom can be checked right after the call.
    void wheel(int delta)
    {
        const QPointF at(kSize / 2.0, kSize / 2.0);
        QWheelEvent event(at, m_view->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(m_view.get(), &event);
    }

    // Press-and-hold on vertex (c, r) until the hold timer fires.
    void startValueDrag(int c, int r, QSignalSpy& started)
    {
        // The press alone must arm the hold timer. Firing it by hand then saves waiting out its
        // interval.
        press(vertexPoint(c, r));
        QVERIFY(timer("holdTimer")->isActive());
        fire("holdTimer");
        // Compares with 1 in total, so the spy passed in must not have recorded an earlier drag.
        QCOMPARE(started.count(), 1);
    }

private slots:
    // Module name and version must match the import in rotationReplacesTheItemRotation(), which
    // creates the item from QML.
    void initTestCase() { qmlRegisterType<TableSurfacePlot>("Korvan", 1, 0, "TableSurfacePlot"); }

    void init()
    {
        m_model = std::make_unique<QStandardItemModel>();
        fillThreeByThree(*m_model);
        m_view = std::make_unique<QQuickView>();
        m_view->resize(kSize, kSize);
        m_plot = new TableSurfacePlot(m_view->contentItem());
        m_plot->setSize({kSize, kSize});
        // Straight down, so the vertices lie apart.
        m_plot->set_elevation(90);
        // The model is set before the window shows; modelIsReadAtOnce() depends on the table being
        // published by this call, without any reload timer.
        m_plot->set_model(m_model.get());
        m_view->show();
        // Mouse events are sent to the window, so wait until it is really up before a test begins.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The window goes first and takes the item with it while the model still lives. The opposite
    // order is a case of its own, in modelDestroyedBeforeTheItem(). There m_model is already empty
    // and the last reset does nothing.
    void cleanup()
    {
        m_view.reset();
        m_plot = nullptr;
        m_model.reset();
    }

    // Uses an item without parent or window, so these are the bare defaults and not the elevation
    // and model that init() sets.
    void construction()
    {
        TableSurfacePlot plot;
        QCOMPARE(plot.model(), nullptr);
        QCOMPARE(plot.rotation(), 0.0);
        QCOMPARE(plot.elevation(), 60.0);
        // The camera counts elevation from straight down: property minus 90. The default 60 gives
        // -30, and 90 gives 0.
        QCOMPARE(plot.sharedData()->snapshot().camera.elevation, -30.0);
        QCOMPARE(plot.zoom(), 1.0);
        QCOMPARE(plot.selX1(), -1);
        QCOMPARE(plot.selY2(), -1);
        QVERIFY(plot.captionX().isEmpty());
        // NaN stands for "no active position" until a value is written.
        QVERIFY(std::isnan(plot.activeX()));
        QVERIFY(std::isnan(plot.activeY()));
        QVERIFY(plot.alphaBlending());
        QCOMPARE(plot.acceptedMouseButtons(), Qt::AllButtons);
        QVERIFY(!plot.acceptHoverEvents());

        auto* overlay = plot.findChild<TableSurfacePlotOverlay*>();
        QVERIFY(overlay);
        QCOMPARE(overlay->parentItem(), &plot);
        // The overlay covers the whole item, so it must take no mouse buttons or it would keep
        // presses from the plot below it.
        QCOMPARE(overlay->acceptedMouseButtons(), Qt::NoButton);
        QCOMPARE(overlay->fillColor(), QColor(Qt::transparent));
        plot.setSize({120, 80});
        QCOMPARE(overlay->size(), QSizeF(120, 80));
        QCOMPARE(overlay->position(), QPointF(0, 0));

        auto* hold = plot.findChild<QTimer*>(QStringLiteral("holdTimer"));
        auto* reload = plot.findChild<QTimer*>(QStringLiteral("reloadTimer"));
        // Guards the lines below, which use both pointers.
        QVERIFY(hold && reload);
        QVERIFY(hold->isSingleShot() && reload->isSingleShot());
        QCOMPARE(hold->interval(), 250);
        QCOMPARE(reload->interval(), 16);
    }

    void writeRules_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("read");
        // Elevation is held to 0..90 and zoom to 0.5..3, with NaN landing on the lower bound of
        // each. Rotation is kept as written; it is wrapped when the mouse turns the surface.
        QTest::newRow("elevation 120") << QByteArray("elevation") << 120.0 << 90.0;
        QTest::newRow("elevation -5") << QByteArray("elevation") << -5.0 << 0.0;
        QTest::newRow("elevation NaN") << QByteArray("elevation") << kNaN << 0.0;
        QTest::newRow("elevation 45") << QByteArray("elevation") << 45.0 << 45.0;
        QTest::newRow("zoom 5") << QByteArray("zoom") << 5.0 << 3.0;
        QTest::newRow("zoom NaN") << QByteArray("zoom") << kNaN << 0.5;
        QTest::newRow("zoom 0.2") << QByteArray("zoom") << 0.2 << 0.5;
        QTest::newRow("zoom 2") << QByteArray("zoom") << 2.0 << 2.0;
        QTest::newRow("rotation 400 kept") << QByteArray("rotation") << 400.0 << 400.0;
        QTest::newRow("rotation -720 kept") << QByteArray("rotation") << -720.0 << -720.0;
    }

    void writeRules()
    {
        QFETCH(QByteArray, property);
        QFETCH(double, written);
        QFETCH(double, read);
        TableSurfacePlot plot;
        // Each expected value differs from the default (elevation 60, zoom 1, rotation 0), so the
        // first write has to signal exactly once, also when it was clamped on the way.
        QSignalSpy changed(&plot, signalOf(property + "Changed"));
        QVERIFY(plot.setProperty(property, written));
        QCOMPARE(plot.property(property).toDouble(), read);
        QCOMPARE(changed.count(), 1);
        if (property == "elevation")
            QCOMPARE(plot.sharedData()->snapshot().camera.elevation, read - 90.0);
        // The same value again, or one that clamps to it, is no change.
        QVERIFY(plot.setProperty(property, read));
        // Clamping has to come before the comparison with the current value. Writing 120 again is
        // held to 90, equals what is stored, and sends nothing; comparing 120 with 90 first would
        // signal a second time.
        QVERIFY(plot.setProperty(property, written));
        QCOMPARE(changed.count(), 1);
    }

    // Every property signals once per change, without arguments.
    void notifyOnChangeOnly_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        // Each value differs from what init() leaves behind, for example elevation 10 against 90
        // or selX1 1 against -1. A row with the current value would fail, since its first write
        // would not signal.
        QTest::newRow("rotation") << QByteArray("rotation") << QVariant(10.0);
        QTest::newRow("elevation") << QByteArray("elevation") << QVariant(10.0);
        QTest::newRow("zoom") << QByteArray("zoom") << QVariant(2.0);
        QTest::newRow("selX1") << QByteArray("selX1") << QVariant(1);
        QTest::newRow("selY1") << QByteArray("selY1") << QVariant(1);
        QTest::newRow("selX2") << QByteArray("selX2") << QVariant(2);
        QTest::newRow("selY2") << QByteArray("selY2") << QVariant(2);
        QTest::newRow("captionX") << QByteArray("captionX") << QVariant(QStringLiteral("rpm"));
        QTest::newRow("captionY") << QByteArray("captionY") << QVariant(QStringLiteral("load"));
        QTest::newRow("activeX") << QByteArray("activeX") << QVariant(3.0);
        QTest::newRow("activeY") << QByteArray("activeY") << QVariant(4.0);
    }

    void notifyOnChangeOnly()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        const QMetaProperty meta = m_plot->metaObject()->property(m_plot->metaObject()->indexOfProperty(property));
        // QQuickItem has a rotation property too. This proves that the name resolves to the one
        // declared by TableSurfacePlot and not to an inherited one.
        QCOMPARE(meta.enclosingMetaObject(), &TableSurfacePlot::staticMetaObject);
        QCOMPARE(meta.notifySignal().parameterCount(), 0);
        QSignalSpy changed(m_plot, signalOf(property + "Changed"));
        // setProperty reports whether the property could be written, not whether it changed, so
        // the second, ignored write returns true as well.
        QVERIFY(m_plot->setProperty(property, value));
        QVERIFY(m_plot->setProperty(property, value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_plot->property(property), value);
    }

    // NaN equals NaN; otherwise equal within a 10^12th of 1 + the value.
    void doubleComparison()
    {
        QVERIFY(m_plot->set_rotation(1.0));
        // The setters return whether the value changed. The tolerance at 1 is 2e-12, so a step of
        // 1e-13 is ignored and one of 1e-9 counts.
        QVERIFY(!m_plot->set_rotation(1.0 + 1e-13));
        QVERIFY(m_plot->set_rotation(1.0 + 1e-9));
        // activeX starts as NaN, so writing NaN is no change. Without the special case NaN != NaN
        // would signal on every write.
        QVERIFY(!m_plot->set_activeX(kNaN));
        QVERIFY(m_plot->set_activeX(3.0));
        QVERIFY(m_plot->set_activeX(kNaN));
        QVERIFY(!m_plot->set_activeX(kNaN));
        QVERIFY(m_plot->set_activeY(1e6));
        // The tolerance grows with the value: around 1e6 it is about 1e-6, so 1e-7 is ignored and
        // 1e-4 counts.
        QVERIFY(!m_plot->set_activeY(1e6 + 1e-7));
        QVERIFY(m_plot->set_activeY(1e6 + 1e-4));
        const SurfacePlotState state = m_plot->sharedData()->snapshot();
        // QCOMPARE on doubles is relative to about 1e-12 itself, still fine enough to tell 1 +
        // 1e-9 from 1. The accepted value must have reached the shared state and not just the
        // property.
        QCOMPARE(state.camera.rotation, 1.0 + 1e-9);
        QCOMPARE(state.activeY, 1e6 + 1e-4);
    }

    // QML's rotation is the surface's; the item itself never turns.
    void rotationReplacesTheItemRotation()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Korvan 1.0\nTableSurfacePlot { rotation: 45 }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* plot = qobject_cast<TableSurfacePlot*>(object.get());
        QCOMPARE(plot->rotation(), 45.0);
        // The cast picks QQuickItem's own rotation(), which the plot's function of the same name
        // hides. Were it 45, Qt Quick would turn the whole item in the window as well.
        QCOMPARE(static_cast<QQuickItem*>(plot)->rotation(), 0.0);
        QCOMPARE(plot->property("rotation").toDouble(), 45.0);

        // Turning by mouse neither.
        press({380, 200});
        move({300, 200});
        release({300, 200});
        // 80 pixels to the left at 0.35 degrees each give +28; dragging to the right lowers the
        // angle.
        QCOMPARE(m_plot->rotation(), 28.0);
        QCOMPARE(static_cast<QQuickItem*>(m_plot)->rotation(), 0.0);
    }

    void modelIsReadAtOnce()
    {
        const SurfaceTable table = published();
        QVERIFY(table.valid);
        QCOMPARE(table.columnValues, (QList<float>{0, 1, 2}));
        QCOMPARE(table.rowValues, (QList<float>{0, 10, 20}));
        QCOMPARE(table.cellValues, (QList<QList<float>>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
        QCOMPARE(table.minValue, 0.0f);
        QCOMPARE(table.maxValue, 8.0f);

        QSignalSpy changed(m_plot, &TableSurfacePlot::modelChanged);
        // Setting the same model again is no change and adds nothing to the count below.
        QVERIFY(!m_plot->set_model(m_model.get()));
        QStandardItemModel other;
        surfacetest::fillModel(other, {5}, {6}, {{7}});
        QVERIFY(m_plot->set_model(&other));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(published().cellValues, (QList<QList<float>>{{7}}));
        // With a single cell, minimum and maximum are both 7. A flat range is widened by 1 so that
        // the span is never 0, hence 8.
        QCOMPARE(published().maxValue, 8.0f);
        QVERIFY(m_plot->set_model(nullptr));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!published().valid);
        // Without a model the old table is dropped and not just marked invalid.
        QVERIFY(published().columnValues.isEmpty());
    }

    // Values that are not finite numbers count as 0.
    void numbersFromTheModel()
    {
        // QStandardItemModel takes rows first, and so does index(): index(0, 1) is row 0, column
        // 1, and its 1000 turns up in cellValues[1][0].
        QStandardItemModel model(2, 2);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("abc"));
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("2.5"));
        model.setHeaderData(0, Qt::Vertical, QStringLiteral("inf"));
        model.setHeaderData(1, Qt::Vertical, 7);
        model.setData(model.index(0, 0), QStringLiteral("x"));
        // "inf" and "nan" do parse as numbers, so a successful conversion is not enough; the
        // result has to be finite too. One NaN let through would spoil minimum and maximum for the
        // whole table.
        model.setData(model.index(1, 0), QStringLiteral("nan"));
        model.setData(model.index(0, 1), QStringLiteral("1e3"));
        model.setData(model.index(1, 1), -2.5);
        m_plot->set_model(&model);
        const SurfaceTable table = published();
        QCOMPARE(table.columnValues, (QList<float>{0, 2.5f}));
        QCOMPARE(table.rowValues, (QList<float>{0, 7}));
        QCOMPARE(table.cellValues, (QList<QList<float>>{{0, 0}, {1000, -2.5f}}));
        QCOMPARE(table.minValue, -2.5f);
        QCOMPARE(table.maxValue, 1000.0f);
    }

    void flatAndEmptyTables()
    {
        QStandardItemModel model;
        surfacetest::fillModel(model, {0, 1}, {0, 1}, {{4, 4}, {4, 4}});
        m_plot->set_model(&model);
        QCOMPARE(published().minValue, 4.0f);
        // All cells are 4, so the range becomes 4..5.
        QCOMPARE(published().maxValue, 5.0f);
        model.setRowCount(0);
        // Reads the model directly, so the check need not wait for the reload timer that
        // setRowCount() started.
        m_plot->reloadFromModel();
        QVERIFY(!published().valid);
        // An empty table falls back to the range 0..1 and keeps nothing of the 4..5 before it.
        QCOMPARE(published().minValue, 0.0f);
        QCOMPARE(published().maxValue, 1.0f);
        QVERIFY(!m_plot->pickCell(200, 200, 1000).found);
    }

    // Every structural change starts the 16 ms reload; header changes alone
    // do not.
    void changesScheduleOneReload_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("reloads");
        // The numbers are the cases of the switch in changesScheduleOneReload(); keep both in
        // step.
        QTest::newRow("data") << 0 << true;
        QTest::newRow("reset") << 1 << true;
        QTest::newRow("layout") << 2 << true;
        QTest::newRow("rows inserted") << 3 << true;
        QTest::newRow("rows removed") << 4 << true;
        QTest::newRow("columns inserted") << 5 << true;
        QTest::newRow("columns removed") << 6 << true;
        QTest::newRow("header only") << 7 << false;
    }

    void changesScheduleOneReload()
    {
        QFETCH(int, change);
        QFETCH(bool, reloads);
        QStandardItemModel& model = *m_model;
        switch (change) {
        case 0: model.setData(model.index(0, 0), 50); break;
        case 1: model.clear(); break;
        // Announces a new layout without changing anything. The table read afterwards equals the
        // one before, which is why the last check lets case 2 through.
        case 2: emit model.layoutChanged(); break;
        case 3: model.insertRow(3); break;
        case 4: model.removeRow(2); break;
        case 5: model.insertColumn(3); break;
        case 6: model.removeColumn(2); break;
        case 7: model.setHeaderData(0, Qt::Horizontal, 99); break;
        }
        // Checked straight after the change, before an event loop could run the real timer.
        QCOMPARE(timer("reloadTimer")->isActive(), reloads);
        if (!reloads)
            return;
        const SurfaceTable before = published();
        fire("reloadTimer");
        QVERIFY(!(published() == before) || change == 2);
    }

    void burstOfChangesReloadsOnceLater()
    {
        for (int v = 10; v < 13; ++v)
            m_model->setData(m_model->index(0, 0), v);
        QVERIFY(timer("reloadTimer")->isActive());
        // The edits are not published one by one; until the timeout the old value stays, and
        // afterwards the last of 10, 11, 12 counts.
        QCOMPARE(published().cellValues[0][0], 0.0f);
        fire("reloadTimer");
        QCOMPARE(published().cellValues[0][0], 12.0f);
        QCOMPARE(published().maxValue, 12.0f);
    }

    void replacedModelIsNotFollowed()
    {
        QStandardItemModel other;
        fillThreeByThree(other);
        m_plot->set_model(&other);
        m_model->setData(m_model->index(0, 0), 50);
        // The connection to the former model must be cut, or its edits would keep reloading a
        // table it no longer supplies.
        QVERIFY(!timer("reloadTimer")->isActive());
    }

    // QML may destroy the model first: the item lets go of it at once.
    void modelDestroyedBeforeTheItem()
    {
        QSignalSpy changed(m_plot, &TableSurfacePlot::modelChanged);
        // Leaves a reload pending on purpose, so that its timeout comes after the model is gone.
        m_model->setData(m_model->index(0, 0), 50);
        QVERIFY(timer("reloadTimer")->isActive());
        m_model.reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_plot->model(), nullptr);
        QVERIFY(!published().valid);
        // The late timeout must cope with having no model and leave the table invalid.
        fire("reloadTimer");
        QVERIFY(!published().valid);
        QVERIFY(!m_plot->set_model(nullptr));
    }

    void destructorLetsGoOfTheModel()
    {
        auto* plot = new TableSurfacePlot;
        plot->set_model(m_model.get());
        QSignalSpy changed(plot, &TableSurfacePlot::modelChanged);
        m_model->setData(m_model->index(0, 0), 50);
        // The spy outlives the item, so the modelChanged sent during destruction is still counted.
        delete plot;
        QCOMPARE(changed.count(), 1);
        // No connection is left behind.
        m_model->setData(m_model->index(0, 0), 51);
    }

    void clickSelectsTheCell()
    {
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QSignalSpy range(m_plot, &TableSurfacePlot::cellRangeClicked);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, vertexPoint(2, 1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0), (QVariantList{2, 1}));
        // About 14 pixels away from the vertex still picks it: a click need not hit a vertex
        // exactly.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, vertexPoint(0, 2) + QPoint(10, 10));
        QCOMPARE(clicked.at(1), (QVariantList{0, 2}));
        // Off the surface, and with the right button: nothing.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, {5, 5});
        QTest::mouseClick(m_view.get(), Qt::RightButton, {}, vertexPoint(1, 1));
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(range.count(), 0);
    }

    // Picked at the press point: 4 pixels is still a click, 5 is a turn.
    void clickToleratesFourPixels_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("click");
        QTest::newRow("4 across") << QPoint(4, 0) << true;
        // The straight distance here is about 5.7 pixels and it is still a click, while 5 along
        // one axis is not. The limit therefore holds for each axis separately.
        QTest::newRow("4 and 4") << QPoint(-4, 4) << true;
        QTest::newRow("5 across") << QPoint(5, 0) << false;
        QTest::newRow("5 up") << QPoint(0, -5) << false;
    }

    void clickToleratesFourPixels()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, click);
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QSignalSpy turned(m_plot, &TableSurfacePlot::rotationChanged);
        // Taken before the press, because the move turns the surface and the vertex with it.
        const QPoint at = vertexPoint(1, 1);
        press(at);
        move(at + offset);
        release(at + offset);
        QCOMPARE(clicked.count(), click ? 1 : 0);
        if (click)
            QCOMPARE(clicked.at(0), (QVariantList{1, 1}));
        // A drag move signals even when the angle stays the same: "5 up" has no horizontal step
        // and is still expected to send one rotationChanged. The property setter, in contrast, is
        // silent without a change.
        QCOMPARE(turned.count(), 1);
        QCOMPARE(m_plot->rotation(), -0.35 * offset.x());
    }

    void shiftClickSelectsARange()
    {
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QSignalSpy range(m_plot, &TableSurfacePlot::cellRangeClicked);
        // Before any plain click Shift+click is a plain click and sets the anchor.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, vertexPoint(2, 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(range.count(), 0);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, vertexPoint(0, 1));
        QCOMPARE(range.count(), 1);
        // The arguments are column and row of one corner, then of the other: the clicked cell (0,
        // 1) with the anchor (2, 2) gives 0, 1, 2, 2.
        QCOMPARE(range.at(0), (QVariantList{0, 1, 2, 2}));
        // The anchor stays.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, vertexPoint(1, 2));
        QCOMPARE(range.at(1), (QVariantList{1, 2, 2, 2}));
        QCOMPARE(clicked.count(), 1);
        // Changing the model keeps it too.
        m_plot->set_model(nullptr);
        m_plot->set_model(m_model.get());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, vertexPoint(0, 0));
        QCOMPARE(range.at(2), (QVariantList{0, 0, 2, 2}));
    }

    // From the side the middle column's vertices of value fraction 0.5 all
    // project onto the centre: the one nearer to the viewer wins.
    void equalDistanceNearerWins_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("row");
        QTest::newRow("row 1 in front") << 0.0 << 1;
        QTest::newRow("turned: row 0 in front") << 180.0 << 0;
    }

    void equalDistanceNearerWins()
    {
        QFETCH(double, rotation);
        QFETCH(int, row);
        QStandardItemModel model;
        // Column 1 holds 5 in a range of 0..10, which puts both its vertices at half height.
        surfacetest::fillModel(model, {0, 1, 2}, {0, 1}, {{0, 0}, {5, 5}, {10, 10}});
        m_plot->set_model(&model);
        m_plot->set_elevation(0);
        m_plot->set_rotation(rotation);
        // These two checks secure the premise: both vertices fall on the same pixel. Otherwise the
        // click would be decided by distance and not by depth.
        QCOMPARE(vertexPoint(1, 0), QPoint(200, 200));
        QCOMPARE(vertexPoint(1, 1), QPoint(200, 200));
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, {200, 200});
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0), (QVariantList{1, row}));
    }

    // A single row is drawn as two; either reports row 0.
    void singleRowReportsRowZero()
    {
        QStandardItemModel model;
        surfacetest::fillModel(model, {0, 1, 2}, {5}, {{1}, {2}, {3}});
        m_plot->set_model(&model);
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, vertexPoint(2, 0));
        // Row 1 exists in the expanded grid alone, so it has to be mapped back to the model's row
        // before it is reported.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, vertexPoint(1, 1));
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(0), (QVariantList{2, 0}));
        QCOMPARE(clicked.at(1), (QVariantList{1, 0}));
    }

    // span / 600 per pixel upwards, shown at once, the model's values back
    // on release.
    void pressAndHoldThenDrag()
    {
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        QSignalSpy dragged(m_plot, &TableSurfacePlot::cellValueDragged);
        QSignalSpy finished(m_plot, &TableSurfacePlot::cellValueDragFinished);
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        QSignalSpy turned(m_plot, &TableSurfacePlot::rotationChanged);
        const QPoint at = vertexPoint(1, 1);
        startValueDrag(1, 1, started);
        QCOMPARE(started.at(0), (QVariantList{1, 1}));
        QCOMPARE(m_plot->cursor().shape(), Qt::SplitVCursor);

        move(at + QPoint(0, -6));
        QCOMPARE(dragged.count(), 1);
        QCOMPARE(dragged.at(0).at(0).toInt(), 1);
        QCOMPARE(dragged.at(0).at(1).toInt(), 1);
        // The span is 8 (values 0..8), so 6 pixels up give 8 / 600 * 6 = 0.08, and the preview
        // shows 4.08.
        QCOMPARE(dragged.at(0).at(2).toDouble(), 8.0 / 600 * 6);
        QCOMPARE(published().cellValues[1][1], 4.0f + float(8.0 / 600 * 6));
        move(at + QPoint(0, -3));
        // Each delta counts from the previous move and not from the press: going from 6 to 3
        // pixels above the start is 3 pixels down, so -0.04. A receiver has to add them up.
        QCOMPARE(dragged.at(1).at(2).toDouble(), -8.0 / 600 * 3);
        QCOMPARE(turned.count(), 0);

        release(at + QPoint(0, -3));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), (QVariantList{1, 1}));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(m_plot->cursor().shape(), Qt::ArrowCursor);
        // Nobody wrote the deltas into the model here, so reading it again on release brings back
        // 4.
        QCOMPARE(published().cellValues[1][1], 4.0f);
    }

    // All cells equal: the span counts as 1.
    void dragOnAFlatTable()
    {
        QStandardItemModel model;
        surfacetest::fillModel(model, {0, 1}, {0, 1}, {{2, 2}, {2, 2}});
        m_plot->set_model(&model);
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        QSignalSpy dragged(m_plot, &TableSurfacePlot::cellValueDragged);
        const QPoint at = vertexPoint(0, 1);
        startValueDrag(0, 1, started);
        move(at + QPoint(0, -6));
        // With a span of 1, 6 pixels give 0.01. Using the true span of 0 would make every delta 0,
        // and a flat table could not be edited by dragging.
        QCOMPARE(dragged.at(0).at(2).toDouble(), 6.0 / 600);
        // The preview moved the range: 2 .. 2.01.
        QCOMPARE(published().maxValue, 2.0f + float(6.0 / 600));
        release(at);
    }

    void modelChangeDuringDragShownOnRelease()
    {
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        startValueDrag(1, 1, started);
        m_model->setData(m_model->index(0, 0), 100);
        // A reload now would overwrite the preview under the pointer. The change is not lost: the
        // release reads the model.
        QVERIFY(!timer("reloadTimer")->isActive());
        QCOMPARE(published().cellValues[0][0], 0.0f);
        release(vertexPoint(1, 1));
        QCOMPARE(published().cellValues[0][0], 100.0f);
    }

    // The model shrank under the drag: nothing changes locally, the delta
    // still leaves.
    void dragOnACellThatIsGone()
    {
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        QSignalSpy dragged(m_plot, &TableSurfacePlot::cellValueDragged);
        QSignalSpy finished(m_plot, &TableSurfacePlot::cellValueDragFinished);
        const QPoint at = vertexPoint(2, 2);
        startValueDrag(2, 2, started);
        QStandardItemModel small;
        surfacetest::fillModel(small, {0, 1}, {0, 1}, {{1, 2}, {3, 4}});
        // Replacing the model does not end the drag, so cell (2, 2) now lies outside the 2 x 2
        // table and must not be used as an index into it.
        m_plot->set_model(&small);
        move(at + QPoint(0, -10));
        QCOMPARE(dragged.count(), 1);
        QCOMPARE(dragged.at(0).at(0).toInt(), 2);
        // The span comes from the new table: 1..4 is 3, and 10 pixels give 0.05.
        QCOMPARE(dragged.at(0).at(2).toDouble(), 3.0 / 600 * 10);
        QCOMPARE(published().cellValues, (QList<QList<float>>{{1, 2}, {3, 4}}));
        release(at);
        QCOMPARE(finished.at(0), (QVariantList{2, 2}));
    }

    void holdNeedsACellAndAStillPointer()
    {
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        // Off the surface no hold starts.
        press({5, 5});
        QVERIFY(!timer("holdTimer")->isActive());
        release({5, 5});
        // Six pixels keep it, seven cancel it.
        const QPoint at = vertexPoint(0, 0);
        press(at);
        // The hold allows more than a click does: at 5 or 6 pixels the release is no longer a
        // click, yet the hold can still start a drag.
        move(at + QPoint(6, 0));
        QVERIFY(timer("holdTimer")->isActive());
        // The pointer moved one pixel since the last event. It is the 7 pixels from the press
        // point that cancel the hold.
        move(at + QPoint(7, 0));
        QVERIFY(!timer("holdTimer")->isActive());
        release(at + QPoint(7, 0));
        // Data gone before the timeout: no drag.
        press(at);
        m_plot->set_model(nullptr);
        // The signal arrives whether or not the hold timer still runs, so the handler itself has
        // to notice that there is no data left.
        fire("holdTimer");
        QCOMPARE(started.count(), 0);
        release(at);
        QCOMPARE(m_plot->cursor().shape(), Qt::ArrowCursor);
    }

    // Another button pressed during a drag ends it, announced once.
    void secondButtonEndsTheDrag()
    {
        QSignalSpy started(m_plot, &TableSurfacePlot::cellValueDragStarted);
        QSignalSpy finished(m_plot, &TableSurfacePlot::cellValueDragFinished);
        const QPoint at = vertexPoint(1, 1);
        startValueDrag(1, 1, started);
        press(at, Qt::RightButton);
        QCOMPARE(finished.count(), 1);
        // Neither this release nor the left one after it may announce the end again.
        release(at, Qt::RightButton);
        release(at);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_plot->cursor().shape(), Qt::ArrowCursor);
    }

    // 0.35 degrees per pixel; beyond +-360 wrapped once per move.
    void turningAndTilting_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("elevation");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<double>("turned");
        QTest::addColumn<double>("tilted");
        // 43 pixels to the left add 15.05: 349.95 becomes 365, and taking off 360 leaves 5.
        QTest::newRow("350 by 15 gives 5") << 349.95 << 45.0 << QPoint(-43, 0) << 5.0 << 45.0;
        QTest::newRow("355 by 4 gives 359") << 354.8 << 45.0 << QPoint(-12, 0) << 359.0 << 45.0;
        // 20 pixels to the right take off 7: -355 becomes -362, which wraps to -2.
        QTest::newRow("below -360 wrapped") << -355.0 << 45.0 << QPoint(20, 0) << -2.0 << 45.0;
        // 20 pixels down lower the elevation by 7; the same 0.35 applies to both axes.
        QTest::newRow("dragged down towards the side") << 0.0 << 45.0 << QPoint(0, 20) << 0.0 << 38.0;
        QTest::newRow("up clamped at 90") << 0.0 << 80.0 << QPoint(0, -100) << 0.0 << 90.0;
        QTest::newRow("down clamped at 0") << 0.0 << 10.0 << QPoint(0, 100) << 0.0 << 0.0;
    }

    void turningAndTilting()
    {
        QFETCH(double, rotation);
        QFETCH(double, elevation);
        QFETCH(QPoint, step);
        QFETCH(double, turned);
        QFETCH(double, tilted);
        // Set before the spies exist, so that these writes are not counted.
        m_plot->set_rotation(rotation);
        m_plot->set_elevation(elevation);
        QSignalSpy rotationChanged(m_plot, &TableSurfacePlot::rotationChanged);
        QSignalSpy elevationChanged(m_plot, &TableSurfacePlot::elevationChanged);
        const QPoint from(200, 200);
        press(from);
        move(from + step);
        release(from + step);
        QCOMPARE(m_plot->rotation(), turned);
        QCOMPARE(m_plot->elevation(), tilted);
        // One move sends both signals once, even in the rows where one of the angles stays as it
        // was.
        QCOMPARE(rotationChanged.count(), 1);
        QCOMPARE(elevationChanged.count(), 1);
    }

    void rightDragAndWheelZoom()
    {
        QSignalSpy zoomed(m_plot, &TableSurfacePlot::zoomChanged);
        QSignalSpy clicked(m_plot, &TableSurfacePlot::cellClicked);
        press({200, 100}, Qt::RightButton);
        move({200, 150});
        release({200, 150}, Qt::RightButton);
        // 50 pixels down take off 0.2, that is 0.004 per pixel.
        QCOMPARE(m_plot->zoom(), 0.8);
        QCOMPARE(zoomed.count(), 1);
        QCOMPARE(clicked.count(), 0);

        wheel(240);
        // One notch of 120 is worth 0.1, so 240 brings 0.8 back to 1.
        QCOMPARE(m_plot->zoom(), 1.0);
        wheel(-120);
        QCOMPARE(m_plot->zoom(), 0.9);
        m_plot->set_zoom(3.0);
        zoomed.clear();
        // At the limit it still signals.
        wheel(120);
        QCOMPARE(m_plot->zoom(), 3.0);
        // Unlike set_zoom(), which is silent when the clamped value equals the current one, the
        // wheel signals although the zoom stays at 3.
        QCOMPARE(zoomed.count(), 1);
    }
};

VIRELOOP_TEST_MAIN(TstTableSurfacePlot)
#include "tst_tablesurfaceplot.moc"
