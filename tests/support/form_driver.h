#pragma once

#include "ui/form1.h"
#include "ui/form1_layout.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

Q_DECLARE_METATYPE(ControlId)

// Drives the window as the user does: shown and active, keys where the user's keys go, clicks
// through the window system.

inline bool ShowActive(TForm1& form) {
    form.FormCreate();
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

// Keys go where the user's keys go: to the control with the focus.
inline void Type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Through the window system, as a real key arrives: shortcuts and access keys apply.
inline void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// Each key of `keys` through the window system, with the character a keyboard gives with it: a
// letter in upper case with Shift, and the character itself with Ctrl, Alt or Meta held, as X11
// gives it with Super (Qt's Meta) and other platforms with any of them.
inline void PressKeys(TForm1& form, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const Qt::Key key = keys[i].key();
        const Qt::KeyboardModifiers modifiers = keys[i].keyboardModifiers();
        QString text;
        if (const char ascii = QTest::keyToAscii(key); ascii != 0) {
            text = QChar::fromLatin1(ascii);
        }
        if (modifiers & Qt::ShiftModifier) {
            text = text.toUpper();
        }
        QTest::sendKeyEvent(QTest::Click, form.windowHandle(), key, text, modifiers);
    }
}

// Through the window system, so that a second press in quick succession becomes a double click.
inline void DoubleClick(QWidget* widget) {
    const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
}

inline QString Name(const QWidget* widget) {
    return widget != nullptr ? widget->objectName() : QStringLiteral("(none)");
}
