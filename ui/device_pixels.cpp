/*
 * Draws edges and pixmaps on whole device pixels, so that lines stay sharp and even at fractional
 * device pixel ratios. A rectangle is first mapped through the painter's device transform and
 * rounded; OnDevicePixels then makes that transform the identity while the drawing runs. The
 * mapping must come first, since afterwards the painter no longer knows the logical coordinates.
 * InsideEdgeOnDevicePixels repeats the same rounding without a painter, so layout agrees with what
 * is drawn.
 */
#include "ui/device_pixels.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Only the outer rectangle is rounded; the part's distance from it counts `u` device pixels per
// logical pixel, so nested edges meet without gaps. With a widget, `toDevice` must map that
// widget's own coordinates. At ratio 1.5 with `u` 2, a widget 100 wide covers 0 to 149, and a part
// inset by 1 covers 2 to 147.
QRect DevicePart(const QTransform& toDevice, const QRect& part, const QWidget* widget, int u) {
    const QRect outer = widget != nullptr ? widget->rect() : part;
    const QRectF mapped = toDevice.mapRect(QRectF(outer));
    return QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                 QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1))
        .adjusted((part.left() - outer.left()) * u, (part.top() - outer.top()) * u,
                  (part.right() - outer.right()) * u, (part.bottom() - outer.bottom()) * u);
}

// The rings of `r`, in device pixels, from the outside in, each `u` wide, as the classic shades
// draw them one pixel wide: the lit lines stop one line short of the far corners, which the shaded
// lines take; then `fill` inside when given.
void DrawRings(QPainter& painter, QRect r, int u, std::span<const EdgeRing> rings,
               const QBrush* fill) {
    bool first = true;
    for (const EdgeRing& ring : rings) {
        // The first ring may use up the whole rectangle, but a later one must leave something
        // inside it. Stopping here skips the fill too.
        if (first ? (r.width() < 2 * u || r.height() < 2 * u)
                  : (r.width() <= 2 * u || r.height() <= 2 * u)) {
            return;
        }
        first = false;
        painter.fillRect(QRect(r.left(), r.top(), r.width() - u, u), ring.lit);
        painter.fillRect(QRect(r.left(), r.top(), u, r.height() - u), ring.lit);
        painter.fillRect(QRect(r.left(), r.bottom() + 1 - u, r.width(), u), ring.shaded);
        painter.fillRect(QRect(r.right() + 1 - u, r.top(), u, r.height()), ring.shaded);
        r.adjust(u, u, -u, -u);
    }
    if (fill != nullptr) {
        painter.fillRect(r, *fill);
    }
}

} // namespace

// Qt applies the left factor first, so the inverse cancels both the world transform and whatever
// the painter applies after it.
OnDevicePixels::OnDevicePixels(QPainter& painter) : painter_(painter) {
    painter_.save();
    // The world transform that makes the device transform the identity.
    painter_.setWorldTransform(painter_.deviceTransform().inverted() * painter_.worldTransform());
}

OnDevicePixels::~OnDevicePixels() {
    painter_.restore();
}

void DrawOnDevicePixels(QPainter& painter, QPoint topLeft, const QPixmap& pixmap) {
    const QPointF at = painter.deviceTransform().map(QPointF(topLeft));
    const OnDevicePixels onDevice(painter);
    // The ratio is changed on a copy, so the caller's pixmap keeps its own.
    QPixmap devicePixels = pixmap;
    devicePixels.setDevicePixelRatio(1.0);
    painter.drawPixmap(QPoint(qRound(at.x()), qRound(at.y())), devicePixels);
}

bool IsUnscaled(const QPainter& painter) {
    return painter.device()->devicePixelRatio() == 1.0;
}

// Ratio 1.25 gives 1 and 1.5 gives 2; a line never vanishes below 0.5.
int LineWidth(qreal ratio) {
    return std::max(1, qRound(ratio));
}

int LineWidth(const QPainter& painter) {
    return LineWidth(painter.device()->devicePixelRatio());
}

QRect DevicePart(const QPainter& painter, const QRect& part, const QWidget* widget, int u) {
    return DevicePart(painter.deviceTransform(), part, widget, u);
}

void DrawRingsOnDevicePixels(QPainter& painter, const QRect& part, const QWidget* widget,
                             std::span<const EdgeRing> rings, const QBrush* fill) {
    const int u = LineWidth(painter);
    const QRect r = DevicePart(painter, part, widget, u);
    const OnDevicePixels onDevice(painter);
    DrawRings(painter, r, u, rings, fill);
}

QRect InsideEdgeOnDevicePixels(const QRect& part, const QWidget& widget, qreal ratio, int lines) {
    const QPointF at = QPointF(widget.mapTo(widget.window(), QPoint())) * ratio;
    const QTransform toDevice(ratio, 0, 0, ratio, at.x(), at.y());
    const int u = LineWidth(ratio);
    const QRect inside = DevicePart(toDevice, part, &widget, u)
                             .adjusted(lines * u, lines * u, -lines * u, -lines * u);
    const QRectF logical = toDevice.inverted().mapRect(QRectF(inside));
    // Within rounding of the division, a whole logical pixel is one.
    constexpr double Rounding = 1e-6;
    // Rounding goes inwards, so the result never touches the edge: at ratio 1.5, a left side at
    // device pixel 4 is 2.67 and becomes 3.
    const auto up = [](qreal v) { return static_cast<int>(std::ceil(v - Rounding)); };
    const auto down = [](qreal v) { return static_cast<int>(std::floor(v + Rounding)); };
    return QRect(QPoint(up(logical.left()), up(logical.top())),
                 QPoint(down(logical.right()) - 1, down(logical.bottom()) - 1));
}
