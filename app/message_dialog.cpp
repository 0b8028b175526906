#include "app/message_dialog.h"

#include "app/application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Longer texts are not measured: they take the largest text area anyway.
constexpr qsizetype MeasuredTextLimit = 4'096;
// A text block is laid out as a whole, and one block of a million characters takes seconds.
// Splitting longer runs into blocks keeps opening fast; the text still wraps between them.
constexpr qsizetype BlockLimit = 2'048;
constexpr int MinTextWidth = 200;
constexpr int MaxTextWidth = 640;

QString SplitIntoBlocks(const QString& text) {
    QString blocks;
    blocks.reserve(text.size() + text.size() / BlockLimit);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            run = 0;
        } else if (run >= BlockLimit && !c.isLowSurrogate()) {
            blocks += QChar::ParagraphSeparator;
            run = 0;
        }
        blocks += c;
        ++run;
    }
    return blocks;
}

QScreen* ScreenOf(const QWidget* owner) {
    QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

MessageDialog::MessageDialog(Kind kind, const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      text_(new QPlainTextEdit(this)), ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(ApplicationTitle());
    setWindowModality(Qt::ApplicationModal);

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

    // A read-only plain-text area shows any text literally, never as markup, and wraps even
    // inside long runs without spaces, such as a mistyped count.
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setBackgroundRole(QPalette::Window);
    text_->viewport()->setBackgroundRole(QPalette::Window);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->document()->setDocumentMargin(0);
    text_->setPlainText(text.size() > BlockLimit ? SplitIntoBlocks(text) : text);

    const QRect available = ScreenOf(owner)->availableGeometry();
    const int maxWidth = qBound(MinTextWidth, available.width() / 2, MaxTextWidth);
    const int maxHeight = qMax(fontMetrics().lineSpacing(), available.height() / 2);
    QSize wanted(maxWidth, maxHeight);
    if (text.size() <= MeasuredTextLimit) {
        wanted = fontMetrics()
                     .boundingRect(QRect(0, 0, maxWidth, maxHeight),
                                   Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
                     .size();
        wanted.setWidth(qBound(MinTextWidth, wanted.width(), maxWidth));
        wanted.setHeight(qBound(fontMetrics().lineSpacing(), wanted.height(), maxHeight));
    }
    // Slack for rounding between the measurement and the area's own layout; the scroll bar's
    // room so that a scrolled text keeps its width.
    const int slack = fontMetrics().averageCharWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    text_->setFixedSize(wanted.width() + slack + scrollBar, wanted.height() + slack);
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

int MessageDialog::Show(Kind kind, const QString& text) {
    const QPointer<QWidget> previousWindow = QApplication::activeWindow();
    const QPointer<QWidget> previousFocus = QApplication::focusWidget();

    // On the heap with the active window as owner, so it stays above that window; guarded, since
    // the owner may be gone by the time the box is dismissed.
    const QPointer<MessageDialog> box = new MessageDialog(kind, text, previousWindow);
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
