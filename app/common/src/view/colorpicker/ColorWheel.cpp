/*
 * Draws the picker and turns pointer positions into a colour, both in coordinates whose origin is
 * the item's centre. A size change recomputes the cached radii, square and hue marker, which
 * painting and hit testing share, so what is drawn is what can be hit. A left press fixes the
 * mode, each pick while dragging rebuilds the colour and emits colorChanged, and the release emits
 * editFinished and clears the mode.
 */
#include "view/colorpicker/ColorWheel.h"

#include <QConicalGradient>
#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this distance from the centre a point has no direction.
constexpr double kCentreRadius = 1e-3;

double radiansToDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

ColorWheel::ColorWheel(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

void ColorWheel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

// Unlike setColor this signals even when the hue stays the same. Values outside 0 to 1 are
// clamped, since QColor rejects them.
void ColorWheel::setHue(double hue)
{
    m_color = QColor::fromHsvF(static_cast<float>(std::clamp(hue, 0.0, 1.0)), m_color.hsvSaturationF(),
                               m_color.valueF(), m_color.alphaF());
    emit colorChanged();
    update();
}

void ColorWheel::forceRepaint()
{
    update();
}

void ColorWheel::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    updateGeometry();
}

void ColorWheel::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}

void ColorWheel::updateGeometry()
{
    // A 200 by 200 item gives r = 100, radii of 99 and 75, a marker radius of 3 and a square
    // reaching about 50.4 from the centre on each side. Its corners lie 0.95 * 75 = 71.25 away, so
    // they stay clear of the ring.
    const double r = std::min(width(), height()) / 2.0;
    const double u = r * 0.01;
    m_outerRadius = r - 1;
    m_innerRadius = 0.75 * r;
    m_hueMarker =
        QPolygonF({QPointF(m_innerRadius, 3 * u), QPointF(m_innerRadius + 6 * u, 0), QPointF(m_innerRadius, -3 * u)});
    m_markerRadius = std::max(1.0, m_innerRadius * 0.04);
    const double s = std::cos(std::numbers::pi / 4) * m_innerRadius * 0.95;
    m_square = QRectF(-s, -s, 2 * s, 2 * s);
}

void ColorWheel::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(width() / 2.0, height() / 2.0);

    // The gradient runs counter-clockwise from three o'clock, the same direction in which pickHue
    // measures its angle.
    QConicalGradient hues(0, 0, 0);
    hues.setColorAt(0.0, QColor(255, 0, 0));
    hues.setColorAt(1.0 / 6, QColor(255, 255, 0));
    hues.setColorAt(1.0 / 3, QColor(0, 255, 0));
    hues.setColorAt(0.5, QColor(0, 255, 255));
    hues.setColorAt(2.0 / 3, QColor(0, 0, 255));
    hues.setColorAt(5.0 / 6, QColor(255, 0, 255));
    hues.setColorAt(1.0, QColor(255, 0, 0));
    QPainterPath ring;
    ring.addEllipse(QPointF(), m_outerRadius, m_outerRadius);
    // Under the path's default odd-even fill the inner circle becomes a hole, leaving only the
    // ring.
    ring.addEllipse(QPointF(), m_innerRadius, m_innerRadius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(hues);
    painter->drawPath(ring);

    // An achromatic colour has no hue: the square shows red for it.
    const float hue = std::max(0.0f, m_color.hsvHueF());
    // Two layers make up the square: white to the pure hue from left to right, then transparent to
    // black from top to bottom.
    QLinearGradient saturation(m_square.topLeft(), m_square.topRight());
    saturation.setColorAt(0, QColor::fromHsvF(hue, 0, 1));
    saturation.setColorAt(1, QColor::fromHsvF(hue, 1, 1));
    painter->setBrush(saturation);
    painter->drawRect(m_square);
    QLinearGradient value(m_square.topLeft(), m_square.bottomLeft());
    value.setColorAt(0, Qt::transparent);
    value.setColorAt(1, Qt::black);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(value);
    painter->drawRect(m_square);

    painter->save();
    // Positive angles turn clockwise in Qt, hence the minus: a hue of 0.25 turns the marker by -90
    // degrees, to the top.
    painter->rotate(-std::round(hue * 360.0f));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(m_hueMarker);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(QPointF(m_innerRadius + 1, 0), QPointF(m_outerRadius, 0));
    painter->restore();

    // Saturation 1 and value 1 give half the width and minus half the height, the top right
    // corner, as y grows downwards.
    const QPointF marker(m_square.width() * (m_color.hsvSaturationF() - 0.5),
                         -m_square.height() * (m_color.valueF() - 0.5));
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(marker, m_markerRadius, m_markerRadius);
    // A white circle inside the black one keeps the marker visible on light and dark colours.
    painter->setPen(QPen(Qt::white, 1));
    painter->setBrush(m_color);
    painter->drawEllipse(marker, m_markerRadius - 1, m_markerRadius - 1);
}

