#include "ui/classic_style.h"

#include "ui/contrast.h"
#include "ui/glyphs.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOption>

#include <algorithm>

namespace {

// Between a button's glyph and its caption, as QPushButton sizes it.
constexpr int GlyphSpacing = 4;

// The classic bevels and default frame are drawn in the shadow, dark, midlight and light colours,
// which on a dark face hardly show against it or the window. There each stands out from both by
// 3:1: the lit edges in the caption's colour, the shaded ones a mid grey, so that a raised button
// still looks raised.
QPalette ReadableBevels(const QPalette& colours) {
    constexpr double Readable = 3.0;
    const QColor face = colours.color(QPalette::Button);
    const QColor window = colours.color(QPalette::Window);
    const auto standOut = [&](QPalette::ColorRole role) {
        const QColor onFace = LightenedFrom(colours.color(role), face, Readable);
        return IsDark(window) ? LightenedFrom(onFace, window, Readable) : onFace;
    };
    QPalette readable(colours);
    readable.setColor(QPalette::Light, colours.color(QPalette::ButtonText));
    readable.setColor(QPalette::Midlight, standOut(QPalette::Midlight));
    readable.setColor(QPalette::Dark, standOut(QPalette::Dark));
    readable.setColor(QPalette::Shadow, standOut(QPalette::Shadow));
    return readable;
}

// The classic style draws the lines of a button's bevel and default frame one device pixel wide at
// whole device pixel ratios, and one or two at fractional ones, by where each falls. Drawn here on
// device pixels instead, each line is the ratio rounded wide, as at a ratio of 1.
void DrawEdgesOnDevicePixels(QStyle::PrimitiveElement element, const QStyleOptionButton& button,
                             QPainter& painter, const QWidget* widget) {
    const qreal ratio = painter.device()->devicePixelRatio();
    const int u = std::max(1, qRound(ratio));
    const QTransform toDevice = painter.deviceTransform();
    // The button's outline on device pixels, and the part drawn here inset from it by as many
    // lines as the classic style insets it by logical pixels (the default frame's margin), so that
    // the frame and the bevel lie as the classic style lays them out.
    const QRect outer = widget != nullptr ? widget->rect() : button.rect;
    const QRectF mapped = toDevice.mapRect(QRectF(outer));
    const QRect r = QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                          QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1))
                        .adjusted((button.rect.left() - outer.left()) * u,
                                  (button.rect.top() - outer.top()) * u,
                                  (button.rect.right() - outer.right()) * u,
                                  (button.rect.bottom() - outer.bottom()) * u);
    const QPalette& colours = button.palette;
    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    const auto ring = [&](const QRect& at, const QColor& colour) {
        painter.fillRect(QRect(at.left(), at.top(), at.width(), u), colour);
        painter.fillRect(QRect(at.left(), at.bottom() + 1 - u, at.width(), u), colour);
        painter.fillRect(QRect(at.left(), at.top(), u, at.height()), colour);
        painter.fillRect(QRect(at.right() + 1 - u, at.top(), u, at.height()), colour);
    };
    const QStyle::State state = button.state;
    const QBrush fill = (!(state & QStyle::State_Sunken) && (state & QStyle::State_On))
                            ? QBrush(colours.color(QPalette::Light), Qt::Dense4Pattern)
                            : colours.brush(QPalette::Button);
    const int w = r.width();
    const int h = r.height();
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
        const QColor outerLit = colours.color(sunken ? QPalette::Shadow : QPalette::Light);
        const QColor outerShaded = colours.color(sunken ? QPalette::Light : QPalette::Shadow);
        const QColor innerLit = colours.color(sunken ? QPalette::Dark : QPalette::Button);
        const QColor innerShaded = colours.color(sunken ? QPalette::Button : QPalette::Dark);
        const int x = r.left();
        const int y = r.top();
        painter.fillRect(QRect(x, y, w - u, u), outerLit);
        painter.fillRect(QRect(x, y, u, h - u), outerLit);
        painter.fillRect(QRect(x, y + h - u, w, u), outerShaded);
        painter.fillRect(QRect(x + w - u, y, u, h), outerShaded);
        if (w > 4 * u && h > 4 * u) {
            painter.fillRect(QRect(x + u, y + u, w - 3 * u, u), innerLit);
            painter.fillRect(QRect(x + u, y + u, u, h - 3 * u), innerLit);
            painter.fillRect(QRect(x + u, y + h - 2 * u, w - 2 * u, u), innerShaded);
            painter.fillRect(QRect(x + w - 2 * u, y + u, u, h - 2 * u), innerShaded);
            painter.fillRect(QRect(x + 2 * u, y + 2 * u, w - 4 * u, h - 4 * u), fill);
        }
    } else {
        painter.fillRect(r, fill);
    }
    painter.restore();
}

} // namespace

TClassicStyle::TClassicStyle(QStyle* classic) : QProxyStyle(classic) {}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element != PE_FrameDefaultButton && element != PE_PanelButtonCommand) ||
        button == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionButton drawn(*button);
    if (IsDark(option->palette.color(QPalette::Button))) {
        drawn.palette = ReadableBevels(option->palette);
        if (element == PE_FrameDefaultButton) {
            // Drawn in the shadow colour: the frame stands out as the caption does.
            drawn.palette.setColor(QPalette::Shadow, option->palette.color(QPalette::ButtonText));
        }
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    if (ratio == 1.0) {
        QProxyStyle::drawPrimitive(element, &drawn, painter, widget);
        return;
    }
    DrawEdgesOnDevicePixels(element, drawn, *painter, widget);
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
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
