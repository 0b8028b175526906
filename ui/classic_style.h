#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <functional>
#include <initializer_list>

class QStyleOptionButton;

// One line of a classic edge all round, by the palette's roles: on the lit sides (top, left) and
// on the shaded ones (bottom, right).
struct EdgeLine {
    QPalette::ColorRole lit;
    QPalette::ColorRole shaded;
};

// What an edge borders, which decides the colours it takes where the classic ones would hardly
// show.
enum class EdgeKind {
    // A panel's or a button's bevel: ReadableBevels.
    Bevel,
    // A default button's frame: in the caption's colour, as the caption stands out.
    DefaultFrame,
    // An entry's frame, its inner shaded line in the window's colour: readable against the entry's
    // own ground too.
    Entry,
    // A scroll bar's arrow or slider, over the classic style's: readable on a dark face only, a
    // high-contrast light one keeping the classic colours.
    ScrollBarPart,
};

// What fills an edge, by the palette's role: its brush, or its colour in `style`.
struct EdgeFill {
    QPalette::ColorRole role = QPalette::NoRole;
    Qt::BrushStyle style = Qt::SolidPattern;
};

// Qt's own drawing of an edge.
using ClassicDrawing = std::function<void()>;

// The one entry for the classic look's edges, which makes both choices for each. Its colours: the
// classic ones of `palette`, or where they would hardly show (NeedsReadableBevels) ones that stand
// out, as `kind` has them. Its drawing: at a device pixel ratio of 1 in the classic colours,
// `classic` where given; elsewhere `lines` round `part`, a rectangle of `widget` (or of the painter
// when there is none), on device pixels, each the ratio rounded wide where the widget's outline
// falls (at a ratio of 1 the classic one pixel), then `fill` inside them.
void DrawClassicEdge(QPainter& painter, EdgeKind kind, const QRect& part, const QWidget* widget,
                     const QPalette& palette, std::initializer_list<EdgeLine> lines,
                     EdgeFill fill = {}, const ClassicDrawing& classic = {});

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

private:
    // A button's caption where the classic style puts it, and its icon on whole device pixels.
    void DrawIconLabel(const QStyleOptionButton& button, QPainter& painter,
                       const QWidget* widget) const;
};

// Makes a TClassicStyle the application's style, once, so that every window is drawn in it, the
// boxes included. Where Qt has no classic style, the application keeps its own.
void UseClassicStyle();
