/*
 * Keeps the plot's state, fills it from an item model and turns mouse and wheel input into camera
 * moves, cell clicks and value edits. The state sits in m_shared behind a mutex; a change is made
 * under the lock, and the repaint and signals follow once it is released. Model signals start a
 * short timer whose end replaces the whole table. A press near a vertex starts the hold timer: if
 * it runs out, the press becomes a value drag, otherwise moving turns the camera and a release in
 * place is a click. A value drag changes the shared table as a preview and announces each step; at
 * its end the model is read again.
 */
#include "view/surfaceplot/TableSurfacePlot.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "view/surfaceplot/SurfacePlotRenderer.h"
#include "view/surfaceplot/TableSurfacePlotOverlay.h"

namespace {

constexpr int kHoldMs = 250;
constexpr int kReloadMs = 16;
// Pick radii in item pixels: a hold may start farther from a vertex than a click may select one.
constexpr float kPressRadius = 28.0f;
constexpr float kClickRadius = 18.0f;
constexpr double kDegreesPerPixel = 0.35;
constexpr double kZoomPerPixel = 0.004;
constexpr double kZoomPerNotch = 0.1;
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 3.0;

// Two NaNs are equal; otherwise equal within a 10^12th of 1 + the value.
bool sameDouble(double a, double b)
{
    // Without this, setting NaN over NaN, the initial state of the active values, would count as a
    // change and notify each time.
    if (std::isnan(a) && std::isnan(b))
        return true;
    const double x = 1.0 + a;
    const double y = 1.0 + b;
    // The 1 added on both sides keeps the test usable around 0: 0 and 1e-13 give 1 >= 0.1 and
    // count as equal. With one NaN the comparison is false, so the values differ.
    return std::min(std::abs(x), std::abs(y)) >= 1e12 * std::abs(x - y);
}

template <typename T>
bool sameValue(const T& a, const T& b)
{
    // The tolerance is for doubles; indices and captions are compared exactly.
    if constexpr (std::is_same_v<T, double>)
        return sameDouble(a, b);
    else
        return a == b;
}

// Header and cell values that are not finite numbers count as 0.
float numberOf(const QVariant& value)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    // A NaN or infinity would otherwise spread into the value range and the axis fractions, and so
    // into every vertex.
    return ok && std::isfinite(number) ? number : 0.0f;
}

double clampedZoom(double zoom)
{
    // std::clamp passes NaN through, so it is caught first and becomes the smallest zoom.
    return std::isnan(zoom) ? kMinZoom : std::clamp(zoom, kMinZoom, kMaxZoom);
}

} // namespace

TableSurfacePlot::TableSurfacePlot(QQuickItem* parent)
    : RhiItem(parent)
    , m_shared(std::make_shared<SurfacePlotSharedData>())
    , m_holdTimer(this)
    , m_reloadTimer(this)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(false);
    setAlphaBlending(true);
    // The overlay reads the same shared record. It has to exist before the first repaint or
    // geometry change, as both use it without a check.
    m_overlay = new TableSurfacePlotOverlay(m_shared, this);

    m_holdTimer.setObjectName(QStringLiteral("holdTimer"));
    // Both timers fire once per start; a hold or reload needs a new event to begin again.
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &TableSurfacePlot::onHoldTimeout);
    m_reloadTimer.setObjectName(QStringLiteral("reloadTimer"));
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(kReloadMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, &TableSurfacePlot::reloadFromModel);
}

TableSurfacePlot::~TableSurfacePlot()
{
    // Drops the model's connections while the members they use still exist. If a model was set,
    // this also publishes an empty table and emits modelChanged.
    set_model(nullptr);
}

double TableSurfacePlot::rotation() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->state.camera.rotation;
}

double TableSurfacePlot::elevation() const
{
    QMutexLocker lock(&m_shared->mutex);
    // Stored as -90..0 for the matrix but shown to the outside as 0..90: a stored -30 reads as 60.
    // set_elevation does the reverse.
    return m_shared->state.camera.elevation + 90.0;
}

double TableSurfacePlot::zoom() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->state.camera.zoom;
}

int TableSurfacePlot::selX1() const
{
    return read(&SurfacePlotState::selX1);
}

int TableSurfacePlot::selY1() const
{
    return read(&SurfacePlotState::selY1);
}

int TableSurfacePlot::selX2() const
{
    return read(&SurfacePlotState::selX2);
}

int TableSurfacePlot::selY2() const
{
    return read(&SurfacePlotState::selY2);
}

QString TableSurfacePlot::captionX() const
{
    return read(&SurfacePlotState::captionX);
}

QString TableSurfacePlot::captionY() const
{
    return read(&SurfacePlotState::captionY);
}

double TableSurfacePlot::activeX() const
{
    return read(&SurfacePlotState::activeX);
}