QPointF ColorWheel::fromCentre(QPointF position) const
{
    return position - QPointF(width() / 2.0, height() / 2.0);
}

void ColorWheel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = fromCentre(event->position());
    const double distance = std::hypot(p.x(), p.y());
    if (distance > m_innerRadius && distance < m_outerRadius) {
        m_mode = PickMode::Ring;
        setCursor(Qt::ClosedHandCursor);
    } else if (m_square.contains(p)) {
        m_mode = PickMode::Square;
        setCursor(Qt::BlankCursor);
    } else {
        // A press in the gap between square and ring, or outside the ring, starts no drag, so its
        // release emits no editFinished.
        return;
    }
    pick(p);
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The mode from the press decides, not the position, so a drag may leave its part and still
    // pick.
    if (m_mode != PickMode::None && (event->buttons() & Qt::LeftButton))
        pick(fromCentre(event->position()));
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mode != PickMode::None)
        emit editFinished();
    m_mode = PickMode::None;
    setCursor(Qt::ArrowCursor);
}

void ColorWheel::pick(QPointF p)
{
    m_lastX = static_cast<float>(p.x());
    m_lastY = static_cast<float>(p.y());
    if (m_mode == PickMode::Ring)
        pickHue(p);
    else
        pickSaturationValue(p);
    emit colorChanged();
    update();
}

void ColorWheel::pickHue(QPointF p)
{
    const double distance = std::hypot(p.x(), p.y());
    // Through the centre the direction, and so the hue, is undefined.
    if (distance < kCentreRadius)
        return;
    // The arc cosine covers only 0 to 180 degrees, so the lower half, where y is positive, is
    // mirrored: (0, 50) gives 90 and then 270, a hue of 0.75. The clamp keeps rounding from
    // pushing the quotient past 1, where acos returns NaN.
    double angle = radiansToDegrees(std::acos(std::clamp(p.x() / distance, -1.0, 1.0)));
    if (p.y() > 0)
        angle = 360.0 - angle;
    if (angle >= 360.0)
        angle -= 360.0;
    m_color = QColor::fromHsvF(static_cast<float>(angle / 360.0), m_color.hsvSaturationF(), m_color.valueF(),
                               m_color.alphaF());
}

void ColorWheel::pickSaturationValue(QPointF p)
{
    const double x = std::clamp(p.x(), m_square.left(), m_square.right());
    // The sign is flipped so that up means brighter; the square's symmetry about the centre lets
    // top and bottom still serve as bounds. With a square from -50 to 50, the point (25, -50)
    // gives saturation 0.75 and value 1.
    const double y = std::clamp(-p.y(), m_square.top(), m_square.bottom());
    const double saturation = std::clamp(x / m_square.width() + 0.5, 0.0, 1.0);
    const double value = std::clamp(y / m_square.height() + 0.5, 0.0, 1.0);
    // Building the colour in HSV keeps its hue even at saturation or value 0, where an RGB colour
    // would lose it.
    m_color = QColor::fromHsvF(m_color.hsvHueF(), static_cast<float>(saturation), static_cast<float>(value),
                               m_color.alphaF());
}
