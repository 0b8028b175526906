/*
 * Sorts key events by the modifiers held with them, and finds a button's access key and whether a
 * modal box blocks a widget. Nothing is stored: each answer comes from the arguments or Qt's
 * current state.
 */
#include "ui/key_rules.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsPlainEnter(const QKeyEvent& event) {
    return IsEnter(event) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

HeldModifiers Held(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl+Alt+A yields {true, false}: a command modifier cancels Alt.
    const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    return {command, !command && (modifiers & Qt::AltModifier) != 0};
}

bool IsAltCharacter(const QKeyEvent& event) {
    // The emptiness test must precede front(), which needs a character.
    return Held(event).alt && !event.text().isEmpty() && event.text().front().isPrint();
}

Qt::Key AccessKey(const QPushButton& button) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(button.text());
    // "&Save" gives Alt+S; key() drops the Alt and leaves Qt::Key_S.
    return mnemonic.isEmpty() ? Qt::Key_unknown : mnemonic[0].key();
}

bool BlockedByModal(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    // Widgets inside the modal box itself stay usable.
    return modal != nullptr && modal != widget.window();
}
