// The entries: what focus selects, text of any length, pasted and composed text, a zero character,
// how screen readers read them, their menu.
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "menu_texts.h"
#include "qt_catalogue.h"
#include "ui/edit.h"
#include "ui/form1.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <memory>
#include <utility>

namespace {

// How the focus reaches an entry.
enum class FocusBy { Tab, Click, ContextMenuClosing };

} // namespace

// Checks the window's two entries from the outside, each test on a form it builds itself, so that
// no row inherits another's text or focus. Qt Test pairs a slot with its table by name, running it
// once per row of the slot with the same name and "_data". Input arrives as keys, clicks, pastes,
// direct calls or input method events, and the result is read back from the entry, the total and
// the message boxes. Where wording or behaviour belongs to Qt, the expected side comes from Qt
// too: a plain QLineEdit or the Japanese catalogue.
class TestEdit : public QObject {
    Q_OBJECT

private slots:
    void autoSelect_data();
    void autoSelect();
    void entryTakesAnyLength();
    void pastedCharacterOutsideFace();
    void entryReadsAsQtEntry_data();
    void entryReadsAsQtEntry();
    void inputMethodComposition();
    void zeroCharacterEndsText_data();
    void zeroCharacterEndsText();
    void contextMenuIsJapanese_data();
    void contextMenuIsJapanese();
};

void TestEdit::autoSelect_data() {
    QTest::addColumn<FocusBy>("by");
    QTest::addColumn<QString>("selected");

    // clang-format off
    QTest::newRow("Tab selects the whole text") << FocusBy::Tab << "123";
    QTest::newRow("a click selects nothing") << FocusBy::Click << "";
    QTest::newRow("closing the context menu leaves the selection") << FocusBy::ContextMenuClosing << "";
    // clang-format on
}

