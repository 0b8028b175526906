// The total: shrunk to fit, selected and copied as shown, its menu, its highlight, and the keys
// after a click on it.
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "menu_texts.h"
#include "qt_catalogue.h"
#include "ui/form1.h"
#include "ui/panel_label.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// How the user selects the total before copying it.
enum class SelectBy { DragOverLastDigits, DragOverAll, DoubleClick, MenuSelectAll, CtrlA };

// How the user copies it: Ctrl+C, maybe after another window had been active for a while, or the
// context menu.
enum class CopyBy { CtrlC, CtrlCAfterAnotherWindow, Menu };

// The x at which the caption's last `count` characters begin, measured apart from the panel's own
// layout: the caption is drawn right-aligned in its room, in the caption font.
int XBeforeLast(const TPanel& panel, int count) {
    const QFontMetricsF metrics(panel.CaptionFont());
    const QRect room = panel.CaptionRect();
    return qRound(room.left() + room.width() -
                  metrics.horizontalAdvance(panel.text().right(count)));
}

// The action of a menu whose text, without its shortcut column, is `text`.
QAction* MenuAction(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class TestPanelLabel : public QObject {
    Q_OBJECT

private slots:
    void longTotalShrinks_data();
    void longTotalShrinks();
    void copyTotal_data();
    void copyTotal();
    void totalContextMenu();
    void selectionShows();
    void keysAfterClickOnTotal_data();
    void keysAfterClickOnTotal();
};

void TestPanelLabel::longTotalShrinks_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("shrunk");

    QTest::newRow("zero as stored") << "0" << false;
    QTest::newRow("usual total as stored") << "8,800" << false;
    QTest::newRow("a million is shrunk") << "1,000,000" << true;
    QTest::newRow("negative large total is shrunk") << "-4,294,967,296,000" << true;
}

void TestPanelLabel::longTotalShrinks() {
    QFETCH(QString, total);
    QFETCH(bool, shrunk);

    TForm1 form;
    form.Panel5->setText(total);
    const QFont font = form.Panel5->CaptionFont();
    const QRect room = form.Panel5->CaptionRect();

    QCOMPARE(font.pixelSize() < 33, shrunk);
    QCOMPARE(font.family(), form.Panel5->font().family());
    QVERIFY(QFontMetrics(font).horizontalAdvance(total) <= room.width());
    if (shrunk) {
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(total) > room.width());
    }

    // Drawn, no ink touches the caption's left edge: no leading digit is cut off.
    const QImage drawn = form.Panel5->grab().toImage();
    int ink = 0;
    for (int y = room.top(); y <= room.bottom(); ++y) {
        for (int x = room.left(); x <= room.right(); ++x) {
            if (qGray(drawn.pixel(x, y)) < 96) {
                ++ink;
                QVERIFY2(x > room.left(),
                         qPrintable(QStringLiteral("ink at the left edge, row %1").arg(y)));
            }
        }
    }
    QVERIFY(ink > 0);
}

void TestPanelLabel::copyTotal_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<SelectBy>("select");
    QTest::addColumn<CopyBy>("copy");
    QTest::addColumn<QString>("copied");

    const QString large = QStringLiteral("-7,730,941,132,800");
    // clang-format off
    QTest::newRow("drag over the last digits, Ctrl+C") << "8,800" << SelectBy::DragOverLastDigits << CopyBy::CtrlC << "800";
    QTest::newRow("drag over all of it, Ctrl+C") << "8,800" << SelectBy::DragOverAll << CopyBy::CtrlC << "8,800";
    QTest::newRow("double click, Ctrl+C") << "8,800" << SelectBy::DoubleClick << CopyBy::CtrlC << "8,800";
    QTest::newRow("double click on a shrunk negative total, menu's copy") << large << SelectBy::DoubleClick << CopyBy::Menu << large;
    QTest::newRow("drag over the last digits of a shrunk total, menu's copy") << large << SelectBy::DragOverLastDigits << CopyBy::Menu << "800";
    QTest::newRow("menu's select all, Ctrl+C") << large << SelectBy::MenuSelectAll << CopyBy::CtrlC << large;
    QTest::newRow("Ctrl+A after a click, Ctrl+C") << "0" << SelectBy::CtrlA << CopyBy::CtrlC << "0";
    QTest::newRow("double click, another window active and back, Ctrl+C") << "8,800" << SelectBy::DoubleClick << CopyBy::CtrlCAfterAnotherWindow << "8,800";
    // clang-format on
}

