/*
 * Tests the error box and the notice box on real dialogs. Opening a box blocks until it closes, so
 * a test first makes a BoxWatcher and then opens the box. The watcher records a snapshot of the
 * open box and, where a test passes it a function, hands it the box to press keys, measure or
 * copy; that function also has to close the box. The comparisons follow after the box has gone, on
 * the snapshot and on the values the function stored. Many error boxes come from ConvertCount
 * rejecting a text, so the message, its period and its layout are tested together.
 */
#include "app/application.h"
#include "app/boxes.h"
#include "app/message_dialog.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "box_watcher.h"
#include "fare/convert_count.h"
#include "fare/exception.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// The ways a user can close a box. The two Tab ways also prove that OK is the only stop for the
// keyboard focus.
enum class Way { Enter, TabThenSpace, ShiftTabThenEnter, Escape, Click, CloseBox };

// Where the box sends a key: its focus widget (the offscreen platform may not activate it).
QWidget* KeyTarget(MessageDialog* box) {
    return box->focusWidget() != nullptr ? box->focusWidget() : box;
}

void DismissBy(Way way, MessageDialog* box) {
    QWidget* focused = KeyTarget(box);
    switch (way) {
    case Way::Enter:
        QTest::keyClick(focused, Qt::Key_Return);
        break;
    case Way::TabThenSpace:
        QTest::keyClick(focused, Qt::Key_Tab);
        // The target is asked for again after the Tab. Had the focus moved away from OK, Space
        // would go to the new widget and the box would stay open.
        QTest::keyClick(KeyTarget(box), Qt::Key_Space);
        break;
    case Way::ShiftTabThenEnter:
        QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(KeyTarget(box), Qt::Key_Return);
        break;
    case Way::Escape:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
    case Way::Click:
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
        break;
    case Way::CloseBox:
        box->close();
        break;
    }
}

// The two kinds differ in their text: an error goes through an exception and gains a final period,
// while a notice is shown as given.
void Open(MessageDialog::Kind kind, const QString& text) {
    if (kind == MessageDialog::Kind::Error) {
        ShowErrorBox(EConvertError(text.toStdString()));
    } else {
        ShowNotice(text);
    }
}

const QString CountError = QStringLiteral("'abc' は整数ではありません");

// The error box for a count, raised by the conversion itself.
void ShowCountError(const QString& count) {
    // A count that ConvertCount accepts throws nothing and opens no box, so callers must pass one
    // it rejects; their check for exactly one box would catch a mistake.
    try {
        ConvertCount(count.toStdString());
    } catch (const EConvertError& e) {
        ShowErrorBox(e);
    }
}

// The message the error box should show for a count, final period included, built independently of
// the conversion.
QString CountMessage(const QString& count) {
    return QStringLiteral("'%1' は整数ではありません.").arg(count);
}

// The count texts joined by a line break.
QString Lines(int count, const QString& lineBreak) {
    // Puts breaks between the numbers but none at the end: three lines give "0", "1", "2" with two
    // breaks. The line count therefore stays the same when the message puts quotes and a sentence
    // around them.
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QString::number(i);
    }
    return lines.join(lineBreak);
}

// Copies with the keys a user would press while the box has its focus on OK.
QString CopiedWithKeys(MessageDialog* box) {
    // Emptied first, so that text left by an earlier test cannot pass for a copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(KeyTarget(box), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(KeyTarget(box), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // Closes the box, without which the call that opened it would not return. The clipboard has
    // been read by then.
    box->OkButton()->click();
    return copied;
}

} // namespace

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void finalPeriod_data();
    void finalPeriod();
    void boxShows_data();
    void boxShows();
    void dismiss_data();
    void dismiss();
    void nativeWindowOnShow_data();
    void nativeWindowOnShow();
    void focusRestored_data();
    void focusRestored();
    void longText_data();
    void longText();
    void layout_data();
    void layout();
    void layoutAtLargestArea();
    void literalText_data();
    void literalText();
    void copies_data();
    void copies();
    void quotedTextIsolated_data();
    void quotedTextIsolated();
    void readsAsMessage_data();
    void readsAsMessage();
    void textAreaTakesNoFocus();
};

