#pragma once

#include "ui/blink_looks.h"

#include <QLineEdit>

// A single-line entry with no length limit. Focus that arrives by the keyboard selects the whole
// text; a click places the cursor. A text that is set, pasted, dropped or committed ends at its
// first zero character, so what the entry shows is all that is read from it. Characters typed
// with Alt held are left to the window, and a key held with Ctrl or Meta types nothing: it is a
// command. Assistive technology reads it as Qt's own entry, but can change neither its text nor
// its cursor while a modal box blocks its window.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);

    // How many blinks were shown from the kept looks, without Qt's own blink and painting.
    int BlinksFromLooks() const { return blinksFromLooks_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Each blink of the cursor repaints only its rectangle, but Qt's blink measures the cursor's
    // place in the whole text and its painting measures the whole text, which a text of millions
    // of characters turns into a busy core. So the two looks of the entry that blinking
    // alternates, as Qt paints them, are kept until anything about the entry changes, and once
    // both are kept a blink shows the other one without Qt.
    void KeepLook();

    BlinkLooks looks_;
    // Qt's line control inside the entry, which owns the blink timer.
    QObject* lineControl_ = nullptr;
    bool paintingLook_ = false;
    int blinksFromLooks_ = 0;
};
