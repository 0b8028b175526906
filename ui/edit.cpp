#include "ui/edit.h"

#include "ui/accessible_interfaces.h"
#include "ui/key_rules.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <limits>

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

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    InstallInterfaces();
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
