#include "ui/edit.h"

#include "ui/accessible_interfaces.h"
#include "ui/key_rules.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>
#include <QValidator>

#include <limits>
#include <utility>

namespace {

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

// The id of the timer by which Qt's line control `control` blinks the cursor: the one it runs at
// half the cursor's flash time. 0 while there is none, or more than one, of that interval.
int BlinkTimerId(QObject& control) {
    const int interval = QApplication::cursorFlashTime() / 2;
    int found = 0;
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance(control.thread())->registeredTimers(&control)) {
        if (timer.interval == interval) {
            if (found != 0) {
                return 0;
            }
            found = timer.timerId;
        }
    }
    return found;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    InstallInterfaces();
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    setValidator(new ZeroEndsText(this));
    // Qt restarts the blinking with the cursor shown, without a tick. Changes of the text, the
    // cursor or the selection need no such signal: Qt repaints the whole entry for each.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            [this] { looks_.Forget(); });
    for (QObject* child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0) {
            lineControl_ = child;
            child->installEventFilter(this);
        }
    }
}

// A tick of the blink timer either shows the other kept look, in place of Qt's blink, or keeps
// the look shown now and lets Qt turn to the other phase. Rendering here rather than after a
// paint ties each look to the tick it shows, however busy the machine.
bool TEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineControl_ || event->type() != QEvent::Timer ||
        static_cast<QTimerEvent*>(event)->timerId() != BlinkTimerId(*lineControl_)) {
        return QLineEdit::eventFilter(watched, event);
    }
    if (looks_.Complete()) {
        looks_.Tick();
        ++blinksFromLooks_;
        update(looks_.CursorRect());
        return true;
    }
    KeepLook();
    looks_.Tick();
    return false;
}

// Whatever reaches the entry (keys, the mouse, the input method, focus, the window's activation,
// palette, font, size, style) may change how it looks, or restart the blinking with the cursor
// shown, as a key does that moves nothing; blinking sends it nothing but the paint.
bool TEdit::event(QEvent* event) {
    if (event->type() != QEvent::Paint) {
        looks_.Forget();
    }
    return QLineEdit::event(event);
}

// The whole entry as Qt paints it now, on a transparent ground like the window's backing store
// below it.
void TEdit::KeepLook() {
    if (looks_.Current() != nullptr || echoMode() != Normal || !hasFocus()) {
        return;
    }
    const BlinkLooks::Stamp stamp = looks_.Now();
    QPixmap look(size() * devicePixelRatio());
    look.setDevicePixelRatio(devicePixelRatio());
    look.fill(Qt::transparent);
    paintingLook_ = true;
    render(&look, QPoint(), QRegion(), RenderFlags());
    paintingLook_ = false;
    looks_.Keep(stamp, std::move(look), cursorRect());
}

void TEdit::paintEvent(QPaintEvent* event) {
    if (paintingLook_) {
        QLineEdit::paintEvent(event);
        return;
    }
    // A blink repaints the cursor's rectangle and nothing else; anything larger is a change.
    const QPixmap* look = looks_.Current();
    if (!hasFocus() || !looks_.CursorRect().contains(event->region().boundingRect())) {
        looks_.Forget();
        look = nullptr;
    }
    if (look == nullptr) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, *look);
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
    // Qt's entry types the character of a key held with Meta, or with Ctrl and Alt (which X11 and
    // Wayland never report for AltGr), as though it were plain. Without its character the key is
    // only what it is as a command: Ctrl+C still copies, and a key that is no command is left to
    // the window.
    if (Held(*event).command && !event->text().isEmpty()) {
        QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                          event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                          event->isAutoRepeat(), event->count(), event->device());
        QLineEdit::keyPressEvent(&command);
        event->setAccepted(command.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}