// The last byte decides. The rows put the limit between '.' (0x2E) and '/' (0x2F): a message
// ending in '.' or a lower ASCII code stays, and a higher one gets a period. The bytes of a
// Japanese character are above 0x7F, so they must count as high values; compared as signed
// characters they would be negative and the period would be missing.
void BoxesTest::finalPeriod_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");

    const QByteArray count = "'x' は整数ではありません";
    // clang-format off
    QTest::newRow("ends in a Japanese character: period added") << count << count + ".";
    QTest::newRow("ends in '.': unchanged") << QByteArray("done.") << QByteArray("done.");
    QTest::newRow("ends in '!': unchanged") << QByteArray("stop!") << QByteArray("stop!");
    QTest::newRow("ends in ')': unchanged") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("ends in '-': unchanged") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("ends in ',': unchanged") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("ends in a space: unchanged") << QByteArray("a ") << QByteArray("a ");
    QTest::newRow("ends in a control character: unchanged") << QByteArray("a\n") << QByteArray("a\n");
    QTest::newRow("ends in '?': period added") << QByteArray("why?") << QByteArray("why?.");
    QTest::newRow("ends in '/': period added") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit: period added") << QByteArray("x 42") << QByteArray("x 42.");
    // The full-width stop is not recognised as a period, so the ASCII one follows it.
    QTest::newRow("ends in a full-width stop: period added") << QByteArray("終わり。") << QByteArray("終わり。.");
    // There is no last byte to look at, and no lone period appears.
    QTest::newRow("empty stays empty") << QByteArray() << QByteArray();
    // clang-format on
}

void BoxesTest::finalPeriod() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);

    QCOMPARE(QByteArray::fromStdString(WithFinalPeriod(message.toStdString())), shown);
}

void BoxesTest::boxShows_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Text that a rich-text widget would take as an image tag. The box has to show the characters
    // themselves.
    const QString markup =
        QStringLiteral("'<img src=\"file:///etc/hostname\">' は整数ではありません");
    // clang-format off
    QTest::newRow("error: count message with its period") << MessageDialog::Kind::Error << CountError << CountError + ".";
    QTest::newRow("error: markup shown literally") << MessageDialog::Kind::Error << markup << markup + ".";
    QTest::newRow("notice: text as given") << MessageDialog::Kind::Notice << QStringLiteral("枚数を入力してください") << QStringLiteral("枚数を入力してください");
    QTest::newRow("notice: markup shown literally") << MessageDialog::Kind::Notice << QStringLiteral("<b>太字</b>&amp;") << QStringLiteral("<b>太字</b>&amp;");
    // clang-format on
}

// Checks everything a plain box presents in one pass: title, text, accessibility role and
// description, icon, button, focus, modality and place.
void BoxesTest::boxShows() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    const BoxWatcher watcher;
    Open(kind, text);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const BoxSnapshot& box = watcher.Boxes().front();
    QCOMPARE(box.title, ApplicationTitle());
    QCOMPARE(box.text, shown);
    // An alert with Qt 6.8: its Orca 48 presents a dialog's description twice, an alert's once.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(box.role, QAccessible::AlertMessage);
#else
    QCOMPARE(box.role, QAccessible::Dialog);
#endif
    QCOMPARE(box.description, shown);
    // The same size whatever the style asks: with Qt 6.8 it would be 48.
    QCOMPARE(box.icon, kind == MessageDialog::Kind::Error ? QSize(32, 32) : QSize());
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(box.okIsDefault);
    QVERIFY(box.okHasFocus);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // One pixel of tolerance, because QRect::center() rounds to whole pixels for frames and
    // screens of even size.
    QVERIFY((box.frame.center() - box.available.center()).manhattanLength() <= 1);
    // A range of zero means that the whole text is visible and nothing scrolls.
    QCOMPARE(box.scrollMaximum, 0);
    QVERIFY(!box.stuck);
}

