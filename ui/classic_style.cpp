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
#include <iterator>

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

// The classic style draws the lines of a button's bevel and default frame one device pixel wide at
// whole device pixel ratios, and one or two at fractional ones, by where each falls. Drawn here on
// device pixels instead, each line is the ratio rounded wide, as at a ratio of 1.
void DrawEdgesOnDevicePixels(QStyle::PrimitiveElement element, const QStyleOptionButton& button,
                             QPainter& painter, const QWidget* widget) {
    const int u = LineWidth(painter);
    const QRect r = DevicePart(painter, button.rect, widget, u);
    const QPalette& colours = button.palette;
    const OnDevicePixels onDevice(painter);
    // A ring of one colour: lit and shaded alike.
    const auto ring = [&](const QRect& at, const QColor& colour) {
        DrawRings(painter, at, u, {{colour, colour}}, nullptr);
    };
    const QStyle::State state = button.state;
    const QBrush fill = (!(state & QStyle::State_Sunken) && (state & QStyle::State_On))
                            ? QBrush(colours.color(QPalette::Light), Qt::Dense4Pattern)
                            : colours.brush(QPalette::Button);
    if (element == QStyle::PE_FrameDefaultButton) {
        // One line short at the right and the bottom, where the classic style draws it.
        ring(r.adjusted(0, 0, -u, -u), colours.color(QPalette::Shadow));
    } else if ((button.features & QStyleOptionButton::DefaultButton) &&
               (state & QStyle::State_Sunken)) {
        painter.fillRect(r, fill);
        ring(r, colours.color(QPalette::Dark));
    } else if (state & (QStyle::State_Raised | QStyle::State_On | QStyle::State_Sunken)) {
        // The classic shades: an outer and an inner line, lit from the top left when raised.
        const bool sunken = state & (QStyle::State_Sunken | QStyle::State_On);
        DrawRings(painter, r, u,
                  {{colours.color(sunken ? QPalette::Shadow : QPalette::Light),
                    colours.color(sunken ? QPalette::Light : QPalette::Shadow)},
                   {colours.color(sunken ? QPalette::Dark : QPalette::Button),
                    colours.color(sunken ? QPalette::Button : QPalette::Dark)}},
                  &fill);
    } else {
        painter.fillRect(r, fill);
    }
}

// The entry's frame: the classic sunken panel, its inner shaded line in the window's colour; then
// `field` inside it when given.
void DrawEntryFrameOnDevicePixels(const QStyleOption& frame, QPainter& painter,
                                  const QWidget* widget, const QBrush* field = nullptr) {
    const QPalette& colours = frame.palette;
    DrawRingsOnDevicePixels(painter, frame.rect, widget,
                            {{colours.color(QPalette::Dark), colours.color(QPalette::Light)},
                             {colours.color(QPalette::Shadow), colours.color(QPalette::Midlight)}},
                            field);
}

