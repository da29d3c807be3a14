#pragma once

#include <QColor>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QRectF>

// \brief A hue ring around a saturation/value square. A left press on the
// ring picks the hue, one in the square saturation and value; dragging
// keeps picking in the same part until the button is released.
class ColorWheel : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ColorWheel(QQuickItem* parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The hue (0 to 1) with the current saturation, value and alpha.
    Q_INVOKABLE void setHue(double hue);
    Q_INVOKABLE void forceRepaint();

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void editFinished();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class PickMode { None, Ring, Square };

    void updateGeometry();
    // The pointer position relative to the centre.
    [[nodiscard]] QPointF fromCentre(QPointF position) const;
    void pick(QPointF p);
    void pickHue(QPointF p);
    void pickSaturationValue(QPointF p);

    QColor m_color = QColor(255, 0, 0);
    PickMode m_mode = PickMode::None;
    float m_lastX = 0;
    float m_lastY = 0;
    double m_outerRadius = 0;
    double m_innerRadius = 0;
    double m_markerRadius = 1;
    QPolygonF m_hueMarker;
    QRectF m_square;
};