// Pressing OK in whatever way gives Accepted; Esc and the close box give Rejected. Both kinds
// follow the same rule.
void BoxesTest::dismiss_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("result");

    const auto notice = MessageDialog::Kind::Notice;
    const auto error = MessageDialog::Kind::Error;
    // clang-format off
    QTest::newRow("notice: Enter") << notice << Way::Enter << int(QDialog::Accepted);
    QTest::newRow("notice: Tab stays on OK, Space presses it") << notice << Way::TabThenSpace << int(QDialog::Accepted);
    QTest::newRow("notice: Shift+Tab stays on OK, Enter presses it") << notice << Way::ShiftTabThenEnter << int(QDialog::Accepted);
    QTest::newRow("error: Tab stays on OK, Space presses it") << error << Way::TabThenSpace << int(QDialog::Accepted);
    QTest::newRow("notice: Esc") << notice << Way::Escape << int(QDialog::Rejected);
    QTest::newRow("notice: click on OK") << notice << Way::Click << int(QDialog::Accepted);
    QTest::newRow("notice: close box") << notice << Way::CloseBox << int(QDialog::Rejected);
    QTest::newRow("error: Enter") << error << Way::Enter << int(QDialog::Accepted);
    QTest::newRow("error: Esc") << error << Way::Escape << int(QDialog::Rejected);
    QTest::newRow("error: click on OK") << error << Way::Click << int(QDialog::Accepted);
    QTest::newRow("error: close box") << error << Way::CloseBox << int(QDialog::Rejected);
    // clang-format on
}

void BoxesTest::dismiss() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(Way, way);
    QFETCH(int, result);

    // Runs while Show is waiting below, and its key or click is what lets Show return.
    const BoxWatcher watcher([way](MessageDialog* box) { DismissBy(way, box); });
    QCOMPARE(MessageDialog::Show(kind, CountError), result);

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(!watcher.Boxes().front().stuck);
    // The box must not remain the modal widget, or the rest of the program would take no input.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void BoxesTest::nativeWindowOnShow_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");

    QTest::newRow("error box") << MessageDialog::Kind::Error;
    QTest::newRow("notice box") << MessageDialog::Kind::Notice;
}

// The box's native window is made as the box is shown, not before it: made early, on Wayland at a
// fractional scale it is set up for another scale and the window behind it is drawn wrongly from
// then on, and the controls of the window behind get native windows of their own. Centred all
// the same.
void BoxesTest::nativeWindowOnShow() {
    QFETCH(MessageDialog::Kind, kind);

    // A shown and active window has to be there first, since the test is about what opening a box
    // does to the window behind it.
    QWidget window;
    window.resize(300, 200);
    auto* control = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const BoxWatcher watcher;
    Open(kind, CountError);

    QCOMPARE(watcher.Boxes().size(), 1u);
    // internalWinId() reports 0 while a widget has no native window. winId() would create one and
    // so cause the very thing being checked.
    QCOMPARE(control->internalWinId(), WId(0));
    const BoxSnapshot& box = watcher.Boxes().front();
    QVERIFY((box.frame.center() - box.available.center()).manhattanLength() <= 1);
}

void BoxesTest::focusRestored_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");

    QTest::newRow("error box from a handler") << MessageDialog::Kind::Error;
    QTest::newRow("notice box") << MessageDialog::Kind::Notice;
}

void BoxesTest::focusRestored() {
    QFETCH(MessageDialog::Kind, kind);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The second entry is chosen because the first is where the focus would land by default; a box
    // that merely reset the focus would be noticed.
    second->setFocus();
    QCOMPARE(QApplication::focusWidget(), second);

    const BoxWatcher watcher;
    // Both kinds are opened inside Dispatch, as from an event handler: the error by throwing, the
    // notice by a direct call.
    TApplication::Instance()->Dispatch([kind] {
        if (kind == MessageDialog::Kind::Error) {
            throw EConvertError(CountError.toStdString());
        }
        ShowNotice(QStringLiteral("枚数を入力してください"));
    });

    QCOMPARE(watcher.Boxes().size(), 1u);
    // The window becomes active again through the window system some time after the box closes, so
    // this waits for it. The focus widget is meaningful only after that.
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), second);
}

