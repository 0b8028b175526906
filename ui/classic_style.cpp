#include "ui/classic_style.h"

#include "ui/contrast.h"
#include "ui/device_pixels.h"
#include "ui/glyphs.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVarLengthArray>
#include <qdrawutil.h>

#include <algorithm>
#include <optional>

namespace {

// Between a button's glyph and its caption, as QPushButton sizes it.
constexpr int GlyphSpacing = 4;
// The contrast by which a line stands out from what it borders where the usual lines would not.
constexpr double Readable = 3.0;
// Below this contrast with a light face the classic shaded line hardly shows: the classic
// palettes' own stand out by more (Qt's #9f9f9f on #efefef by 2.3:1, the classic grey #808080 on
// #c0c0c0 by 2.2:1), a high-contrast light theme's by less (GTK's HighContrast #dfdfde on #fefefd
// by 1.3:1).
constexpr double ClassicShading = 2.0;

// The colours of an entry's frame: its inner shaded line in the window's colour, and where the
// classic lines would hardly show (`readable`), lines that stand out from the face and from the
// entry's own ground.
QPalette EntryFrameColours(const QPalette& colours, bool readable) {
    QPalette frame(colours);
    frame.setColor(QPalette::Midlight, colours.color(QPalette::Window));
    if (readable) {
        const bool dark = IsDark(colours.color(QPalette::Button));
        frame = ReadableBevels(frame);
        // A theme may give entries a ground of their own (GTK's Adwaita dark a lighter one),
        // which the frame's lines border too.
        const QColor ground = colours.color(QPalette::Base);
        for (const QPalette::ColorRole role :
             {QPalette::Dark, QPalette::Shadow, QPalette::Midlight, QPalette::Light}) {
            const QColor line = frame.color(role);
            // On a dark face the lit line is the caption's colour, which stands out already.
            if (dark && role != QPalette::Light) {
                frame.setColor(role, LightenedFrom(line, ground, Readable));
            } else if (!dark) {
                frame.setColor(role, DarkenedFrom(line, ground, Readable));
            }
        }
    }
    return frame;
}

// The colours an edge of `kind` is drawn in: the classic ones, or readable ones.
QPalette EdgeColours(EdgeKind kind, const QPalette& colours, bool readable) {
    if (kind == EdgeKind::Entry) {
        return EntryFrameColours(colours, readable);
    }
    if (!readable) {
        return colours;
    }
    QPalette drawn = ReadableBevels(colours);
    if (kind == EdgeKind::DefaultFrame) {
        // Drawn in the shadow colour: the frame stands out as the caption does.
        drawn.setColor(QPalette::Shadow, colours.color(QPalette::ButtonText));
    }
    return drawn;
}

// The classic focus rectangle, a line of dots in the inverse of the colour behind it, with the line
// and each dot the ratio rounded wide. Each side's dots start from its own end, so that the last
// dot is whole too.
void DrawFocusOnDevicePixels(const QStyleOptionFocusRect& focus, QPainter& painter,
                             const QWidget* widget) {
    const int u = LineWidth(painter);
    const QRect r = DevicePart(painter, focus.rect, widget, u);
    const QColor behind =
        focus.backgroundColor.isValid() ? focus.backgroundColor : painter.background().color();
    const QColor dot(behind.red() ^ 0xFF, behind.green() ^ 0xFF, behind.blue() ^ 0xFF);
    const OnDevicePixels onDevice(painter);
    const int columns = (r.width() + u - 1) / u;
    const int rows = (r.height() + u - 1) / u;
    // Cell (column, row) of the ring, whose corner cell is blank, as the classic pattern's.
    const auto cell = [&](int column, int row) {
        if ((column + row) % 2 == 0) {
            return;
        }
        const QRect last(r.right() + 1 - u, r.bottom() + 1 - u, u, u);
        const int x = column == columns - 1 ? last.left() : r.left() + column * u;
        const int y = row == rows - 1 ? last.top() : r.top() + row * u;
        // The cell before the last is cut short where the last one lies.
        const int right = column == columns - 1 ? last.right() : std::min(x + u, last.left()) - 1;
        const int bottom = row == rows - 1 ? last.bottom() : std::min(y + u, last.top()) - 1;
        painter.fillRect(QRect(QPoint(x, y), QPoint(right, bottom)), dot);
    };
    for (int column = 0; column < columns; ++column) {
        cell(column, 0);
        cell(column, rows - 1);
    }
    for (int row = 1; row < rows - 1; ++row) {
        cell(0, row);
        cell(columns - 1, row);
    }
}

// A button's default frame and its bevel, through the one entry for edges. The classic style
// draws a bevel's lines one device pixel wide at whole device pixel ratios, and one or two at
// fractional ones, by where each falls: drawn on device pixels instead, each line is the ratio
// rounded wide, as at a ratio of 1.
void DrawButtonEdge(QStyle::PrimitiveElement element, const QStyleOptionButton& button,
                    QPainter& painter, const QWidget* widget, const ClassicDrawing& qtDrawn) {
    using enum QStyle::StateFlag;
    if (element == QStyle::PE_FrameDefaultButton) {
        // One line short at the right and the bottom, where the classic style draws it.
        DrawClassicEdge(painter, EdgeKind::DefaultFrame, button.rect.adjusted(0, 0, -1, -1), widget,
                        button.palette, {{QPalette::Shadow, QPalette::Shadow}}, {}, qtDrawn);
        return;
    }
    const QStyle::State state = button.state;
    const EdgeFill fill = (!(state & State_Sunken) && (state & State_On))
                              ? EdgeFill{QPalette::Light, Qt::Dense4Pattern}
                              : EdgeFill{QPalette::Button};
    const bool sunken = state & (State_Sunken | State_On);
    if ((button.features & QStyleOptionButton::DefaultButton) && (state & State_Sunken)) {
        DrawClassicEdge(painter, EdgeKind::Bevel, button.rect, widget, button.palette,
                        {{QPalette::Dark, QPalette::Dark}}, fill, qtDrawn);
    } else if (state & (State_Raised | State_On | State_Sunken)) {
        // The classic shades: an outer and an inner line, lit from the top left when raised.
        DrawClassicEdge(painter, EdgeKind::Bevel, button.rect, widget, button.palette,
                        {{sunken ? QPalette::Shadow : QPalette::Light,
                          sunken ? QPalette::Light : QPalette::Shadow},
                         {sunken ? QPalette::Dark : QPalette::Button,
                          sunken ? QPalette::Button : QPalette::Dark}},
                        fill, qtDrawn);
    } else {
        DrawClassicEdge(painter, EdgeKind::Bevel, button.rect, widget, button.palette, {}, fill,
                        qtDrawn);
    }
}

} // namespace

