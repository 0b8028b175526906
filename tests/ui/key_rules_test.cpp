// Where each key goes in the window: Tab's order, which Enter presses which button, the access
// key, and the keys that are commands or nothing, from every control.
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "ui/bitbtn.h"
#include "ui/form1.h"
#include "ui/panel_label.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>

// One table drives one test: a row names the control that has the focus, the keys to press and the
// state expected afterwards. Each row gets a new window, so rows can be added, removed or
// reordered freely.
class TestKeyRules : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
};

// The default button follows the focus: a focused button is the default itself, and with the focus
// in an entry it is BitBtn2. In rows that expect the window closed, focusAfter and defaultButton
// are filled in but not compared.
void TestKeyRules::keys_data() {
    QTest::addColumn<ControlId>("focus");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<ControlId>("focusAfter");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("general"); // Edit1 holds "2" before the keys
    QTest::addColumn<QString>("total");   // "0" before the keys
    QTest::addColumn<ControlId>("defaultButton");

    using enum ControlId;

    // clang-format off
    QTest::newRow("Tab: Edit1 to Edit2") << Edit1 << QKeySequence(Qt::Key_Tab) << Edit2 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Tab: Edit2 to BitBtn1, skipping panels") << Edit2 << QKeySequence(Qt::Key_Tab) << BitBtn1 << true << "2" << "0" << BitBtn1;
    QTest::newRow("Tab: BitBtn1 to BitBtn2") << BitBtn1 << QKeySequence(Qt::Key_Tab) << BitBtn2 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Tab: BitBtn2 to BitBtn3") << BitBtn2 << QKeySequence(Qt::Key_Tab) << BitBtn3 << true << "2" << "0" << BitBtn3;
    // The order is a ring: Tab from the last button returns to the first entry, and as no button
    // then has the focus, BitBtn2 is the default again.
    QTest::newRow("Tab: BitBtn3 round to Edit1") << BitBtn3 << QKeySequence(Qt::Key_Tab) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Shift+Tab: Edit1 round to BitBtn3") << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << BitBtn3 << true << "2" << "0" << BitBtn3;
    QTest::newRow("Shift+Tab: BitBtn1 to Edit2") << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << Edit2 << true << "2" << "0" << BitBtn2;
    // The focus stays in the entry although OK is pressed; the total going from 0 to 4,000 is the
    // proof that it calculated.
    QTest::newRow("Enter in an entry presses OK") << Edit1 << QKeySequence(Qt::Key_Return) << Edit1 << true << "2" << "4,000" << BitBtn2;
    // Qt has separate codes for the two keys: Key_Return on the main block, and Key_Enter with the
    // keypad modifier.
    QTest::newRow("keypad Enter in an entry presses OK") << Edit2 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << Edit2 << true << "2" << "4,000" << BitBtn2;
    // The total staying at 0 shows that OK was not pressed: with 2 in Edit1 it would have become
    // 4,000.
    QTest::newRow("Shift+Enter in an entry presses nothing") << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Return) << Edit1 << true << "2" << "0" << BitBtn2;
    // Enter presses the focused button and not OK: Edit1 ends up empty and the total stays 0.
    QTest::newRow("Enter on Clear clears") << BitBtn1 << QKeySequence(Qt::Key_Return) << BitBtn1 << true << "" << "0" << BitBtn1;
    QTest::newRow("Enter on OK calculates") << BitBtn2 << QKeySequence(Qt::Key_Return) << BitBtn2 << true << "2" << "4,000" << BitBtn2;
    QTest::newRow("Shift+Enter on Clear presses nothing") << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Return) << BitBtn1 << true << "2" << "0" << BitBtn1;
    QTest::newRow("Ctrl+Enter on OK presses nothing") << BitBtn2 << QKeySequence(Qt::ControlModifier | Qt::Key_Return) << BitBtn2 << true << "2" << "0" << BitBtn2;
    // The entry and the total are compared even after closing, so this row also shows that Close
    // neither clears nor calculates.
    QTest::newRow("keypad Enter on Close closes") << BitBtn3 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << BitBtn3 << false << "2" << "0" << BitBtn3;
    QTest::newRow("Space on Clear clears") << BitBtn1 << QKeySequence(Qt::Key_Space) << BitBtn1 << true << "" << "0" << BitBtn1;
    QTest::newRow("Space on OK calculates") << BitBtn2 << QKeySequence(Qt::Key_Space) << BitBtn2 << true << "2" << "4,000" << BitBtn2;
    QTest::newRow("Esc in an entry does nothing") << Edit1 << QKeySequence(Qt::Key_Escape) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Esc on a button does nothing") << BitBtn2 << QKeySequence(Qt::Key_Escape) << BitBtn2 << true << "2" << "0" << BitBtn2;
    // With Alt the access key works from an entry too, and its letter must not reach the text,
    // which stays at 2.
    QTest::newRow("Alt+C in an entry closes") << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_C) << Edit1 << false << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+C on a button closes") << BitBtn1 << QKeySequence(Qt::AltModifier | Qt::Key_C) << BitBtn1 << false << "2" << "0" << BitBtn1;
    QTest::newRow("c in an entry is text") << Edit1 << QKeySequence(Qt::Key_C) << Edit1 << true << "2c" << "0" << BitBtn2;
    // A button takes no text, so there the letter alone is enough, without Alt. Shift changes
    // nothing, as the next rows show.
    QTest::newRow("c on a button closes") << BitBtn2 << QKeySequence(Qt::Key_C) << BitBtn2 << false << "2" << "0" << BitBtn2;
    QTest::newRow("C on a button closes") << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_C) << BitBtn1 << false << "2" << "0" << BitBtn1;
    QTest::newRow("Alt+Shift+C in an entry closes") << Edit1 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_C) << Edit1 << false << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+Shift+C on a button closes") << BitBtn2 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_C) << BitBtn2 << false << "2" << "0" << BitBtn2;
    // Alt with a key that is no access key must not fall through to the entry as plain text,
    // whether it is a letter, a digit or a sign.
    QTest::newRow("Alt+x in an entry types nothing") << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+5 in an entry types nothing") << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_5) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+minus in an entry types nothing") << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_Minus) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+Shift+x in an entry types nothing") << Edit1 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Alt+x on a button does nothing") << BitBtn1 << QKeySequence(Qt::AltModifier | Qt::Key_X) << BitBtn1 << true << "2" << "0" << BitBtn1;
    // With Ctrl or Meta held a key is a command, even where the keyboard gives its character.
    QTest::newRow("x in an entry is text") << Edit1 << QKeySequence(Qt::Key_X) << Edit1 << true << "2x" << "0" << BitBtn2;
    // This row and the one before prove that typed characters do reach the entry; without them the
    // rows that expect no text would pass even if no key arrived.
    QTest::newRow("Shift+x in an entry types X") << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_X) << Edit1 << true << "2X" << "0" << BitBtn2;
    QTest::newRow("Ctrl+x in an entry types nothing") << Edit1 << QKeySequence(Qt::ControlModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Meta+x in an entry types nothing") << Edit1 << QKeySequence(Qt::MetaModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Ctrl+Alt+x in an entry types nothing") << Edit1 << QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    QTest::newRow("Meta+Alt+x in an entry types nothing") << Edit1 << QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::Key_X) << Edit1 << true << "2" << "0" << BitBtn2;
    // On a button c alone closes the window, so Ctrl or Meta must be seen to switch the access key
    // off, with Shift or without.
    QTest::newRow("Ctrl+C on Close does nothing") << BitBtn3 << QKeySequence(Qt::ControlModifier | Qt::Key_C) << BitBtn3 << true << "2" << "0" << BitBtn3;
    QTest::newRow("Meta+C on Clear does nothing") << BitBtn1 << QKeySequence(Qt::MetaModifier | Qt::Key_C) << BitBtn1 << true << "2" << "0" << BitBtn1;
    QTest::newRow("Ctrl+Shift+C on OK does nothing") << BitBtn2 << QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C) << BitBtn2 << true << "2" << "0" << BitBtn2;
    // clang-format on
}