void BoxesTest::longText_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<QString>("text");

    // Each line ends in a break, so the text has 2,000 breaks and an empty last line.
    QString lines;
    for (int i = 0; i < 2'000; ++i) {
        lines += QStringLiteral("行 %1\n").arg(i);
    }
    // clang-format off
    QTest::newRow("error: 10,000 Japanese characters") << MessageDialog::Kind::Error << QString(10'000, QChar(0x6570));
    // Without spaces there is no word boundary to wrap at, so the lines have to break between
    // digits.
    QTest::newRow("error: a 50,000-digit count without spaces") << MessageDialog::Kind::Error << QStringLiteral("'%1' は整数ではありません").arg(QString(50'000, u'9'));
    QTest::newRow("error: 1,000,000 characters") << MessageDialog::Kind::Error << QString(1'000'000, QChar(0x3042));
    QTest::newRow("notice: 2,000 short lines") << MessageDialog::Kind::Notice << lines;
    // clang-format on
}

// Opens texts far larger than the screen. The box must stay on the screen with OK inside it,
// scroll, and still hold and copy the message in full.
void BoxesTest::longText() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(QString, text);

    QString copied;
    const BoxWatcher watcher([&copied](MessageDialog* box) { copied = CopiedWithKeys(box); });
    Open(kind, text);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const BoxSnapshot& box = watcher.Boxes().front();
    QVERIFY(box.available.contains(box.frame));
    QVERIFY(box.frame.contains(box.okButton));
    QVERIFY(box.scrollMaximum > 0);
    // The period is added to errors alone, so the expected text depends on the kind.
    const QString expected = kind == MessageDialog::Kind::Error
                                 ? QString::fromStdString(WithFinalPeriod(text.toStdString()))
                                 : text;
    QCOMPARE(box.text, expected);
    QCOMPARE(copied, expected);
    // A line ends short only where the text itself breaks it.
    QVERIFY(box.lines > 1);
    // The limit is 0 for the error rows, which hold no line breaks, and 2,000 for the notice. A
    // box that broke long text in the middle of a screen line would exceed it.
    QVERIFY2(box.shortLines <= expected.count(u'\n'),
             qPrintable(QStringLiteral("%1 short lines").arg(box.shortLines)));
}

// A line count of -1 stands for a text that wraps, where the number of lines depends on the font
// and the screen; there just more than one is required. With "fits" false the text is higher than
// the largest area.
void BoxesTest::layout_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("fits");

    // clang-format off
    QTest::newRow("one line") << QStringLiteral("abc") << 1 << true;
    // The five break styles must each count as one break. CRLF in particular must not give an
    // empty line between its two characters.
    QTest::newRow("LF, 2 lines") << Lines(2, QStringLiteral("\n")) << 2 << true;
    QTest::newRow("CR, 2 lines") << Lines(2, QStringLiteral("\r")) << 2 << true;
    QTest::newRow("CRLF, 2 lines") << Lines(2, QStringLiteral("\r\n")) << 2 << true;
    QTest::newRow("U+2028, 2 lines") << Lines(2, QString(QChar::LineSeparator)) << 2 << true;
    QTest::newRow("U+2029, 2 lines") << Lines(2, QString(QChar::ParagraphSeparator)) << 2 << true;
    QTest::newRow("LF, 12 lines") << Lines(12, QStringLiteral("\n")) << 12 << true;
    QTest::newRow("CR, 12 lines") << Lines(12, QStringLiteral("\r")) << 12 << true;
    QTest::newRow("CRLF, 12 lines") << Lines(12, QStringLiteral("\r\n")) << 12 << true;
    QTest::newRow("U+2028, 12 lines") << Lines(12, QString(QChar::LineSeparator)) << 12 << true;
    QTest::newRow("U+2029, 12 lines") << Lines(12, QString(QChar::ParagraphSeparator)) << 12 << true;
    QTest::newRow("a long line wraps") << QString(300, u'9') << -1 << true;
    QTest::newRow("LF, 60 lines: largest area, scrolls") << Lines(60, QStringLiteral("\n")) << 60 << false;
    QTest::newRow("CR, 60 lines: largest area, scrolls") << Lines(60, QStringLiteral("\r")) << 60 << false;
    // clang-format on
}