// The colours of an entry's frame: where the classic lines would hardly show, made to stand out
// from the face and from the entry's own ground.
QPalette EntryFrameColours(const QStyleOption& option) {
    QPalette frame(option.palette);
    frame.setColor(QPalette::Midlight, option.palette.color(QPalette::Window));
    if (NeedsReadableBevels(option.palette)) {
        const bool dark = IsDark(option.palette.color(QPalette::Button));
        frame = ReadableBevels(frame);
        // A theme may give entries a ground of their own (GTK's Adwaita dark a lighter one),
        // which the frame's lines border too.
        const QColor ground = option.palette.color(QPalette::Base);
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

// The raised edge of a scroll bar's arrow or slider, drawn again over the classic style's: each
// line the ratio rounded wide where the classic style draws one or two device pixels by where it
// falls, and readable on a dark face. The classic scroll bar lights its parts with the face's
// colour outside and the lit one inside.
void DrawScrollBarEdge(const QStyleOption& part, QPainter& painter) {
    const bool dark = IsDark(part.palette.color(QPalette::Button));
    const bool raised =
        (part.state & QStyle::State_Enabled) && !(part.state & QStyle::State_Sunken);
    if (!raised || (painter.device()->devicePixelRatio() == 1.0 && !dark)) {
        return;
    }
    const QPalette colours = dark ? ReadableBevels(part.palette) : part.palette;
    DrawRingsOnDevicePixels(painter, part.rect, nullptr,
                            {{colours.color(QPalette::Button), colours.color(QPalette::Shadow)},
                             {colours.color(QPalette::Light), colours.color(QPalette::Dark)}},
                            nullptr);
}

// The classic colours of an edge, or readable ones where those would hardly show.
QPalette EdgeColours(const QPalette& colours) {
    return NeedsReadableBevels(colours) ? ReadableBevels(colours) : colours;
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

void DrawClassicEdge(QPainter& painter, const QRect& part, const QWidget& widget,
                     const QPalette& colours, std::initializer_list<EdgeLine> lines,
                     const QBrush* fill) {
    const QPalette drawn = EdgeColours(colours);
    if (painter.device()->devicePixelRatio() == 1.0) {
        // Qt's classic shades, a line at a time, the fill with the innermost as Qt fills a panel.
        QRect r = part;
        qsizetype left = std::ssize(lines);
        for (const EdgeLine& line : lines) {
            QPalette shades(drawn);
            shades.setColor(QPalette::Light, drawn.color(line.lit));
            shades.setColor(QPalette::Dark, drawn.color(line.shaded));
            qDrawShadePanel(&painter, r, shades, false, 1, --left == 0 ? fill : nullptr);
            r.adjust(1, 1, -1, -1);
        }
        return;
    }
    QVarLengthArray<EdgeRing, 4> rings;
    for (const EdgeLine& line : lines) {
        rings.append({drawn.color(line.lit), drawn.color(line.shaded)});
    }
    DrawRingsOnDevicePixels(painter, part, &widget, std::span(rings.data(), rings.size()), fill);
}

TClassicStyle::TClassicStyle(QStyle* classic) : QProxyStyle(classic) {}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const qreal ratio = painter->device()->devicePixelRatio();
    if (element == PE_FrameFocusRect) {
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const bool shown = (option->state & State_KeyboardFocusChange) ||
                           proxy()->styleHint(SH_UnderlineShortcut, option, widget) != 0;
        if (ratio != 1.0 && focus != nullptr && shown) {
            DrawFocusOnDevicePixels(*focus, *painter, widget);
            return;
        }
    }
    if (element == PE_PanelLineEdit && ratio != 1.0) {
        // The classic style fills the field from the frame's logical width, which at a fractional
        // ratio need not be where the frame's lines, drawn on device pixels, end: at 1.25 a device
        // pixel of the face would show between them. So the field is filled from there.
        const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (panel != nullptr &&
            panel->lineWidth == proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget)) {
            QStyleOption frame(*option);
            frame.palette = EntryFrameColours(*option);
            const QBrush field = option->palette.brush(QPalette::Base);
            DrawEntryFrameOnDevicePixels(frame, *painter, widget, &field);
            return;
        }
    }
    if (element == PE_FrameLineEdit) {
        if (ratio == 1.0 && !NeedsReadableBevels(option->palette)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOption frame(*option);
        frame.palette = EntryFrameColours(*option);
        DrawEntryFrameOnDevicePixels(frame, *painter, widget);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element != PE_FrameDefaultButton && element != PE_PanelButtonCommand) ||
        button == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionButton drawn(*button);
    drawn.palette = EdgeColours(option->palette);
    if (NeedsReadableBevels(option->palette)) {
        if (element == PE_FrameDefaultButton) {
            // Drawn in the shadow colour: the frame stands out as the caption does.
            drawn.palette.setColor(QPalette::Shadow, option->palette.color(QPalette::ButtonText));
        }
    }
    if (ratio == 1.0) {
        QProxyStyle::drawPrimitive(element, &drawn, painter, widget);
        return;
    }
    DrawEdgesOnDevicePixels(element, drawn, *painter, widget);
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element == CE_ScrollBarSlider || element == CE_ScrollBarAddLine ||
        element == CE_ScrollBarSubLine) {
        QProxyStyle::drawControl(element, option, painter, widget);
        DrawScrollBarEdge(*option, *painter);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || button == nullptr || button->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The icon as the classic style asks for it, and where it puts it.
    QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (button->state & State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QPixmap pixmap = button->icon.pixmap(button->iconSize, ratio, mode, state);
    const QSize logical = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (styleHint(SH_UnderlineShortcut, button, widget) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    int labelWidth = logical.width();
    if (!button->text.isEmpty()) {
        labelWidth += button->fontMetrics.boundingRect(button->rect, flags, button->text).width() +
                      GlyphSpacing;
    }
    const QRect contents = button->rect;
    QRect iconRect(contents.x() + (contents.width() - labelWidth) / 2,
                   contents.y() + (contents.height() - logical.height()) / 2, logical.width(),
                   logical.height());
    iconRect = visualRect(button->direction, contents, iconRect);
    if (button->state & (State_On | State_Sunken)) {
        iconRect.translate(pixelMetric(PM_ButtonShiftHorizontal, button, widget),
                           pixelMetric(PM_ButtonShiftVertical, button, widget));
    }

    // The caption where the classic style puts it, beside a blank of the icon's size.
    QPixmap blank(pixmap.size());
    blank.fill(Qt::transparent);
    blank.setDevicePixelRatio(pixmap.devicePixelRatio());
    QStyleOptionButton captionOnly(*button);
    captionOnly.icon = QIcon(blank);
    QProxyStyle::drawControl(element, &captionOnly, painter, widget);

    DrawOnDevicePixels(*painter, iconRect.topLeft(), pixmap);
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