void TestKeyRules::keys() {
    QFETCH(ControlId, focus);
    QFETCH(QKeySequence, keys);
    QFETCH(ControlId, focusAfter);
    QFETCH(bool, open);
    QFETCH(QString, general);
    QFETCH(QString, total);
    QFETCH(ControlId, defaultButton);

    // Lives on the stack, so closing the window does not destroy it and its controls can still be
    // read below.
    TForm1 form;
    const BoxWatcher boxes;
    // The window must be active first: QApplication::focusWidget() finds a widget only in an
    // active window.
    QVERIFY(ShowActive(form));
    form.Control(focus)->setFocus(Qt::TabFocusReason);
    // Set after the focus is given, so that nothing the focus change does to the entry can undo
    // it. The typing rows need the new character to land behind the 2, as in 2c.
    form.Edit1->setText(QStringLiteral("2"));

    PressKeys(form, keys);

    QCOMPARE(form.isVisible(), open);
    QCOMPARE(form.Edit1->text(), general);
    QCOMPARE(form.Panel5->text(), total);
    // No key in the table may bring up a message box, whatever else it does.
    QCOMPARE(boxes.Texts(), QStringList());
    if (!open) {
        // A closed window has no focus left to compare.
        return;
    }
    // Compared by name so that a failure prints which control had the focus.
    QCOMPARE(Name(QApplication::focusWidget()), Name(form.Control(focusAfter)));
    // Checks all three buttons both ways: the expected one must be the default and the other two
    // must not be, so a default left behind on the previous button fails.
    for (TBitBtn* button : {form.BitBtn1, form.BitBtn2, form.BitBtn3}) {
        QCOMPARE(button->isDefault(), button == form.Control(defaultButton));
    }
}

// The result becomes the program's exit status, which is how a test runner learns of failures.
int main(int argc, char** argv) {
    return RunOnApplication<TestKeyRules>(argc, argv);
}

#include "key_rules_test.moc"