// The area is as large as the laid-out text and grows to half the screen before it scrolls; while
// the whole text fits, the sentence at its end shows without scrolling.
void BoxesTest::layout() {
    QFETCH(QString, count);
    QFETCH(int, lines);
    QFETCH(bool, fits);

    const BoxWatcher watcher;
    ShowCountError(count);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const BoxSnapshot& box = watcher.Boxes().front();
    qInfo("%d laid-out lines: text area %dx%d, text %dx%d, largest height %d, scroll range %d",
          box.lines, box.textArea.width(), box.textArea.height(), box.textLaidOut.width(),
          box.textLaidOut.height(), box.available.height() / 2, box.scrollMaximum);
    if (lines > 0) {
        QCOMPARE(box.lines, lines);
    } else {
        QVERIFY(box.lines > 1);
    }
    QVERIFY(box.available.contains(box.frame));
    if (fits) {
        QCOMPARE(box.scrollMaximum, 0);
        // At least as large, not equal, because the laid-out size can be a fraction that the area
        // rounds up.
        QVERIFY(box.textArea.height() >= box.textLaidOut.height());
        QVERIFY(box.textArea.width() >= box.textLaidOut.width());
    } else {
        QVERIFY(box.scrollMaximum > 0);
        // The area stops at exactly half of the available height, in whole pixels, and the rest is
        // reached by scrolling.
        QCOMPARE(box.textArea.height(), box.available.height() / 2);
    }
}

namespace {

// The box of a notice of `lines` digit lines, and the height of its laid-out text, unrounded.
std::pair<BoxSnapshot, qreal> NoticeOfLines(int lines) {
    // Measured inside the watcher, while the box and its document exist. Kept as a fraction
    // because the caller checks how it rounds.
    qreal height = 0;
    const BoxWatcher watcher([&height](MessageDialog* box) {
        height = box->TextArea()->document()->size().height();
        box->OkButton()->click();
    });
    ShowNotice(Lines(lines, QStringLiteral("\n")));
    // Without a box this gives an empty snapshot and a height of 0, which the caller's check of
    // the line height catches. QVERIFY cannot be used here, as it returns without a value.
    return {watcher.Boxes().empty() ? BoxSnapshot() : watcher.Boxes().front(), height};
}

} // namespace

// A text as high as the largest area, to the pixel the area rounds it up to, still fits: no
// scroll range and no room kept for a scroll bar; one line more scrolls. The font is chosen so
// that whole lines make up that height.
void BoxesTest::layoutAtLargestArea() {
    const QFont before = QApplication::font();
    // Puts the font back on every way out, including the early return of a failed check, since the
    // other tests share the application.
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    for (int pixelSize = 10; pixelSize <= 40; ++pixelSize) {
        QFont font = before;
        font.setPixelSize(pixelSize);
        QApplication::setFont(font);
        const auto [one, line] = NoticeOfLines(1);
        QVERIFY(line > 0);
        const int largest = one.available.height() / 2;
        const int lines = static_cast<int>(largest / line);
        if (lines < 2) {
            continue;
        }
        const auto [edge, height] = NoticeOfLines(lines);
        // Rounds up as the area does, so a text of 399.3 pixels also counts as reaching 400.
        if (static_cast<int>(std::ceil(height)) != largest) {
            continue;
        }
        qInfo("%d px: %d lines, %g px high", pixelSize, lines, height);
        QCOMPARE(edge.scrollMaximum, 0);
        // The width has to match the one-line notice's, so room kept for a scroll bar would show
        // up as extra width.
        QCOMPARE(edge.textArea, QSize(one.textArea.width(), largest));
        // One line past the edge: now the text scrolls, and the area keeps its height.
        const BoxSnapshot over = NoticeOfLines(lines + 1).first;
        QVERIFY(over.scrollMaximum > 0);
        QCOMPARE(over.textArea.height(), largest);
        return;
    }
    // Without a matching size the edge was never tested, so the test fails instead of passing
    // silently.
    QFAIL("no font size lays whole lines out as high as the largest area");
}