double TableSurfacePlot::activeY() const
{
    return read(&SurfacePlotState::activeY);
}

template <typename T>
T TableSurfacePlot::read(T SurfacePlotState::*field) const
{
    // The value is copied while the lock is held, so the caller gets no reference into the shared
    // state.
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->state.*field;
}

// Shared path of the property setters. The field must lie inside m_shared->state, as that is what
// the lock guards. An unchanged value returns false, with no repaint and no signal.
template <typename T>
bool TableSurfacePlot::store(T& field, const T& value, Repaint what, void (TableSurfacePlot::*notify)())
{
    {
        // The inner scope releases the lock before the signal: the mutex is not recursive, so a
        // slot that calls a getter would otherwise deadlock.
        QMutexLocker lock(&m_shared->mutex);
        if (sameValue(field, value))
            return false;
        field = value;
    }
    repaint(what);
    emit(this->*notify)();
    return true;
}

bool TableSurfacePlot::set_rotation(double rotation)
{
    // Stored as given; wrapping at a full turn happens while dragging.
    return store(m_shared->state.camera.rotation, rotation, Repaint::All, &TableSurfacePlot::rotationChanged);
}

bool TableSurfacePlot::set_elevation(double elevation)
{
    // NaN becomes 0, the side view. An input of 120 is limited to 90 and stored as 0, which looks
    // straight down.
    elevation = std::isnan(elevation) ? 0.0 : std::clamp(elevation, 0.0, 90.0);
    return store(m_shared->state.camera.elevation, elevation - 90.0, Repaint::All, &TableSurfacePlot::elevationChanged);
}

bool TableSurfacePlot::set_zoom(double zoom)
{
    return store(m_shared->state.camera.zoom, clampedZoom(zoom), Repaint::All, &TableSurfacePlot::zoomChanged);
}

bool TableSurfacePlot::set_selX1(int selX1)
{
    return store(m_shared->state.selX1, selX1, Repaint::All, &TableSurfacePlot::selX1Changed);
}

bool TableSurfacePlot::set_selY1(int selY1)
{
    return store(m_shared->state.selY1, selY1, Repaint::All, &TableSurfacePlot::selY1Changed);
}

bool TableSurfacePlot::set_selX2(int selX2)
{
    return store(m_shared->state.selX2, selX2, Repaint::All, &TableSurfacePlot::selX2Changed);
}

bool TableSurfacePlot::set_selY2(int selY2)
{
    return store(m_shared->state.selY2, selY2, Repaint::All, &TableSurfacePlot::selY2Changed);
}

bool TableSurfacePlot::set_captionX(const QString& captionX)
{
    // The renderer copies just the table and the camera, so a caption or a live value needs no new
    // surface frame.
    return store(m_shared->state.captionX, captionX, Repaint::OverlayOnly, &TableSurfacePlot::captionXChanged);
}

bool TableSurfacePlot::set_captionY(const QString& captionY)
{
    return store(m_shared->state.captionY, captionY, Repaint::OverlayOnly, &TableSurfacePlot::captionYChanged);
}

bool TableSurfacePlot::set_activeX(double activeX)
{
    return store(m_shared->state.activeX, activeX, Repaint::OverlayOnly, &TableSurfacePlot::activeXChanged);
}

bool TableSurfacePlot::set_activeY(double activeY)
{
    return store(m_shared->state.activeY, activeY, Repaint::OverlayOnly, &TableSurfacePlot::activeYChanged);
}

bool TableSurfacePlot::set_model(QAbstractItemModel* model)
{
    if (m_model == model)
        return false;
    // Binding comes first because the reload reads m_model, and the signal last so that slots
    // already find the new table. The reload is immediate here and does not wait for the timer.
    bindModel(model);
    reloadFromModel();
    emit modelChanged();
    return true;
}

void TableSurfacePlot::bindModel(QAbstractItemModel* model)
{
    // The old model's connections go first, so its later changes cannot trigger reloads of the new
    // one.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    m_modelConnections = {
        connect(model, &QAbstractItemModel::dataChanged, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::modelReset, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::layoutChanged, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::rowsInserted, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::columnsInserted, this, &TableSurfacePlot::scheduleReload),
        connect(model, &QAbstractItemModel::columnsRemoved, this, &TableSurfacePlot::scheduleReload),
        // The guarded pointer already reads null here: the model part is gone.
        connect(model, &QObject::destroyed, this,
                [this] {
                    // set_model(nullptr) would do nothing here, since m_model already compares
                    // equal to null; the steps are therefore taken one by one.
                    bindModel(nullptr);
                    reloadFromModel();
                    emit modelChanged();
                }),
    };
}

