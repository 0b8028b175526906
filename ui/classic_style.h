#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <initializer_list>

class QBrush;

// One line of a classic edge all round, by the palette's roles: on the lit sides (top, left) and
// on the shaded ones (bottom, right).
struct EdgeLine {
    QPalette::ColorRole lit;
    QPalette::ColorRole shaded;
};

// Draws a classic edge round `part`, a rectangle of `widget`, `lines` from the outside in, then
// `fill` inside them when given, in `colours` made readable where the classic ones would hardly
// show (ReadableBevels). At a device pixel ratio of 1 each line is the classic one pixel wide;
// elsewhere it is drawn on device pixels, the ratio rounded wide, where the widget's outline falls.
void DrawClassicEdge(QPainter& painter, const QRect& part, const QWidget& widget,
                     const QPalette& colours, std::initializer_list<EdgeLine> lines,
                     const QBrush* fill);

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