void BoxesTest::literalText_data() {
    QTest::addColumn<QString>("count");

    // clang-format off
    QTest::newRow("5,000 digits in one line") << QString(5'000, u'7');
    QTest::newRow("CRLF and CR breaks") << QStringLiteral("1\r\n2\r3\n4");
    QTest::newRow("U+2028, U+2029 and a no-break space") << QStringLiteral("1\u2028" "2\u2029" "3\u00A0" "4");
    QTest::newRow("a right-to-left override") << QStringLiteral("\u202E" "abc123");
    QTest::newRow("markup") << QStringLiteral("<b>1</b>&amp;");
    // clang-format on
}

// Ctrl+A, Ctrl+C copies exactly the message; the area adds no line break of its own.
void BoxesTest::literalText() {
    // Compares the message in three forms: the text the snapshot holds, the text on the clipboard,
    // and the raw text of the laid-out document.
    QFETCH(QString, count);

    QString copied;
    const BoxWatcher watcher([&copied](MessageDialog* box) { copied = CopiedWithKeys(box); });
    ShowCountError(count);

    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(watcher.Boxes().front().text, CountMessage(count));
    QCOMPARE(copied, CountMessage(count));
    QString laidOut = watcher.Boxes().front().document;
    // Removes the isolation marks (U+2068 and U+2069), which the box may put around a count and
    // which are not part of the message.
    laidOut.remove(QChar(0x2068)).remove(QChar(0x2069));
    QString breaks = CountMessage(count);
    // CRLF must be replaced first; otherwise its two characters would become two breaks. The count
    // "1\r\n2\r3\n4" ends up with three paragraph separators, while U+2028 and the no-break space
    // stay as they are.
    breaks.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator))
        .replace(u'\r', QChar::ParagraphSeparator)
        .replace(u'\n', QChar::ParagraphSeparator);
    QCOMPARE(laidOut, breaks);
}

void BoxesTest::copies_data() {
    QTest::addColumn<int>("start"); // -1: nothing selected
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("copied");

    // clang-format off
    QTest::newRow("nothing selected: the whole message") << -1 << -1 << CountMessage(QStringLiteral("abc"));
    // Position 0 is the opening quote, so positions 1 to 4 enclose "abc".
    QTest::newRow("a part selected: that part") << 1 << 4 << QStringLiteral("abc");
    // clang-format on
}

// Ctrl+C alone copies the selection, or the whole message when nothing is selected.
void BoxesTest::copies() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, copied);

    // A start value that matches neither row, so the test fails if the function below never runs.
    QString got = QStringLiteral("(nothing)");
    const BoxWatcher watcher([&](MessageDialog* box) {
        if (start >= 0) {
            // textCursor() returns a copy. The first setPosition sets both ends, the second moves
            // one end and keeps the anchor, and nothing is selected in the box until setTextCursor
            // hands the copy back.
            QTextCursor cursor = box->TextArea()->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            box->TextArea()->setTextCursor(cursor);
        }
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(KeyTarget(box), Qt::Key_C, Qt::ControlModifier);
        got = QGuiApplication::clipboard()->text();
        box->OkButton()->click();
    });
    ShowCountError(QStringLiteral("abc"));

    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(got, copied);
}

void BoxesTest::quotedTextIsolated_data() {
    QTest::addColumn<QString>("count");

    // clang-format off
    QTest::newRow("right-to-left override") << QStringLiteral("\u202E" "abc123");
    QTest::newRow("right-to-left embedding") << QStringLiteral("\u202B" "abc");
    QTest::newRow("Hebrew letters") << QStringLiteral("\u05D0\u05D1\u05D2");
    // The sentence shares its line with the override, which an isolation ending at the line break
    // would miss.
    QTest::newRow("override on the last of two lines") << QStringLiteral("1\n\u202E" "abc");
    // These digits do not turn the text around them, so the sentence must stay in order without
    // any marks.
    QTest::newRow("Arabic digits around a blank, not isolated") << QStringLiteral("\u0661 \u0662");
    // clang-format on
}

