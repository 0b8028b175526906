#pragma once

#include "app/display_text.h"

#include <QDialog>
#include <QString>

class MessageText;
class QPushButton;
class QTextEdit;

// The dialog behind both boxes: caption ApplicationTitle, an optional stop-sign icon, the text
// as plain text in a read-only area sized to the laid-out text up to half the screen, scrolling
// beyond it, and one OK button that is default and cancel and the only keyboard focus. The close
// box and Esc reject it. Its accessible description is the text, which screen readers present
// when it opens.
class MessageDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Error, Notice };

    // Characters of the text that come from outside, shown as ToDisplayText shows them.
    using Span = QuotedSpan;

    MessageDialog(Kind kind, const QString& text, Span quoted = {}, QWidget* owner = nullptr);

    // Shows the dialog modal to the whole application, centred on the screen, and returns its
    // result once it is dismissed (Rejected when the application ends meanwhile). Afterwards the
    // window that was active is active again, with the focus on the control that had it.
    static int Show(Kind kind, const QString& text, Span quoted = {});

    // The text exactly as given: what copying the whole area and a screen reader get.
    const QString& Message() const;
    QTextEdit* TextArea() const;
    QPushButton* OkButton() const { return ok_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MessageText* text_;
    QPushButton* ok_;
};