void TestEdit::autoSelect() {
    QFETCH(FocusBy, by);
    QFETCH(QString, selected);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    // The text has to be in place before the focus arrives, or the Tab row would have nothing to
    // select.
    form.Edit2->setText(QStringLiteral("123"));

    if (by == FocusBy::Tab) {
        // The window opens with the focus in Edit1, so one Tab lands in Edit2.
        Key(form, Qt::Key_Tab);
    } else {
        // The context menu row comes through here as well: its entry already has the focus and no
        // selection when the menu opens. If the returning focus selected the text, "123" would
        // show up instead of the empty selection.
        QTest::mouseClick(form.Edit2, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    }
    if (by == FocusBy::ContextMenuClosing) {
        // The focus comes back to the entry when its menu closes.
        const std::unique_ptr<QMenu> menu(form.Edit2->createStandardContextMenu());
        // popup() returns at once, where exec() would block until something else closed the menu.
        menu->popup(form.Edit2->mapToGlobal(QPoint(10, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        menu->close();
    }

    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit2"));
    QCOMPARE(form.Edit2->selectedText(), selected);
}

void TestEdit::entryTakesAnyLength() {
    TForm1 form;
    // 40,000 characters is past QLineEdit's default maximum of 32,767, at which insert() would cut
    // the text short.
    const QString text(40'000, QLatin1Char('1'));
    form.Edit1->clear();
    form.Edit1->insert(text);
    QCOMPARE(form.GeneralCountText(), text.toStdString());
}

// A character the window's face lacks, pasted into an entry, is drawn all the same, from a face
// that fontconfig's fallbacks give for it, not as the face's empty box.
void TestEdit::pastedCharacterOutsideFace() {
    // The character lies beyond U+FFFF, so the QString made from it holds two UTF-16 units, a
    // surrogate pair.
    constexpr char32_t Emoji = U'\U0001F600';
    const QString text = QString::fromUcs4(&Emoji, 1);
    TForm1 form;
    QVERIFY(ShowActive(form));
    if (QRawFont::fromFont(form.Edit1->font()).supportsCharacter(Emoji)) {
        QSKIP("the window's face has the character itself");
    }
    const QImage before = form.Edit1->grab().toImage();
    QApplication::clipboard()->setText(text);
    form.Edit1->paste();
    QCOMPARE(form.Edit1->text(), text);

    // A line edit doesn't tell which face it draws with, so the same text is laid out separately
    // in the same font to see what Qt's font matching picks.
    QTextLayout layout(text, form.Edit1->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    const QRawFont drawnWith = runs[0].rawFont();
    // Glyph index 0 is a font's box for a missing character; value(0) also gives 0 if the run has
    // no glyphs. A box is excused only after every installed family has been asked and none has
    // the character. One that has it fails the test by name, since the fallback should have found
    // it.
    if (runs[0].glyphIndexes().value(0) == 0) {
        for (const QString& family : QFontDatabase::families()) {
            QVERIFY2(!QRawFont::fromFont(QFont(family)).supportsCharacter(Emoji),
                     qPrintable(family + QStringLiteral(" has the character, yet a box shows")));
        }
        QSKIP("no installed font has the character");
    }
    QVERIFY2(drawnWith.supportsCharacter(Emoji), qPrintable(drawnWith.familyName()));
    // The entry's own face was found to lack the character, so the run must name another family.
    QVERIFY(drawnWith.familyName().compare(form.Edit1->font().family(), Qt::CaseInsensitive) != 0);
    // And it is painted: the entry shows more than its ground and the caret did.
    form.Edit1->deselect();
    const QImage after = form.Edit1->grab().toImage();
    // The margin of 4 keeps the entry's border out of the count.
    const QRect inside = form.Edit1->rect().adjusted(4, 4, -4, -4);
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    QCOMPARE_GT(changed, 40);
}

void TestEdit::entryReadsAsQtEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected"); // characters selected back from the cursor

    // clang-format off
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("cursor inside") << "12 34" << 2 << 0;
    // The cursor goes to the end, 5, and then back over 2 characters, which selects "34" and
    // leaves the cursor at 3.
    QTest::newRow("selection") << "12 34" << 5 << 2;
    // Eight repeats of 11 characters make 88, so the cursor stands at the very end.
    QTest::newRow("scrolled: longer than the entry") << QStringLiteral("1234567890 ").repeated(8) << 88 << 0;
    QTest::newRow("scrolled back to the start") << QStringLiteral("1234567890 ").repeated(8) << 3 << 0;
    // Positions count UTF-16 units: "1" is 0, the pair 1 and 2, the blank 3, so 4 is just before
    // the "2".
    QTest::newRow("surrogate pair") << QStringLiteral("1\U0001F600 2") << 4 << 0;
    // clang-format on
}

// Screen readers read the entry as they read Qt's own, whose interface it replaces.
void TestEdit::entryReadsAsQtEntry() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selected);

    TForm1 form;
    // Parent, geometry, font, style and name are all shared, so that a difference found below
    // comes from the accessible interface and not from the layout. Made before the window is
    // shown, the entry is shown along with it; declared after the form, it is destroyed first and
    // leaves its parent in time.
    QLineEdit plain(form.Edit1->parentWidget());
    plain.setGeometry(form.Edit1->geometry());
    plain.setFont(form.Edit1->font());
    plain.setStyle(form.Edit1->style());
    plain.setAccessibleName(form.Edit1->accessibleName());
    QVERIFY(ShowActive(form));
    for (QLineEdit* entry : {static_cast<QLineEdit*>(form.Edit1), &plain}) {
        entry->setText(text);
        // setText() moves the cursor to the end, so the position is set after it, and the
        // selection is then made back from there.
        entry->setCursorPosition(cursor);
        entry->cursorBackward(true, selected);
    }
    QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(form.Edit1);
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(&plain);

    QCOMPARE(ours->role(), qts->role());
    QCOMPARE(ours->text(QAccessible::Name), qts->text(QAccessible::Name));
    QCOMPARE(ours->text(QAccessible::Value), qts->text(QAccessible::Value));
    QCOMPARE(ours->state().editable, qts->state().editable);
    QCOMPARE(ours->state().readOnly, qts->state().readOnly);
    QCOMPARE(ours->state().selectableText, qts->state().selectableText);
    QCOMPARE(ours->state().focusable, qts->state().focusable);
    QCOMPARE(ours->actionInterface()->actionNames(), qts->actionInterface()->actionNames());
    QAccessibleTextInterface* ourText = ours->textInterface();
    QAccessibleTextInterface* qtText = qts->textInterface();
    QVERIFY(ourText != nullptr && ours->editableTextInterface() != nullptr);
    QCOMPARE(ourText->characterCount(), qtText->characterCount());
    QCOMPARE(ourText->text(0, ourText->characterCount()),
             qtText->text(0, qtText->characterCount()));
    QCOMPARE(ourText->cursorPosition(), qtText->cursorPosition());
    QCOMPARE(ourText->selectionCount(), qtText->selectionCount());
    // The two sides start from different values, so that if neither call wrote its results the
    // comparison would fail and not match by chance.
    int ourStart = -1, ourEnd = -1, qtStart = -2, qtEnd = -2;
    ourText->selection(0, &ourStart, &ourEnd);
    qtText->selection(0, &qtStart, &qtEnd);
    QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
    // Character rectangles are in screen coordinates; this moves one from Qt's entry to the same
    // place in ours.
    const QPoint offset = form.Edit1->mapToGlobal(QPoint(0, 0)) - plain.mapToGlobal(QPoint(0, 0));
    for (int i = 0; i < qtText->characterCount(); ++i) {
        const QRect rect = qtText->characterRect(i);
        QCOMPARE(ourText->characterRect(i), rect.translated(offset));
        QCOMPARE(ourText->offsetAtPoint(rect.center() + offset),
                 qtText->offsetAtPoint(rect.center()));
        QCOMPARE(ourText->textAtOffset(i, QAccessible::WordBoundary, &ourStart, &ourEnd),
                 qtText->textAtOffset(i, QAccessible::WordBoundary, &qtStart, &qtEnd));
        QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
    }
}

void TestEdit::inputMethodComposition() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));

    // What an input method in kana mode sends for 1, 2 and then Enter, which it keeps itself.
    const QString digits = QStringLiteral("１２");
    // The attribute puts the caret at 2, after both digits; its length of 1, not 0, makes it
    // visible.
    QInputMethodEvent composing(
        digits, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1, QVariant())});
    QApplication::sendEvent(form.Edit1, &composing);
    // Text still being composed is not part of the entry's text, so the count stays empty until
    // the commit.
    QCOMPARE(form.GeneralCountText(), std::string());
    QInputMethodEvent commit;
    commit.setCommitString(digits);
    QApplication::sendEvent(form.Edit1, &commit);

    QCOMPARE(form.Edit1->text(), digits);
    QCOMPARE(form.Panel5->text(), QStringLiteral("0"));
    QVERIFY(boxes.Texts().isEmpty());
    // This Enter does reach the window, unlike the one the input method kept, and only now is the
    // count judged: full-width digits are refused.
    Key(form, Qt::Key_Return);
    QCOMPARE(boxes.Texts(), QStringList(QStringLiteral("'１２' は整数ではありません.")));
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit1"));
}

