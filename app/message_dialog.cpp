#include "app/message_dialog.h"

#include "app/application.h"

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

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Longer texts are not measured: they take the largest area. Their lines are cut into blocks of
// one screen line each, since a block is laid out as a whole, and a line of a million characters
// takes seconds, where blocks are laid out a screenful at a time.
constexpr qsizetype MeasuredTextLimit = 100'000;
constexpr int MinTextWidth = 200;
constexpr int MaxTextWidth = 640;

constexpr QChar FirstStrongIsolate(0x2068);
constexpr QChar PopDirectionalIsolate(0x2069);

// True when `text` holds a character that can move the text around it: a strong right-to-left
// letter, or an explicit embedding, override or isolate. Anything else keeps its place in a
// left-to-right sentence without being isolated.
bool CanReorder(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QScreen* ScreenOf(const QWidget* owner) {
    QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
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
        setPlainText(Display(quoted, cutWidth));
    }

    const QString& Message() const { return message_; }

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        const qsizetype start = ToMessage(cursor.selectionStart());
        auto* data = new QMimeData;
        data->setText(message_.mid(start, ToMessage(cursor.selectionEnd()) - start));
        return data;
    }

private:
    // From `document` on, document positions count up along the message from `message`.
    struct Anchor {
        int document;
        qsizetype message;
    };

    // The message with isolation marks around the quoted part where it needs them, and its lines
    // cut where they reach `cutWidth`. Marks and cuts take a document position but no message
    // character; CR LF takes two message characters but one block break. Without marks and cuts
    // the document holds exactly the message, as assistive technology reads it.
    QString Display(MessageDialog::Span quoted, qreal cutWidth) {
        const bool isolated =
            quoted.length > 0 && CanReorder(QStringView(message_).mid(quoted.start, quoted.length));
        const qsizetype quotedEnd = isolated ? quoted.start + quoted.length : -1;
        const QFontMetricsF metrics(document()->defaultFont());
        // Advances by UTF-16 unit, measured once each; negative until measured.
        std::vector<qreal> advances(cutWidth > 0 ? 0x10000 : 0, -1);
        qreal lineWidth = 0;
        QString display;
        display.reserve(message_.size() + 2);
        int position = 0;
        const auto mark = [&](QChar c, qsizetype next) {
            display += c;
            anchors_.push_back({++position, next});
        };
        for (qsizetype i = 0; i < message_.size();) {
            if (i == quoted.start && quotedEnd > 0) {
                mark(FirstStrongIsolate, i);
            }
            const QChar c = message_.at(i);
            const bool inQuote = i > quoted.start && i < quotedEnd;
            const bool lineBreak = c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator ||
                                   c == QChar::LineSeparator;
            if (cutWidth > 0 && !lineBreak && !c.isLowSurrogate() && !c.isMark()) {
                qreal& advance = advances[c.unicode()];
                if (advance < 0) {
                    advance = metrics.horizontalAdvance(c);
                }
                if (lineWidth > 0 && lineWidth + advance > cutWidth) {
                    mark(QChar::ParagraphSeparator, i);
                    if (inQuote) {
                        // A paragraph break ends every isolate; the rest of the quote needs its
                        // own.
                        mark(FirstStrongIsolate, i);
                    }
                    lineWidth = 0;
                }
                lineWidth += advance;
            }
            if (c == u'\r' && i + 1 < message_.size() && message_.at(i + 1) == u'\n') {
                display += QStringLiteral("\r\n");
                i += 2;
                anchors_.push_back({++position, i});
            } else {
                display += c;
                ++position;
                ++i;
            }
            if (lineBreak) {
                lineWidth = 0;
            }
            if (i == quotedEnd) {
                mark(PopDirectionalIsolate, i);
            } else if (i > quoted.start && i < quotedEnd && c.direction() == QChar::DirB) {
                mark(FirstStrongIsolate, i);
            }
        }
        return display;
    }

    qsizetype ToMessage(int position) const {
        const auto after =
            std::upper_bound(anchors_.begin(), anchors_.end(), position,
                             [](int p, const Anchor& anchor) { return p < anchor.document; });
        const Anchor from = after == anchors_.begin() ? Anchor{0, 0} : *(after - 1);
        return qMin(message_.size(), from.message + (position - from.document));
    }

    QString message_;
    std::vector<Anchor> anchors_;
};

MessageDialog::MessageDialog(Kind kind, const QString& text, Span quoted, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(ApplicationTitle());
    setWindowModality(Qt::ApplicationModal);
    // Screen readers present a dialog that opens by its title, role and description, and braille
    // the same: the description is the message, so that opening the box reads it out.
    setAccessibleDescription(text);

    auto* row = new QHBoxLayout;
    if (kind == Kind::Error) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("icon"));
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()
                            ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                            .pixmap(extent, extent));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }

    const QRect available = ScreenOf(owner)->availableGeometry();
    const int maxWidth = qBound(MinTextWidth, available.width() / 2, MaxTextWidth);
    const int maxHeight = qMax(fontMetrics().lineSpacing(), available.height() / 2);
    const bool measured = text.size() <= MeasuredTextLimit;
    // The cut leaves a pixel of room for rounding in the layout.
    text_ = new MessageText(text, quoted, measured ? 0 : maxWidth - 1, this);

    // Selectable and scrollable with the mouse, but never a keyboard focus: Tab, Space and Enter
    // always reach OK.
    text_->setReadOnly(true);
    text_->setFocusPolicy(Qt::NoFocus);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAccessibleName(text);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setBackgroundRole(QPalette::Window);
    text_->viewport()->setBackgroundRole(QPalette::Window);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextDocument* document = text_->document();

    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text_);
    QSize area(maxWidth + scrollBar, maxHeight);
    if (measured) {
        // The area is measured by the same layout that will show the text, so every kind of line
        // break counts, and it grows to its largest size before it scrolls. On a copy, since the
        // area lays its own document out at its current width.
        const std::unique_ptr<QTextDocument> copy(document->clone());
        copy->setDefaultFont(document->defaultFont());
        copy->setDefaultTextOption(document->defaultTextOption());
        copy->setDocumentMargin(0);
        copy->setTextWidth(maxWidth);
        const int width =
            qBound(MinTextWidth, static_cast<int>(std::ceil(copy->idealWidth())), maxWidth);
        copy->setTextWidth(width);
        const int height = static_cast<int>(std::ceil(copy->size().height()));
        area = height <= maxHeight ? QSize(width, height) : QSize(width + scrollBar, maxHeight);
    }
    text_->setFixedSize(area);
    row->addWidget(text_);

    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->setCenterButtons(true);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addWidget(buttons);
    ok_->setFocus();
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
    const QPointer<QWidget> previousFocus = QApplication::focusWidget();

    // On the heap with the active window as owner, so it stays above that window; guarded, since
    // the owner may be gone by the time the box is dismissed.
    const QPointer<MessageDialog> box = new MessageDialog(kind, text, quoted, previousWindow);
    // The final size is known only once the style has polished the box and its layout ran; the
    // frame only once its native window exists.
    box->ensurePolished();
    box->layout()->activate();
    box->winId();
    QRect frame = box->frameGeometry();
    frame.moveCenter(ScreenOf(previousWindow)->availableGeometry().center());
    box->move(frame.topLeft());
    const int result = box->exec();
    delete box.data();

    // Nothing gives the focus back by itself after a modal dialog on a plain X server.
    if (previousWindow != nullptr) {
        previousWindow->activateWindow();
    }
    if (previousFocus != nullptr) {
        previousFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}