// The sentence around the count reads left to right whatever the count holds, isolated or not;
// what the box copies and names is still the plain message.
void BoxesTest::quotedTextIsolated() {
    // Measures where each character of the sentence is drawn. In left-to-right order the positions
    // grow from one character to the next; a count that turned the sentence around would make them
    // fall.
    QFETCH(QString, count);

    QList<qreal> sentenceX;
    qreal openingQuoteX = -1;
    const BoxWatcher watcher([&](MessageDialog* box) {
        QTextDocument* document = box->TextArea()->document();
        const auto xOf = [document](int position) {
            const QTextBlock block = document->findBlock(position);
            // Layout positions count from the start of the block, not of the document, hence the
            // subtraction here and below.
            const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
            return line.cursorToX(position - block.position());
        };
        // The indexes of the raw text are the document's cursor positions, with any isolation
        // marks counted.
        const QString raw = document->toRawText();
        // From the space after the closing quote: the quote itself borders the isolated run, where
        // a cursor position has two places.
        const int sentence = static_cast<int>(raw.indexOf(QStringLiteral("' は整数"))) + 1;
        for (int i = sentence; i < raw.size(); ++i) {
            sentenceX << xOf(i);
        }
        openingQuoteX = xOf(0);
        box->OkButton()->click();
    });
    ShowCountError(count);

    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(watcher.Boxes().front().text, CountMessage(count));
    // Makes sure that there is something to compare; the list would be empty if the box had never
    // opened.
    QVERIFY(sentenceX.size() > 2);
    for (qsizetype i = 1; i < sentenceX.size(); ++i) {
        QVERIFY2(sentenceX[i] > sentenceX[i - 1],
                 qPrintable(QStringLiteral("character %1").arg(i)));
    }
    // The opening quote stands at the left edge, so the paragraph as a whole runs left to right.
    // The start value of -1 cannot pass for a measured position.
    QCOMPARE(openingQuoteX, 0);
}

