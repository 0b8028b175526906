#include "app/message_dialog.h"

#include "app/application.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Longer texts are not measured: they take the largest area. Their lines are cut into blocks of
// one screen line each, since a block is laid out as a whole, and a line of a million characters
// takes seconds, where blocks are laid out a screenful at a time.
constexpr qsizetype MeasuredTextLimit = 100'000;
constexpr int MinTextWidth = 200;
constexpr int MaxTextWidth = 640;
constexpr int IconExtent = 32;

QScreen* ScreenOf(const QWidget* owner) {
    QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Screen readers present a box that opens by its title, role and description, the message. With
// Qt 6.8 comes Orca 48, which speaks and brailles a dialog's description twice and an alert's
// once; Orca 43, with Qt 6.4, brailles an alert without its description. An alert is what Qt makes
// its own message boxes.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr QAccessible::Role BoxRole = QAccessible::AlertMessage;
#else
constexpr QAccessible::Role BoxRole = QAccessible::Dialog;
#endif

QAccessibleInterface* BoxInterface(const QString&, QObject* object) {
    if (auto* box = qobject_cast<MessageDialog*>(object)) {
        return new QAccessibleWidget(box, BoxRole);
    }
    return nullptr;
}

void InstallBoxInterface() {
    static const bool installed = [] {
        QAccessible::installFactory(BoxInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QLabel* NewErrorIcon(QDialog* box) {
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("icon"));
    // Not the style's size, 32 with Qt 6.4 and 48 with Qt 6.8: the box keeps its size.
    icon->setPixmap(box->style()
                        ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box)
                        .pixmap(IconExtent, IconExtent));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

// The most room the text gets: half the screen, and a width within MinTextWidth..MaxTextWidth.
QSize LargestTextArea(const QDialog* box, const QWidget* owner) {
    const QRect available = ScreenOf(owner)->availableGeometry();
    return {qBound(MinTextWidth, available.width() / 2, MaxTextWidth),
            qMax(box->fontMetrics().lineSpacing(), available.height() / 2)};
}

// The area a measured text takes: measured by the same layout that will show the text, so every
// kind of line break counts, and as large as the text up to `largest`, scrolling beyond it. On a
// copy, since the area lays its own document out at its current width.
QSize MeasuredArea(const QTextDocument* document, QSize largest, int scrollBar) {
    const std::unique_ptr<QTextDocument> copy(document->clone());
    copy->setDefaultFont(document->defaultFont());
    copy->setDefaultTextOption(document->defaultTextOption());
    copy->setDocumentMargin(0);
    copy->setTextWidth(largest.width());
    const int width =
        qBound(MinTextWidth, static_cast<int>(std::ceil(copy->idealWidth())), largest.width());
    copy->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(copy->size().height()));
    return height <= largest.height() ? QSize(width, height)
                                      : QSize(width + scrollBar, largest.height());
}

QDialogButtonBox* NewButtons(QDialog* box, QPushButton* ok) {
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, box);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->setCenterButtons(true);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    return buttons;
}

} // namespace

// The read-only area: shows the text with its quoted part isolated, and copies the characters of
// the message itself, whatever the document made of its line breaks and marks.
class MessageText : public QTextEdit {
public:
    // A positive `cutWidth` cuts lines into blocks no wider than that.
    MessageText(const QString& message, MessageDialog::Span quoted, qreal cutWidth, QWidget* parent)
        : QTextEdit(parent), message_(message) {
        document()->setDocumentMargin(0);
        // The program's sentences read left to right; a line of the user's alone must not turn
        // the paragraph around. Wrap even inside long runs without spaces, such as a mistyped
        // count.
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(option);
        const QFontMetricsF metrics(document()->defaultFont());
        shown_ = ToDisplayText(message, quoted, cutWidth,
                               [&metrics](QChar c) { return metrics.horizontalAdvance(c); });
        setPlainText(shown_.text);

        // Selectable and scrollable with the mouse, but never a keyboard focus: Tab, Space and
        // Enter always reach OK.
        setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setAccessibleName(message);
        setFrameShape(QFrame::NoFrame);
        setBackgroundRole(QPalette::Button);
        viewport()->setBackgroundRole(QPalette::Button);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    const QString& Message() const { return message_; }

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        const qsizetype start = shown_.ToMessage(cursor.selectionStart());
        auto* data = new QMimeData;
        data->setText(message_.mid(start, shown_.ToMessage(cursor.selectionEnd()) - start));
        return data;
    }

private:
    QString message_;
    DisplayText shown_;
};

namespace {

// The read-only area for `text`, sized to it within half the screen of `owner`.
MessageText* NewTextArea(QDialog* box, const QString& text, MessageDialog::Span quoted,
                         const QWidget* owner) {
    const QSize largest = LargestTextArea(box, owner);
    const bool measured = text.size() <= MeasuredTextLimit;
    // The cut leaves a pixel of room for rounding in the layout.
    auto* area = new MessageText(text, quoted, measured ? 0 : largest.width() - 1, box);
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    area->setFixedSize(measured ? MeasuredArea(area->document(), largest, scrollBar)
                                : QSize(largest.width() + scrollBar, largest.height()));
    return area;
}

} // namespace

MessageDialog::MessageDialog(Kind kind, const QString& text, Span quoted, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    // Before the title, whose change makes Qt look the box's interface up and keep it.
    InstallBoxInterface();
    setWindowTitle(ApplicationTitle());
    setWindowModality(Qt::ApplicationModal);
    // On the button face, as the window is: a theme may give windows a colour of their own.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The description is the message, so that opening the box reads it out.
    setAccessibleDescription(text);

    auto* row = new QHBoxLayout;
    if (kind == Kind::Error) {
        row->addWidget(NewErrorIcon(this));
    }
    text_ = NewTextArea(this, text, quoted, owner);
    row->addWidget(text_);
    QDialogButtonBox* buttons = NewButtons(this, ok_);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addWidget(buttons);
    ok_->setFocus();
}

// Centred as it is shown, once the show has made its native window and so its frame: a native
// window made before the show is set up, on Wayland at a fractional scale, for a scale that is
// not the output's, and the window behind the box is drawn wrongly from then on. On Wayland the
// compositor places the box anyway, and a move there only has Qt draw it once for a stale scale.
void MessageDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    layout()->activate();
    QRect frame = frameGeometry();
    frame.moveCenter(ScreenOf(parentWidget())->availableGeometry().center());
    move(frame.topLeft());
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
    // The focus stays on OK, so the area's own keys arrive here: select all, and copy the
    // selection, or the whole message when nothing is selected.
    if (event->matches(QKeySequence::SelectAll)) {
        text_->selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        if (!text_->textCursor().hasSelection()) {
            text_->selectAll();
        }
        text_->copy();
    } else {
        QDialog::keyPressEvent(event);
    }
}

const QString& MessageDialog::Message() const {
    return text_->Message();
}

QTextEdit* MessageDialog::TextArea() const {
    return text_;
}

int MessageDialog::Show(Kind kind, const QString& text, Span quoted) {
    const QPointer<QWidget> previousWindow = QApplication::activeWindow();

    // On the heap with the active window as owner, so it stays above that window; guarded, since
    // the owner may be gone by the time the box is dismissed.
    const QPointer<MessageDialog> box = new MessageDialog(kind, text, quoted, previousWindow);
    const int result = box->exec();
    delete box.data();

    // Nothing gives the focus back by itself after a modal dialog on a plain X server. Activated,
    // the window gives it to the control that had it, as for any return to the window.
    if (previousWindow != nullptr) {
        previousWindow->activateWindow();
    }
    return result;
}
