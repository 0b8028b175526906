#pragma once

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

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