void TableSurfacePlot::reloadFromModel()
{
    // Built in a local table without the lock, because the model's methods may take long or call
    // back into this item.
    SurfaceTable table;
    const QAbstractItemModel* model = m_model;
    const int columns = model ? model->columnCount() : 0;
    const int rows = model ? model->rowCount() : 0;
    // Without a model, or with no rows or columns, the default table is published: empty and not
    // valid, so the surface disappears.
    if (columns >= 1 && rows >= 1) {
        table.columnValues.reserve(columns);
        for (int c = 0; c < columns; ++c)
            table.columnValues.append(numberOf(model->headerData(c, Qt::Horizontal, Qt::DisplayRole)));
        table.rowValues.reserve(rows);
        for (int r = 0; r < rows; ++r)
            table.rowValues.append(numberOf(model->headerData(r, Qt::Vertical, Qt::DisplayRole)));
        table.cellValues.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            QList<float> column;
            column.reserve(rows);
            // The model is asked by row and column but the result is stored by column first, so a
            // cell is later found at cellValues[c][r].
            for (int r = 0; r < rows; ++r)
                column.append(numberOf(model->data(model->index(r, c), Qt::DisplayRole)));
            table.cellValues.append(std::move(column));
        }
        surfaceplot::updateValueRange(table);
        table.valid = true;
    }
    {
        QMutexLocker lock(&m_shared->mutex);
        // The finished table is moved in as a whole; the render thread sees the old one or the new
        // one, not a mixture.
        m_shared->state.table = std::move(table);
    }
    repaint();
}

void TableSurfacePlot::scheduleReload()
{
    // A reload in the middle of a value drag would overwrite the preview. Nothing is lost, as
    // finishValueDrag reads the model in any case.
    if (m_valueDragActive)
        return;
    // Starting a running timer restarts it, so a burst of model signals leads to one reload, 16 ms
    // after the last of them.
    m_reloadTimer.start();
}

surfaceplot::CellPick TableSurfacePlot::pickCell(qreal x, qreal y, float radius) const
{
    SurfaceTable table;
    SurfaceCamera camera;
    {
        // Both are copied under one lock so that they belong together; the search over all
        // vertices then runs without holding up the render thread.
        QMutexLocker lock(&m_shared->mutex);
        table = m_shared->state.table;
        camera = m_shared->state.camera;
    }
    return surfaceplot::pickCell(table, camera, size(), {x, y}, radius);
}

void TableSurfacePlot::repaint(Repaint what)
{
    // The overlay is repainted in both cases, since its lines must follow the surface.
    if (what == Repaint::All)
        update();
    m_overlay->update();
}

void TableSurfacePlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    RhiItem::geometryChange(newGeometry, oldGeometry);
    m_overlay->setSize(newGeometry.size());
}

void TableSurfacePlot::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during a drag-to-edit ends it as a release
    // would, so that its end is always announced.
    if (m_valueDragActive)
        finishValueDrag();
    // Positions are cut to whole pixels, and later distances are measured between such whole
    // pixels.
    m_pressX = m_lastX = int(event->position().x());
    m_pressY = m_lastY = int(event->position().y());
    m_moved = false;
    m_valueDragActive = false;
    m_dragCol = m_dragRow = -1;
    // The hold timer starts for the left button near a vertex and for nothing else, so other
    // presses cannot become a value drag.
    if (event->button() == Qt::LeftButton && pickCell(m_pressX, m_pressY, kPressRadius).found)
        m_holdTimer.start();
    event->accept();
}

void TableSurfacePlot::onHoldTimeout()
{
    // Picked again, because a reload or a small move that turned the camera may have shifted the
    // vertices since the press.
    const surfaceplot::CellPick pick = pickCell(m_pressX, m_pressY, kPressRadius);
    if (!pick.found)
        return;
    // From here mouseReleaseEvent ends a drag even if the mouse never moved, so a completed hold
    // does not also count as a click.
    m_valueDragActive = true;
    m_dragCol = pick.col;
    m_dragRow = pick.row;
    setCursor(QCursor(Qt::SplitVCursor));
    emit cellValueDragStarted(pick.col, pick.row);
}

