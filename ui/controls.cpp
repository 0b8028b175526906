#include "ui/controls.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QShortcutEvent>
#include <QValidator>
#include <qdrawutil.h>

#include <limits>

namespace {

constexpr int BevelWidth = 1;
constexpr int SingleBorderWidth = 2;

// Cuts what was just put in at its first zero character, as the platform's entry ends a text
// there. The text before held none, so the zero lies in the part that ends at the cursor: text
// inserted at the cursor, or the whole of a text that was set.
class ZeroEndsText : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const qsizetype zero = input.indexOf(QChar(u'\0'));
        if (zero >= 0) {
            const qsizetype insertedEnd = pos > zero ? pos : input.size();
            input.remove(zero, insertedEnd - zero);
            pos = static_cast<int>(zero);
        }
        return Acceptable;
    }
};

} // namespace

TPanel::TPanel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetSingleBorder(bool single) {
    singleBorder_ = single;
    update();
}

QRect TPanel::CaptionRect() const {
    const int inset = BevelWidth + (singleBorder_ ? SingleBorderWidth : 0);
    return rect().adjusted(inset, inset, -inset, -inset);
}

QFont TPanel::CaptionFont() const {
    return FittingFont(font(), text(), CaptionRect().width());
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect bevel = rect();
    if (singleBorder_) {
        qDrawWinPanel(&painter, bevel, palette(), true);
        bevel.adjust(SingleBorderWidth, SingleBorderWidth, -SingleBorderWidth, -SingleBorderWidth);
    }
    qDrawShadePanel(&painter, bevel, palette(), false, BevelWidth,
                    &palette().brush(QPalette::Button));
    if (text().isEmpty()) {
        return;
    }
    painter.setFont(CaptionFont());
    painter.setPen(palette().color(QPalette::ButtonText));
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    painter.drawText(CaptionRect(), int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                     text());
}

QFont FittingFont(const QFont& font, const QString& text, int width) {
    QFont fitting = font;
    int pixelSize = font.pixelSize();
    while (pixelSize > 1 && QFontMetrics(fitting).horizontalAdvance(text) > width) {
        fitting.setPixelSize(--pixelSize);
    }
    return fitting;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
}

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsPlainEnter(const QKeyEvent& event) {
    return IsEnter(event) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsAltCharacter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return (modifiers & Qt::AltModifier) &&
           !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !event.text().isEmpty() &&
           event.text().front().isPrint();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    setValidator(new ZeroEndsText(this));
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    const bool byMouse = reason == Qt::MouseFocusReason;
    // Coming back to the window returns the focus without touching the selection.
    const bool byActivation =
        reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!byMouse && !byActivation) {
        selectAll();
    }
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (IsAltCharacter(*event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    // Auto-default leaves the one-pixel margin in which the classic style draws the default frame,
    // and makes a focused default button take Enter itself.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool TBitBtn::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event) && !IsPlainEnter(*event)) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}