void TestEdit::zeroCharacterEndsText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor"); // -1: the whole text selected; -2: the text set, not pasted
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("total"); // after Enter

    // clang-format off
    QTest::newRow("set through the view") << "" << -2 << "5" << "10,000";
    QTest::newRow("pasted into the empty entry") << "" << 0 << "5" << "10,000";
    // The 5 goes in at position 1, between the digits of "12": 152 tickets at 2,000 each are
    // 304,000.
    QTest::newRow("pasted between digits") << "12" << 1 << "152" << "304,000";
    QTest::newRow("pasted before a digit that it repeats") << "5" << 0 << "55" << "110,000";
    QTest::newRow("pasted over the selection") << "99" << -1 << "5" << "10,000";
    // clang-format on
}

void TestEdit::zeroCharacterEndsText() {
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    QFETCH(QString, total);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    // Three characters, of which only the 5 may remain. If the "x" got through, the count would be
    // invalid and Enter would raise a box.
    const QString withZero = QStringLiteral("5") + QChar(u'\0') + QStringLiteral("x");
    form.Edit1->setText(before);
    if (cursor == -2) {
        // The std::string carries its length, so the zero and the "x" both reach the setter.
        form.SetGeneralCountText(withZero.toStdString());
    } else {
        if (cursor == -1) {
            form.Edit1->selectAll();
        } else {
            form.Edit1->setCursorPosition(cursor);
        }
        QApplication::clipboard()->setText(withZero);
        Key(form, Qt::Key_V, Qt::ControlModifier);
    }

    QCOMPARE(form.Edit1->text(), after);
    QCOMPARE(form.GeneralCountText(), after.toStdString());
    Key(form, Qt::Key_Return);
    QCOMPARE(form.Panel5->text(), total);
    QVERIFY(boxes.Texts().isEmpty());
}

void TestEdit::contextMenuIsJapanese_data() {
    QTest::addColumn<ControlId>("entry");

    QTest::newRow("general entry") << ControlId::Edit1;
    QTest::newRow("student entry") << ControlId::Edit2;
}

// Each text of Qt's own menu as Qt's Japanese catalogue words it, whichever Qt is installed; a
// text the catalogue lacks would show in English.
void TestEdit::contextMenuIsJapanese() {
    QFETCH(ControlId, entry);

    TForm1 form;
    // The cast is unchecked, so the table may name only entries.
    auto* edit = static_cast<TEdit*>(form.Control(entry));
    edit->setText(QStringLiteral("12"));

    QStringList expected;
    // The texts are compared as a list, so they stand here in the order of the menu.
    for (const char* source :
         {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        const QString japanese = QtJapanese(source);
        // A missing or untranslated catalogue text must stop the test here; otherwise an English
        // menu could match an English expectation.
        QVERIFY2(!japanese.isEmpty() && japanese != QLatin1String(source), source);
        expected << japanese;
    }
    QCOMPARE(MenuTexts(edit->createStandardContextMenu()), expected);
}

int main(int argc, char** argv) {
    return RunOnApplication<TestEdit>(argc, argv);
}

#include "edit_test.moc"