// "isolated" says whether marks are expected around the count, and "cut" whether the box splits
// the long text into several blocks. The last two rows show that neither depends on the other.
void BoxesTest::readsAsMessage_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("isolated");
    QTest::addColumn<bool>("cut"); // long enough to be cut into blocks of a screen line each

    // clang-format off
    QTest::newRow("digits") << QStringLiteral("12x") << false << false;
    QTest::newRow("Japanese") << QStringLiteral("１２三") << false << false;
    QTest::newRow("a blank") << QStringLiteral(" ") << false << false;
    QTest::newRow("blanks, ideographic and tab") << QStringLiteral("\u3000 \t") << false << false;
    QTest::newRow("two lines") << QStringLiteral("1\n2") << false << false;
    QTest::newRow("Arabic digits") << QStringLiteral("\u0661\u0662") << false << false;
    QTest::newRow("Hebrew letters") << QStringLiteral("\u05D0\u05D1\u05D2") << true << false;
    QTest::newRow("right-to-left override") << QStringLiteral("\u202E" "abc") << true << false;
    // The count itself begins with an isolate that it never closes, so it has to be enclosed
    // although its other character is a plain digit.
    QTest::newRow("left-to-right isolate") << QStringLiteral("\u2066" "1") << true << false;
    QTest::newRow("digits cut across blocks") << QString(120'000, u'9') << false << true;
    QTest::newRow("Hebrew cut across blocks") << QString(120'000, QChar(0x05D0)) << true << true;
    // clang-format on
}

// What assistive technology reads of the text area, its text and its name, is the message itself;
// isolation marks are added only around a count that could turn the sentence around.
void BoxesTest::readsAsMessage() {
    QFETCH(QString, count);
    QFETCH(bool, isolated);
    QFETCH(bool, cut);

    QString name;
    QString text;
    QString plain;
    const BoxWatcher watcher([&](MessageDialog* box) {
        // Asks through Qt's accessibility interface, the same way a screen reader gets at the
        // widget.
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(box->TextArea());
        name = area->text(QAccessible::Name);
        QAccessibleTextInterface* textInterface = area->textInterface();
        text = textInterface->text(0, textInterface->characterCount());
        plain = box->TextArea()->toPlainText();
        box->OkButton()->click();
    });
    ShowCountError(count);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const QString message = CountMessage(count);
    // The name is the message without any marks, even where the text itself carries them.
    QCOMPARE(name, message);
    QCOMPARE(text.contains(QChar(0x2068)), isolated);
    QCOMPARE(text.contains(QChar(0x2069)), isolated);
    QString read = text;
    read.remove(QChar(0x2068)).remove(QChar(0x2069));
    if (cut) {
        // In the cut rows the count has no line break of its own, so the ones removed here are
        // those between blocks. Rows that are not cut keep theirs, as "two lines" needs its break
        // to match.
        read.remove(u'\n');
    }
    QCOMPARE(read, message);
    if (!cut) {
        // Skips the opening quote and the count, then joins the rest. For a count of three
        // characters mid(4) begins at the closing quote, so the marks end up inside the quotes.
        const QString marked =
            QStringLiteral("'\u2068%1\u2069").arg(count) + message.mid(count.size() + 1);
        QCOMPARE(text, isolated ? marked : message);
        // The widget's plain text must agree with what assistive technology reads, marks included.
        QCOMPARE(plain, text);
    }
}

// The text can be selected with the mouse and scrolled with the wheel, but the keyboard focus
// never leaves OK.
void BoxesTest::textAreaTakesNoFocus() {
    // These outlive the box: the function below fills them in while it is open, and the checks run
    // after it has closed. The widget pointers are then compared for identity only.
    bool selected = false;
    int scrolled = 0;
    QWidget* focusAfterClick = nullptr;
    QWidget* focusAfterTabs = nullptr;
    QWidget* ok = nullptr;
    const BoxWatcher watcher([&](MessageDialog* box) {
        ok = box->OkButton();
        QWidget* viewport = box->TextArea()->viewport();
        // Drags across the text with a press, a move and a release, as a user selects. The focus
        // is read straight afterwards, since a click is what would normally take it to the text.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(2, 5));
        QTest::mouseMove(viewport, QPoint(60, 40));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(60, 40));
        selected = box->TextArea()->textCursor().hasSelection();
        focusAfterClick = box->focusWidget();
        // An angle of -120 is one notch of the wheel towards the user, which scrolls down. It is
        // sent straight to the viewport, where a real wheel event would arrive.
        QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        scrolled = box->TextArea()->verticalScrollBar()->value();
        for (int i = 0; i < 3; ++i) {
            // The key goes to whichever widget has the focus at that moment, so a focus that once
            // left OK would be followed and not overlooked.
            QTest::keyClick(KeyTarget(box), Qt::Key_Tab);
        }
        QTest::keyClick(KeyTarget(box), Qt::Key_Backtab, Qt::ShiftModifier);
        focusAfterTabs = box->focusWidget();
        // Presses OK if it still has the focus, and so closes the box.
        QTest::keyClick(KeyTarget(box), Qt::Key_Space);
    });
    // The 60-line rows of layout() already scroll, so 80 lines leave the wheel room to move the
    // text.
    ShowCountError(Lines(80, QStringLiteral("\n")));

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(!watcher.Boxes().front().stuck);
    QVERIFY(selected);
    QVERIFY(scrolled > 0);
    QCOMPARE(focusAfterClick, ok);
    QCOMPARE(focusAfterTabs, ok);
}

// Builds the real application object because focusRestored goes through TApplication::Instance()
// and the boxes take their title from the application.
int main(int argc, char* argv[]) {
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication application(argc, argv, termination, platformStart);
    BoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "boxes_test.moc"