void TableSurfacePlot::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const int dx = x - m_lastX;
    const int dy = y - m_lastY;
    m_lastX = x;
    m_lastY = y;
    // More than 6 pixels from the press gives up the hold: an offset of (4, 4) gives 32 and keeps
    // it, (5, 4) gives 41 and stops it.
    if (m_holdTimer.isActive() && (x - m_pressX) * (x - m_pressX) + (y - m_pressY) * (y - m_pressY) > 36)
        m_holdTimer.stop();

    const Qt::MouseButtons buttons = event->buttons();
    if (m_valueDragActive && m_dragCol >= 0 && buttons.testFlag(Qt::LeftButton)) {
        m_moved = true;
        double delta = 0.0;
        {
            QMutexLocker lock(&m_shared->mutex);
            SurfaceTable& table = m_shared->state.table;
            double span = double(table.maxValue) - double(table.minValue);
            // A range that is almost flat would make the drag have no effect, so it counts as 1.
            if (span < 1e-6)
                span = 1.0;
            // The whole value range corresponds to 600 pixels, and moving up raises the value:
            // with a range of 300, 12 pixels up add 300 / 600 * 12 = 6.
            delta = span / 600.0 * double(-dy);
            // The local preview until the model has the edit.
            if (table.valid && m_dragCol < table.cellValues.size() && m_dragRow < table.cellValues[m_dragCol].size()) {
                table.cellValues[m_dragCol][m_dragRow] += float(delta);
                // The edited cell may now be the smallest or largest, so the colours and heights
                // of all cells can shift, and so can the step size of the next move.
                surfaceplot::updateValueRange(table);
            }
        }
        repaint();
        // The delta is that of this move alone, not the total since the drag began; a receiver has
        // to add each one up.
        emit cellValueDragged(m_dragCol, m_dragRow, delta);
    } else if (buttons.testFlag(Qt::LeftButton)) {
        // More than 4 pixels on either axis rules out a click. The camera turns even below that.
        if (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)
            m_moved = true;
        {
            QMutexLocker lock(&m_shared->mutex);
            SurfaceCamera& camera = m_shared->state.camera;
            camera.rotation -= kDegreesPerPixel * dx;
            // Limited in the stored -90..0 form, so the view stays between the side and straight
            // down.
            camera.elevation = std::clamp(camera.elevation - kDegreesPerPixel * dy, -90.0, 0.0);
            // Taking off a full turn leaves the view unchanged and keeps the angle from growing
            // without end: -361 becomes -1.
            if (camera.rotation < -360.0)
                camera.rotation += 360.0;
            else if (camera.rotation > 360.0)
                camera.rotation -= 360.0;
        }
        repaint();
        emit rotationChanged();
        emit elevationChanged();
    } else if (buttons.testFlag(Qt::RightButton)) {
        {
            QMutexLocker lock(&m_shared->mutex);
            SurfaceCamera& camera = m_shared->state.camera;
            // Moving up zooms in: 100 pixels add 0.4.
            camera.zoom = std::clamp(camera.zoom - kZoomPerPixel * dy, kMinZoom, kMaxZoom);
        }
        repaint();
        emit zoomChanged();
    }
    event->accept();
}

void TableSurfacePlot::finishValueDrag()
{
    unsetCursor();
    // Cleared before the signal below, so that a slot which edits the model can schedule a reload
    // again.
    m_valueDragActive = false;
    // The model's values replace the local preview.
    reloadFromModel();
    emit cellValueDragFinished(m_dragCol, m_dragRow);
}

void TableSurfacePlot::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped first, so that a press released early cannot turn into a value drag afterwards.
    m_holdTimer.stop();
    // Releasing any button ends the value drag, and such a release is not treated as a click.
    if (m_valueDragActive) {
        finishValueDrag();
    } else if (!m_moved && event->button() == Qt::LeftButton) {
        // Uses the press position and the smaller radius, so the click goes to the cell that was
        // aimed at despite a slight move.
        const surfaceplot::CellPick pick = pickCell(m_pressX, m_pressY, kClickRadius);
        if (pick.found) {
            // The anchor is the last cell clicked without an extended range. It stays put here, so
            // repeated Shift clicks stretch from the same corner. Anchor (4, 1) and pick (2, 3)
            // are reported as 2, 1, 4, 3, lower bounds first.
            if (event->modifiers().testFlag(Qt::ShiftModifier) && m_anchorCol >= 0 && m_anchorRow >= 0) {
                emit cellRangeClicked(std::min(m_anchorCol, pick.col), std::min(m_anchorRow, pick.row),
                                      std::max(m_anchorCol, pick.col), std::max(m_anchorRow, pick.row));
            } else {
                emit cellClicked(pick.col, pick.row);
                m_anchorCol = pick.col;
                m_anchorRow = pick.row;
            }
        }
    }
    event->accept();
}

void TableSurfacePlot::wheelEvent(QWheelEvent* event)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        SurfaceCamera& camera = m_shared->state.camera;
        // One wheel notch is 120 units of angleDelta and changes the zoom by 0.1; devices with
        // finer steps add a matching part of it.
        camera.zoom = std::clamp(camera.zoom + event->angleDelta().y() / 120.0 * kZoomPerNotch, kMinZoom, kMaxZoom);
    }
    repaint();
    emit zoomChanged();
    event->accept();
}

RhiItemRenderer* TableSurfacePlot::createRenderer()
{
    // The item keeps no pointer to the renderer; state reaches it through synchronize and the
    // shared record.
    return new SurfacePlotRenderer;
}