// The classic bevels and default frame are drawn in the shadow, dark, midlight and light colours,
// which on a dark face, or a high-contrast light one, hardly show against it or the window. There
// each stands out from both by 3:1, the lines on the side away from the face's lightness in the
// caption's colour and the others a mid grey, so that a raised button still looks raised.
bool NeedsReadableBevels(const QPalette& colours) {
    const QColor face = colours.color(QPalette::Button);
    return IsDark(face) || ContrastRatio(colours.color(QPalette::Dark), face) < ClassicShading;
}

QPalette ReadableBevels(const QPalette& colours) {
    const QColor face = colours.color(QPalette::Button);
    const QColor window = colours.color(QPalette::Window);
    QPalette readable(colours);
    if (IsDark(face)) {
        const auto standOut = [&](QPalette::ColorRole role) {
            const QColor onFace = LightenedFrom(colours.color(role), face, Readable);
            return IsDark(window) ? LightenedFrom(onFace, window, Readable) : onFace;
        };
        readable.setColor(QPalette::Light, colours.color(QPalette::ButtonText));
        readable.setColor(QPalette::Midlight, standOut(QPalette::Midlight));
        readable.setColor(QPalette::Dark, standOut(QPalette::Dark));
        readable.setColor(QPalette::Shadow, standOut(QPalette::Shadow));
        return readable;
    }
    const auto standOut = [&](QPalette::ColorRole role) {
        const QColor onFace = DarkenedFrom(colours.color(role), face, Readable);
        return IsDark(window) ? onFace : DarkenedFrom(onFace, window, Readable);
    };
    readable.setColor(QPalette::Light, standOut(QPalette::Light));
    readable.setColor(QPalette::Midlight, standOut(QPalette::Midlight));
    readable.setColor(QPalette::Dark, colours.color(QPalette::ButtonText));
    readable.setColor(QPalette::Shadow, standOut(QPalette::Shadow));
    return readable;
}

void DrawClassicEdge(QPainter& painter, EdgeKind kind, const QRect& part, const QWidget* widget,
                     const QPalette& palette, std::initializer_list<EdgeLine> lines, EdgeFill fill,
                     const ClassicDrawing& classic) {
    const bool readable = kind == EdgeKind::ScrollBarPart ? IsDark(palette.color(QPalette::Button))
                                                          : NeedsReadableBevels(palette);
    const QPalette colours = EdgeColours(kind, palette, readable);
    if (IsUnscaled(painter) && !readable && classic) {
        classic();
        return;
    }
    std::optional<QBrush> brush;
    if (fill.role != QPalette::NoRole) {
        brush = fill.style == Qt::SolidPattern ? colours.brush(fill.role)
                                               : QBrush(colours.color(fill.role), fill.style);
    }
    QVarLengthArray<EdgeRing, 4> rings;
    for (const EdgeLine& line : lines) {
        rings.append({colours.color(line.lit), colours.color(line.shaded)});
    }
    DrawRingsOnDevicePixels(painter, part, widget, std::span(rings.data(), rings.size()),
                            brush ? &*brush : nullptr);
}

