#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The dialog behind both boxes: caption ApplicationTitle, an optional stop-sign icon, the text
// as plain text in a read-only area that grows with the text up to half the screen and scrolls
// beyond it, and one OK button that is default and cancel. The close box and Esc reject it.
class MessageDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Error, Notice };

    MessageDialog(Kind kind, const QString& text, QWidget* owner = nullptr);

    // Shows the dialog modal to the whole application, centred on the screen, and returns its
    // result once it is dismissed (Rejected when the application ends meanwhile). Afterwards the
    // window that was active is active again, with the focus on the control that had it.
    static int Show(Kind kind, const QString& text);

    QPlainTextEdit* TextArea() const { return text_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QPlainTextEdit* text_;
    QPushButton* ok_;
};