// The total can be selected with the mouse and copied exactly as shown, digits, separators and
// sign.
void TestPanelLabel::copyTotal() {
    QFETCH(QString, total);
    QFETCH(SelectBy, select);
    QFETCH(CopyBy, copy);
    QFETCH(QString, copied);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.SetTotalText(total.toStdString());
    TPanel* panel = form.Panel5;
    const QRect room = panel->CaptionRect();
    const int y = room.center().y();
    const QPoint end(room.right(), y);
    QApplication::clipboard()->clear();

    switch (select) {
    case SelectBy::DragOverLastDigits:
        QTest::mousePress(panel, Qt::LeftButton, {}, end);
        QTest::mouseMove(panel, QPoint(XBeforeLast(*panel, 3), y));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(XBeforeLast(*panel, 3), y));
        break;
    case SelectBy::DragOverAll:
        QTest::mousePress(panel, Qt::LeftButton, {}, end);
        QTest::mouseMove(panel, QPoint(room.left(), y));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(room.left(), y));
        break;
    case SelectBy::DoubleClick:
        QTest::mouseDClick(panel, Qt::LeftButton, {}, room.center());
        break;
    case SelectBy::MenuSelectAll: {
        // The right button's press gives the focus, as any click on the panel does.
        QTest::mouseClick(panel, Qt::RightButton, {}, room.center());
        const std::unique_ptr<QMenu> menu(panel->CreateContextMenu());
        MenuAction(*menu, QtJapanese("Select All"))->trigger();
        break;
    }
    case SelectBy::CtrlA:
        QTest::mouseClick(panel, Qt::LeftButton, {}, room.center());
        Key(form, Qt::Key_A, Qt::ControlModifier);
        break;
    }
    QCOMPARE(panel->selectedText(), copied);
    QCOMPARE(QApplication::clipboard()->text(), QString());

    if (copy == CopyBy::CtrlCAfterAnotherWindow) {
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    if (copy != CopyBy::Menu) {
        QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Panel5"));
        Key(form, Qt::Key_C, Qt::ControlModifier);
    } else {
        const std::unique_ptr<QMenu> menu(panel->CreateContextMenu());
        MenuAction(*menu, QtJapanese("&Copy"))->trigger();
    }

    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(panel->text(), total);
    QVERIFY(form.isVisible());
    QVERIFY(boxes.Texts().isEmpty());
}

// A right click opens Qt's menu in Japanese; コピー needs a selection, and the selection stays
// while the menu is up. A new total leaves nothing selected.
void TestPanelLabel::totalContextMenu() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.SetTotalText("8,800");
    TPanel* panel = form.Panel5;

    // The entries' words for the same actions.
    const QString copy = QtJapanese("&Copy");
    const QString selectAll = QtJapanese("Select All");
    QVERIFY(!copy.isEmpty() && !selectAll.isEmpty());
    const std::unique_ptr<QMenu> unselected(panel->CreateContextMenu());
    QCOMPARE(MenuTexts(panel->CreateContextMenu()), QStringList({copy, selectAll}));
    QVERIFY(!MenuAction(*unselected, copy)->isEnabled());
    QVERIFY(MenuAction(*unselected, selectAll)->isEnabled());

    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->CaptionRect().center());
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, panel->CaptionRect().center(),
                                 panel->mapToGlobal(panel->CaptionRect().center()));
    QApplication::sendEvent(panel, &rightClick);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup != nullptr);
    QVERIFY(MenuAction(*popup, copy)->isEnabled());
    popup->close();
    QCOMPARE(panel->selectedText(), QStringLiteral("8,800"));

    form.SetTotalText("4,000");
    QCOMPARE(panel->selectedText(), QString());
}

