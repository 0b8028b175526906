#pragma once

#include <QColor>
#include <QProxyStyle>

#include <initializer_list>

class QBrush;

// One line of a classic edge all round: its colour on the lit sides (top, left) and on the shaded
// ones (bottom, right).
struct EdgeRing {
    QColor lit;
    QColor shaded;
};

// Draws the lines of a classic edge round `part`, a rectangle of `widget`, from the outside in,
// then `fill` inside them when given: each line the device pixel ratio rounded wide, on the device
// pixels where the widget's outline falls, as the classic look draws them one pixel wide at a
// ratio of 1.
void DrawEdgeOnDevicePixels(QPainter& painter, const QRect& part, const QWidget& widget,
                            std::initializer_list<EdgeRing> rings, const QBrush* fill);

// Inside the first `lines` lines of such an edge round `part` of `widget`, at a device pixel ratio
// of `ratio`: the whole logical pixels that no line covers, the widget's position in its window
// deciding where the lines fall.
QRect InsideEdgeOnDevicePixels(const QRect& part, const QWidget& widget, qreal ratio, int lines);

// Whether the classic edges' colours of `colours` hardly show against its button face: on a dark
// face, and on a light one whose shaded colour stands out from it less than the classic palettes'
// own do (a high-contrast light theme's).
bool NeedsReadableBevels(const QPalette& colours);

// `colours` with the classic edges' colours (light, midlight, dark, shadow) made to stand out by
// 3:1 from the button face and the window. On a dark face the lit edges are in the caption's
// colour and the shaded ones a mid grey; on a light face the other way round, the dark edge in the
// caption's colour and the lit ones a mid grey: either way a raised edge still looks raised.
QPalette ReadableBevels(const QPalette& colours);

// The classic look of the window's controls and of the boxes. Where the usual lines would hardly
// show (on a dark button face, or a high-contrast light one), the default frame is drawn in the
// button text's colour and the bevels in colours that stand out from the face and the window.
class TClassicStyle : public QProxyStyle {
public:
    // Takes `classic`, the classic style itself.
    explicit TClassicStyle(QStyle* classic);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A button's icon lands on whole device pixels, as its pixmap is: the classic style would
    // stretch it over a whole number of logical pixels, which at a fractional device pixel ratio
    // resamples it and blurs pixel art. A scroll bar's arrows and slider have their edges as the
    // buttons have theirs.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // The error box's icon is the classic stop sign, drawn for the face as the buttons' glyphs are.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes a TClassicStyle the application's style, once, so that every window is drawn in it, the
// boxes included. Where Qt has no classic style, the application keeps its own.
void UseClassicStyle();