TClassicStyle::TClassicStyle(QStyle* classic) : QProxyStyle(classic) {}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto qtDrawn = [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); };
    if (element == PE_FrameFocusRect) {
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const bool shown = (option->state & State_KeyboardFocusChange) ||
                           proxy()->styleHint(SH_UnderlineShortcut, option, widget) != 0;
        if (!IsUnscaled(*painter) && focus != nullptr && shown) {
            DrawFocusOnDevicePixels(*focus, *painter, widget);
            return;
        }
    }
    // The entry's frame: the classic sunken panel. The field, where the classic style fills it
    // from the frame's logical width, which at a fractional ratio need not be where the frame's
    // lines, drawn on device pixels, end (at 1.25 a device pixel of the face would show between
    // them), is filled from there.
    const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const bool field =
        element == PE_PanelLineEdit && panel != nullptr &&
        panel->lineWidth == proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    if (element == PE_FrameLineEdit || field) {
        DrawClassicEdge(*painter, EdgeKind::Entry, option->rect, widget, option->palette,
                        {{QPalette::Dark, QPalette::Light}, {QPalette::Shadow, QPalette::Midlight}},
                        {field ? QPalette::Base : QPalette::NoRole}, qtDrawn);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element != PE_FrameDefaultButton && element != PE_PanelButtonCommand) ||
        button == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    DrawButtonEdge(element, *button, *painter, widget, qtDrawn);
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element == CE_ScrollBarSlider || element == CE_ScrollBarAddLine ||
        element == CE_ScrollBarSubLine) {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The raised edge of an arrow or the slider, drawn again over the classic style's: the
        // classic scroll bar lights its parts with the face's colour outside and the lit one
        // inside.
        if ((option->state & State_Enabled) && !(option->state & State_Sunken)) {
            DrawClassicEdge(
                *painter, EdgeKind::ScrollBarPart, option->rect, nullptr, option->palette,
                {{QPalette::Button, QPalette::Shadow}, {QPalette::Light, QPalette::Dark}}, {},
                [] {});
        }
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || button == nullptr || button->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    DrawIconLabel(*button, *painter, widget);
}

void TClassicStyle::DrawIconLabel(const QStyleOptionButton& button, QPainter& painter,
                                  const QWidget* widget) const {
    // The icon as the classic style asks for it, and where it puts it.
    QIcon::Mode mode = (button.state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (button.state & State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (button.state & State_On) ? QIcon::On : QIcon::Off;
    const qreal ratio = painter.device()->devicePixelRatio();
    const QPixmap pixmap = button.icon.pixmap(button.iconSize, ratio, mode, state);
    const QSize logical = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (styleHint(SH_UnderlineShortcut, &button, widget) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    int labelWidth = logical.width();
    if (!button.text.isEmpty()) {
        labelWidth +=
            button.fontMetrics.boundingRect(button.rect, flags, button.text).width() + GlyphSpacing;
    }
    const QRect contents = button.rect;
    QRect iconRect(contents.x() + (contents.width() - labelWidth) / 2,
                   contents.y() + (contents.height() - logical.height()) / 2, logical.width(),
                   logical.height());
    iconRect = visualRect(button.direction, contents, iconRect);
    if (button.state & (State_On | State_Sunken)) {
        iconRect.translate(pixelMetric(PM_ButtonShiftHorizontal, &button, widget),
                           pixelMetric(PM_ButtonShiftVertical, &button, widget));
    }

    // The caption where the classic style puts it, beside a blank of the icon's size.
    QPixmap blank(pixmap.size());
    blank.fill(Qt::transparent);
    blank.setDevicePixelRatio(pixmap.devicePixelRatio());
    QStyleOptionButton captionOnly(button);
    captionOnly.icon = QIcon(blank);
    QProxyStyle::drawControl(CE_PushButtonLabel, &captionOnly, &painter, widget);

    DrawOnDevicePixels(painter, iconRect.topLeft(), pixmap);
}

QIcon TClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
    if (icon != SP_MessageBoxCritical) {
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    const QPalette colours = widget != nullptr   ? widget->palette()
                             : option != nullptr ? option->palette
                                                 : QApplication::palette();
    return GlyphIcon(StopGlyph, colours.color(QPalette::Button),
                     colours.color(QPalette::ButtonText));
}

void UseClassicStyle() {
    if (dynamic_cast<TClassicStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        // The application owns it from here on.
        QApplication::setStyle(new TClassicStyle(classic));
    }
}
