#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "platform/RhiItem.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/SurfacePlotSharedData.h"

class TableSurfacePlotOverlay;

// \brief A numeric table (a value for every pair of column and row header
// value) drawn as an interactive 3-D surface.
//
// The left button turns and tilts, the right button and the wheel zoom; a
// click selects a cell, Shift+click a range from the last clicked cell, and
// press-and-hold then a vertical drag edits a cell. The item never writes its
// model: selections and edits leave as signals. Data, camera, selection,
// captions and live values are published in one shared record that the GPU
// renderer and the painted overlay read.
//
// `rotation` here is the surface's turn about its value axis; it replaces
// the item rotation of QQuickItem, so the item itself never turns.
class TableSurfacePlot : public RhiItem
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE set_model NOTIFY modelChanged)
    Q_PROPERTY(double rotation READ rotation WRITE set_rotation NOTIFY rotationChanged)
    Q_PROPERTY(double elevation READ elevation WRITE set_elevation NOTIFY elevationChanged)
    Q_PROPERTY(double zoom READ zoom WRITE set_zoom NOTIFY zoomChanged)
    Q_PROPERTY(int selX1 READ selX1 WRITE set_selX1 NOTIFY selX1Changed)
    Q_PROPERTY(int selY1 READ selY1 WRITE set_selY1 NOTIFY selY1Changed)
    Q_PROPERTY(int selX2 READ selX2 WRITE set_selX2 NOTIFY selX2Changed)
    Q_PROPERTY(int selY2 READ selY2 WRITE set_selY2 NOTIFY selY2Changed)
    Q_PROPERTY(QString captionX READ captionX WRITE set_captionX NOTIFY captionXChanged)
    Q_PROPERTY(QString captionY READ captionY WRITE set_captionY NOTIFY captionYChanged)
    Q_PROPERTY(double activeX READ activeX WRITE set_activeX NOTIFY activeXChanged)
    Q_PROPERTY(double activeY READ activeY WRITE set_activeY NOTIFY activeYChanged)

public:
    explicit TableSurfacePlot(QQuickItem* parent = nullptr);
    ~TableSurfacePlot() override;

    [[nodiscard]] QAbstractItemModel* model() const { return m_model; }
    [[nodiscard]] double rotation() const;
    // 0 (straight down) .. 90 (from the side).
    [[nodiscard]] double elevation() const;
    [[nodiscard]] double zoom() const;
    [[nodiscard]] int selX1() const;
    [[nodiscard]] int selY1() const;
    [[nodiscard]] int selX2() const;
    [[nodiscard]] int selY2() const;
    [[nodiscard]] QString captionX() const;
    [[nodiscard]] QString captionY() const;
    [[nodiscard]] double activeX() const;
    [[nodiscard]] double activeY() const;

    // The record shared with the renderer and the overlay.
    [[nodiscard]] const std::shared_ptr<SurfacePlotSharedData>& sharedData() const { return m_shared; }

    // The cell whose vertex is drawn nearest to (x, y) in item pixels, within
    // radius.
    [[nodiscard]] surfaceplot::CellPick pickCell(qreal x, qreal y, float radius) const;

    Q_SLOT bool set_model(QAbstractItemModel* model);
    // Unwrapped; values that differ by less than a 10^12th are the same.
    Q_SLOT bool set_rotation(double rotation);
    // Clamped to 0..90; NaN becomes 0.
    Q_SLOT bool set_elevation(double elevation);
    // Clamped to 0.5..3; NaN becomes 0.5.
    Q_SLOT bool set_zoom(double zoom);
    Q_SLOT bool set_selX1(int selX1);
    Q_SLOT bool set_selY1(int selY1);
    Q_SLOT bool set_selX2(int selX2);
    Q_SLOT bool set_selY2(int selY2);
    Q_SLOT bool set_captionX(const QString& captionX);
    Q_SLOT bool set_captionY(const QString& captionY);
    Q_SLOT bool set_activeX(double activeX);
    Q_SLOT bool set_activeY(double activeY);

    // Reads headers and cells of the model and publishes them.
    Q_SLOT void reloadFromModel();
    // Coalesces model changes into one reload 16 ms after the last; ignored
    // while a drag-to-edit runs.
    Q_SLOT void scheduleReload();

signals:
    void modelChanged();
    void rotationChanged();
    void elevationChanged();
    void zoomChanged();
    void selX1Changed();
    void selY1Changed();
    void selX2Changed();
    void selY2Changed();
    void captionXChanged();
    void captionYChanged();
    void activeXChanged();
    void activeYChanged();
    void cellClicked(int col, int row);
    void cellRangeClicked(int col1, int row1, int col2, int row2);
    void cellValueDragStarted(int col, int row);
    // delta: the change of this move alone.
    void cellValueDragged(int col, int row, double delta);
    void cellValueDragFinished(int col, int row);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    RhiItemRenderer* createRenderer() override;

private:
    enum class Repaint { OverlayOnly, All };

    // Stores the model, connects its change signals; the model destroyed
    // reads as none.
    void bindModel(QAbstractItemModel* model);
    void onHoldTimeout();
    // Ends a drag-to-edit: cursor back, model reloaded, end announced.
    void finishValueDrag();
    void repaint(Repaint what = Repaint::All);
    template <typename T>
    T read(T SurfacePlotState::*field) const;
    // Writes a field of the shared record under its mutex; when it changed,
    // repaints and emits notify.
    template <typename T>
    bool store(T& field, const T& value, Repaint what, void (TableSurfacePlot::*notify)());

    std::shared_ptr<SurfacePlotSharedData> m_shared;
    TableSurfacePlotOverlay* m_overlay = nullptr;
    // Not owned; QML may destroy it first.
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_moved = false;
    int m_anchorCol = -1;
    int m_anchorRow = -1;
    bool m_valueDragActive = false;
    int m_dragCol = -1;
    int m_dragRow = -1;
    QTimer m_holdTimer;
    QTimer m_reloadTimer;
};
