#pragma once

#include <QKeyEvent>

class QPushButton;
class QWidget;

// Where a key goes: which Enter presses a button, which modifiers make a key a command or an access
// key, which letter is a button's access key, and when a modal box keeps the window from all
// input, assistive technology's included. The window, its entries and its buttons decide by these
// alone, so that they agree on every key.

// True for Return or keypad Enter, whatever is held with it.
bool IsEnter(const QKeyEvent& event);

// True for Enter with no modifier held but the keypad's: the only Enter that presses a button.
bool IsPlainEnter(const QKeyEvent& event);

// The modifiers that decide where a key goes: with Ctrl or Meta held it is a command, never a
// character or an access key; with Alt held (and no command modifier) a character is an access key.
struct HeldModifiers {
    bool command;
    bool alt;
};
HeldModifiers Held(const QKeyEvent& event);

// True for a character typed with Alt held (Shift aside, no Ctrl or Meta): such a character belongs
// to the window's access keys, never to the text.
bool IsAltCharacter(const QKeyEvent& event);

// The key marked with '&' in a button's caption, Qt::Key_unknown when none is.
Qt::Key AccessKey(const QPushButton& button);

// True while a modal box blocks the window of `widget`. The keyboard and the mouse cannot reach
// the window then; its buttons' presses and its entries' edits from assistive technology are
// refused too.
bool BlockedByModal(const QWidget& widget);
