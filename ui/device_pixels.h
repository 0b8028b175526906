#pragma once

#include <QColor>
#include <QRect>

#include <span>

class QBrush;
class QPainter;
class QPixmap;
class QTransform;
class QWidget;

// Paints in device pixels for as long as it lives: the painter's device transform is the identity
// meanwhile, whatever the device pixel ratio.
class OnDevicePixels {
public:
    explicit OnDevicePixels(QPainter& painter);
    ~OnDevicePixels();
    OnDevicePixels(const OnDevicePixels&) = delete;
    OnDevicePixels& operator=(const OnDevicePixels&) = delete;

private:
    QPainter& painter_;
};

// Draws `pixmap` one of its pixels to one device pixel, its top left on the device pixel nearest
// to `topLeft`, whatever the painter's scale: drawn into a logical rectangle instead, it would be
// resampled wherever its device size is not a whole number of logical pixels.
void DrawOnDevicePixels(QPainter& painter, QPoint topLeft, const QPixmap& pixmap);

// Whether the painter draws one logical pixel to one device pixel, where the classic look's own
// lines are exact.
bool IsUnscaled(const QPainter& painter);

// How wide a line of one logical pixel is drawn on device pixels: the ratio rounded, at least 1.
int LineWidth(qreal ratio);
int LineWidth(const QPainter& painter);

// The device pixels of `part`, a rectangle of `widget` (or of the painter when there is none),
// with the painter's transform: the widget's outline rounded to device pixels, inset from it by as
// many lines `u` wide as `part` is inset by logical pixels, so that nested lines lie as the classic
// style lays them out.
QRect DevicePart(const QPainter& painter, const QRect& part, const QWidget* widget, int u);

// One line of a classic edge all round: its colour on the lit sides (top, left) and on the shaded
// ones (bottom, right).
struct EdgeRing {
    QColor lit;
    QColor shaded;
};

// Draws the rings of a classic edge round `part`, a rectangle of `widget` (or of the painter when
// there is none), from the outside in, then `fill` inside them when given: each line the device
// pixel ratio rounded wide, on the device pixels where the widget's outline falls, as the classic
// look draws them one pixel wide at a ratio of 1.
void DrawRingsOnDevicePixels(QPainter& painter, const QRect& part, const QWidget* widget,
                             std::span<const EdgeRing> rings, const QBrush* fill);

// Inside the first `lines` lines of such an edge round `part` of `widget`, at a device pixel ratio
// of `ratio`: the whole logical pixels that no line covers, the widget's position in its window
// deciding where the lines fall.
QRect InsideEdgeOnDevicePixels(const QRect& part, const QWidget& widget, qreal ratio, int lines);