// The panel paints itself, so it paints the selection: the highlight shows under the selected
// characters only.
void TestPanelLabel::selectionShows() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.SetTotalText("8,800");
    TPanel* panel = form.Panel5;
    const QColor highlight = panel->palette().color(QPalette::Highlight);
    const auto highlighted = [panel, &highlight](int fromX, int toX) {
        const QImage drawn = panel->grab().toImage();
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = fromX; x < toX; ++x) {
                count += drawn.pixelColor(x, y) == highlight;
            }
        }
        return count;
    };
    const QRect room = panel->CaptionRect();
    const int before = XBeforeLast(*panel, 3);
    QCOMPARE(highlighted(0, panel->width()), 0);

    const int y = room.center().y();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(room.right(), y));
    QTest::mouseMove(panel, QPoint(before, y));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(before, y));

    QVERIFY(highlighted(before + 1, room.right()) > 0);
    QCOMPARE(highlighted(0, before - 1), 0);
}

void TestPanelLabel::keysAfterClickOnTotal_data() {
    QTest::addColumn<bool>("select"); // a double click that selects it all, or a plain click
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<ControlId>("focusAfter");
    QTest::addColumn<QString>("total"); // "0" before the keys; Edit1 holds "2"
    QTest::addColumn<QString>("selected");

    using enum ControlId;
    // clang-format off
    QTest::newRow("a click, then Tab: on to Clear") << false << QKeySequence(Qt::Key_Tab) << BitBtn1 << "0" << "";
    QTest::newRow("a selection, then Tab: on to Clear, nothing selected") << true << QKeySequence(Qt::Key_Tab) << BitBtn1 << "0" << "";
    QTest::newRow("a selection, then Shift+Tab: back to the student entry") << true << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << Edit2 << "0" << "";
    QTest::newRow("a click, then Tab twice: on to OK") << false << QKeySequence(Qt::Key_Tab, Qt::Key_Tab) << BitBtn2 << "0" << "";
    QTest::newRow("a click, then Enter: OK calculates") << false << QKeySequence(Qt::Key_Return) << Panel5 << "4,000" << "";
    QTest::newRow("a selection, then keypad Enter: OK calculates") << true << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << Panel5 << "4,000" << "";
    QTest::newRow("a selection, then Esc: nothing") << true << QKeySequence(Qt::Key_Escape) << Panel5 << "0" << "0";
    QTest::newRow("a selection, then c: no key of the window, no text") << true << QKeySequence(Qt::Key_C) << Panel5 << "0" << "0";
    // clang-format on
}

// A click or a selection on the total leaves the keyboard where the user expects it: Tab goes on
// from the total's place, between the entries and the buttons, and Enter presses OK.
void TestPanelLabel::keysAfterClickOnTotal() {
    QFETCH(bool, select);
    QFETCH(QKeySequence, keys);
    QFETCH(ControlId, focusAfter);
    QFETCH(QString, total);
    QFETCH(QString, selected);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Edit1->setText(QStringLiteral("2"));
    const QPoint centre = form.Panel5->CaptionRect().center();
    if (select) {
        QTest::mouseDClick(form.Panel5, Qt::LeftButton, {}, centre);
    } else {
        QTest::mouseClick(form.Panel5, Qt::LeftButton, {}, centre);
    }
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Panel5"));
    QVERIFY(form.BitBtn2->isDefault());

    QTest::keySequence(form.windowHandle(), keys);

    QVERIFY(form.isVisible());
    QCOMPARE(Name(QApplication::focusWidget()), Name(form.Control(focusAfter)));
    QCOMPARE(form.Panel5->text(), total);
    QCOMPARE(form.Panel5->selectedText(), selected);
    QCOMPARE(form.Edit1->text(), QStringLiteral("2"));
    QVERIFY(boxes.Texts().isEmpty());
}

int main(int argc, char** argv) {
    return RunOnApplication<TestPanelLabel>(argc, argv);
}

#include "panel_label_test.moc"
