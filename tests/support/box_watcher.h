#pragma once

#include "app/message_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <vector>

// What a test saw of one box while it was up.
struct BoxSnapshot {
    QString title;
    QString text;     // the message, as copying it gives it
    QString document; // what the text area holds, marks and line breaks as laid out
    // The box as assistive technology presents it when it opens: its role, with its description.
    QAccessible::Role role = QAccessible::NoRole;
    QString description;
    QSize icon; // the icon's size in the box's pixels; empty without one
    QStringList buttons;
    bool okIsDefault = false;
    bool okHasFocus = false;
    Qt::WindowModality modality = Qt::NonModal;
    QRect frame;
    QRect available;
    QRect okButton;
    QSize textArea;
    QSize textLaidOut; // the text area's document, laid out at the area's width
    int scrollMaximum = 0;
    int horizontalScrollMaximum = 0;
    int lines = 0;      // laid-out lines of the text, wrapped ones included
    int shortLines = 0; // laid-out lines but the last that leave room for a full-width character
    bool stuck = false; // still up after its dismissal; the watcher then rejected it
    QString window;     // what the test's snapshot function read while the box was up
};

// Watches for boxes while a test's code runs: each box that opens is recorded, then `dismiss`
// ends it (by default its OK button). Polls, since a box runs its own nested loop.
class BoxWatcher {
public:
    using Dismiss = std::function<void(MessageDialog*)>;

    explicit BoxWatcher(Dismiss dismiss = [](MessageDialog* box) { box->OkButton()->click(); })
        : dismiss_(std::move(dismiss)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    const std::vector<BoxSnapshot>& Boxes() const { return boxes_; }

    // Reads the window's state while each box is up, e.g. to see what it shows behind the box.
    void SnapshotWith(std::function<QString()> snapshot) { snapshot_ = std::move(snapshot); }

    QStringList Texts() const {
        QStringList texts;
        for (const BoxSnapshot& box : boxes_) {
            texts << box.text;
        }
        return texts;
    }

private:
    void Poll() {
        auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        if (box == last_) {
            // Fail the test rather than hang it when a way of dismissing does not work.
            if (++pollsSinceDismiss_ == StuckPolls) {
                boxes_.back().stuck = true;
                box->reject();
            }
            return;
        }
        last_ = box;
        pollsSinceDismiss_ = 0;
        BoxSnapshot seen;
        seen.title = box->windowTitle();
        seen.text = box->Message();
        seen.document = box->TextArea()->document()->toRawText();
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        seen.role = accessible->role();
        seen.description = accessible->text(QAccessible::Description);
        if (const auto* icon = box->findChild<QLabel*>(QStringLiteral("icon"))) {
            seen.icon = icon->pixmap().deviceIndependentSize().toSize();
        }
        for (const QPushButton* button : box->findChildren<QPushButton*>()) {
            seen.buttons << button->text();
        }
        seen.okIsDefault = box->OkButton()->isDefault();
        seen.okHasFocus = box->focusWidget() == box->OkButton();
        seen.modality = box->windowModality();
        seen.frame = box->frameGeometry();
        seen.available = box->screen()->availableGeometry();
        seen.okButton = QRect(box->OkButton()->mapTo(box, QPoint(0, 0)), box->OkButton()->size());
        seen.okButton.translate(box->geometry().topLeft());
        seen.scrollMaximum = box->TextArea()->verticalScrollBar()->maximum();
        seen.horizontalScrollMaximum = box->TextArea()->horizontalScrollBar()->maximum();
        const qreal fullLine = box->TextArea()->viewport()->width() -
                               2 * box->TextArea()->fontMetrics().horizontalAdvance(QChar(0x3042));
        for (QTextBlock block = box->TextArea()->document()->begin(); block.isValid();
             block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const bool last = !block.next().isValid() && i == layout->lineCount() - 1;
                seen.shortLines += !last && layout->lineAt(i).naturalTextWidth() < fullLine;
            }
            seen.lines += layout->lineCount();
        }
        seen.textArea = box->TextArea()->size();
        seen.textLaidOut = box->TextArea()->document()->size().toSize();
        if (snapshot_) {
            seen.window = snapshot_();
        }
        boxes_.push_back(seen);
        dismiss_(box);
    }

    static constexpr int StuckPolls = 200;

    Dismiss dismiss_;
    std::function<QString()> snapshot_;
    int pollsSinceDismiss_ = 0;
    QTimer timer_;
    QPointer<MessageDialog> last_;
    std::vector<BoxSnapshot> boxes_;
};
