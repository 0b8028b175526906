// The window itself: its first show, the fare it calculates, clearing and closing, its boxes, its
// controls where the stored form puts them.
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "ui/bitbtn.h"
#include "ui/edit.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/label.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

namespace {

enum class Press { Enter, KeypadEnter, Click };

// The window's controls that have a native window of their own, by name.
QStringList NativeChildren(const QWidget& window) {
    QStringList native;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isWindow() &&
            (child->internalWinId() != 0 || child->testAttribute(Qt::WA_NativeWindow))) {
            native << Name(child);
        }
    }
    return native;
}

// A row of the stored form with what the table checks look at replaced.
constexpr ControlRow CheckedRow(ControlId id, std::optional<ControlId> parent, int tabOrder) {
    ControlRow row = Form1Controls.front();
    row.id = id;
    row.parent = parent;
    row.tabOrder = tabOrder;
    return row;
}

namespace table_checks {

using enum ControlId;

// The checks that keep the stored form buildable reject each kind of broken table; a check that
// let one through would stop this file from compiling.
constexpr std::array SoundTable{CheckedRow(Panel1, NoParent, 0), CheckedRow(Label1, Panel1, 0),
                                CheckedRow(Label2, Panel1, -1), CheckedRow(Panel2, Panel1, -1),
                                CheckedRow(Panel3, NoParent, 1)};
static_assert(IdsAreRowIndices(SoundTable));
static_assert(ParentsPrecedeChildren(SoundTable));
static_assert(TabOrdersUniqueWithinParent(SoundTable));

constexpr std::array IdsSwapped{CheckedRow(Label1, NoParent, 0), CheckedRow(Panel1, NoParent, 1)};
static_assert(!IdsAreRowIndices(IdsSwapped));

constexpr std::array ChildFirst{CheckedRow(Panel1, Label1, 0), CheckedRow(Label1, NoParent, 0)};
static_assert(!ParentsPrecedeChildren(ChildFirst));

constexpr std::array OwnParent{CheckedRow(Panel1, NoParent, 0), CheckedRow(Label1, Label1, 0)};
static_assert(!ParentsPrecedeChildren(OwnParent));

constexpr std::array SharedTabOrder{CheckedRow(Panel1, NoParent, 0), CheckedRow(Label1, Panel1, 1),
                                    CheckedRow(Label2, Panel1, 1)};
static_assert(!TabOrdersUniqueWithinParent(SharedTabOrder));

} // namespace table_checks

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void firstShow();
    void shownInactive();
    void calculate_data();
    void calculate();
    void clear();
    void doubleClickCalculatesTwice();
    void boxReleasesHeldButton();
    void destroyWithFocus_data();
    void destroyWithFocus();
    void invalidCountQuotedAsShown_data();
    void invalidCountQuotedAsShown();
    void closeWaitsForBox_data();
    void closeWaitsForBox();
    void geometry_data();
    void geometry();
    void layoutStaysTopLeft();
    void noNativeChildWindows_data();
    void noNativeChildWindows();
};

void TestForm1::firstShow() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form.size(), QSize(520, 381));
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit1"));
    QCOMPARE(form.Edit1->text(), QString());
    QCOMPARE(form.Edit2->text(), QString());
    QCOMPARE(form.Panel5->text(), QStringLiteral("0"));
    QCOMPARE(form.Panel3->text(), QStringLiteral("2,000"));
    QCOMPARE(form.Panel2->text(), QStringLiteral("1,600"));
    QVERIFY(form.Panel5->alignment() & Qt::AlignRight);
    QVERIFY(form.BitBtn2->isDefault());
    QVERIFY(!form.BitBtn1->isDefault());
    QVERIFY(boxes.Texts().isEmpty());
    // The controls name the face that the stored family is drawn with, its Japanese substitute,
    // which the stored name still gives to anything that asks for it; fontconfig reports the
    // face's name in the locale's language (IPAPGothic, IPA Pゴシック).
    const QString drawnFamily = QFontInfo(form.Label1->font()).family();
    QCOMPARE(form.Label1->font().families().size(), 1);
    QCOMPARE(form.Label1->font().family().toCaseFolded(),
             QFont::substitutes(StoredFontFamily).value(0).toCaseFolded());
    QVERIFY2(QFont::substitutes(StoredFontFamily).contains(drawnFamily, Qt::CaseInsensitive),
             qPrintable(drawnFamily));
    QCOMPARE(QFontInfo(QFont(StoredFontFamily)).family(), drawnFamily);
    QVERIFY(QFontMetrics(form.Label1->font()).inFontUcs4(U'学'));
    QCOMPARE(QFontInfo(form.BitBtn1->font()).pixelSize(), 12);
}

// Shown and drawn before the window system activates it (a desktop may never, to keep the focus
// where it is), the window still marks OK as the button Enter presses and keeps the first entry as
// its focus for when it is activated.
void TestForm1::shownInactive() {
    TForm1 form;
    form.FormCreate();
    form.show();
    form.grab(); // a paint without handing the activation a turn of the event loop
    QVERIFY(!form.isActiveWindow());

    QVERIFY(form.BitBtn2->isDefault());
    QVERIFY(!form.BitBtn1->isDefault());
    QVERIFY(!form.BitBtn3->isDefault());
    QCOMPARE(Name(form.focusWidget()), QStringLiteral("Edit1"));
}

void TestForm1::calculate_data() {
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("student");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QString>("generalAfter");
    QTest::addColumn<QString>("studentAfter");
    QTest::addColumn<QString>("total"); // "previous": left as it was
    QTest::addColumn<QString>("box");   // the notice or the error message; empty: no box

    const QString previous = QStringLiteral("previous");
    const QString notice = QStringLiteral("枚数を入力してください");
    // clang-format off
    QTest::newRow("both empty: zeros written, notice") << "" << "" << Press::Enter << "0" << "0" << "0" << notice;
    QTest::newRow("both zero: notice") << "0" << "0" << Press::Click << "0" << "0" << "0" << notice;
    QTest::newRow("general only") << "1" << "" << Press::Enter << "1" << "0" << "2,000" << "";
    QTest::newRow("student only") << "" << "1" << Press::Click << "0" << "1" << "1,600" << "";
    QTest::newRow("both classes, keypad Enter") << "2" << "3" << Press::KeypadEnter << "2" << "3" << "8,800" << "";
    QTest::newRow("amounts cancel: notice") << "4" << "-5" << Press::Enter << "4" << "-5" << "0" << notice;
    QTest::newRow("negative count") << "-1" << "" << Press::Click << "-1" << "0" << "-2,000" << "";
    QTest::newRow("leading blank accepted") << " 7" << "" << Press::Enter << " 7" << "0" << "14,000" << "";
    QTest::newRow("hexadecimal count") << "$10" << "" << Press::Click << "$10" << "0" << "32,000" << "";
    QTest::newRow("a blank is invalid") << " " << "" << Press::Enter << " " << "" << previous << "' ' は整数ではありません";
    QTest::newRow("invalid student after empty general") << "" << "x" << Press::Click << "0" << "x" << previous << "'x' は整数ではありません";
    QTest::newRow("grouped count is invalid") << "1,000" << "1" << Press::Enter << "1,000" << "1" << previous << "'1,000' は整数ではありません";
    QTest::newRow("large total fits the display") << "500" << "" << Press::Enter << "500" << "0" << "1,000,000" << "";
    // clang-format on
}

void TestForm1::calculate() {
    QFETCH(QString, general);
    QFETCH(QString, student);
    QFETCH(Press, press);
    QFETCH(QString, generalAfter);
    QFETCH(QString, studentAfter);
    QFETCH(QString, total);
    QFETCH(QString, box);

    TForm1 form;
    BoxWatcher boxes;
    boxes.SnapshotWith([&form] { return form.Panel5->text(); });
    QVERIFY(ShowActive(form));
    form.SetTotalText("previous");

    Type(general);
    Key(form, Qt::Key_Tab);
    Type(student);
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit2"));
    switch (press) {
    case Press::Enter:
        Key(form, Qt::Key_Return);
        break;
    case Press::KeypadEnter:
        Key(form, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Press::Click:
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        break;
    }

    QCOMPARE(form.Edit1->text(), generalAfter);
    QCOMPARE(form.Edit2->text(), studentAfter);
    QCOMPARE(form.Panel5->text(), total);
    if (box.isEmpty()) {
        QCOMPARE(boxes.Texts(), QStringList());
    } else {
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().front().contains(box), qPrintable(boxes.Texts().front()));
        // The total is written only after the notice is dismissed.
        QCOMPARE(boxes.Boxes().front().window, QStringLiteral("previous"));
    }
    QVERIFY(form.isVisible());
    // The focus stays where the press left it; after a box the window gives it back there.
    const QString focus =
        press == Press::Click ? QStringLiteral("BitBtn2") : QStringLiteral("Edit2");
    QCOMPARE(Name(form.focusWidget()), focus);
}

void TestForm1::clear() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    Type(QStringLiteral("2"));
    Key(form, Qt::Key_Tab);
    Type(QStringLiteral("3"));
    Key(form, Qt::Key_Return);
    QCOMPARE(form.Panel5->text(), QStringLiteral("8,800"));

    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

    QCOMPARE(form.Edit1->text(), QString());
    QCOMPARE(form.Edit2->text(), QString());
    QCOMPARE(form.Panel5->text(), QStringLiteral("0"));
    QCOMPARE(form.Panel3->text(), QStringLiteral("2,000"));
    QCOMPARE(form.Panel2->text(), QStringLiteral("1,600"));
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("BitBtn1"));
    QVERIFY(form.BitBtn1->isDefault());
    QVERIFY(form.isVisible());
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::doubleClickCalculatesTwice() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));

    DoubleClick(form.BitBtn2);

    QCOMPARE(boxes.Texts().size(), 2);
    QCOMPARE(form.Panel5->text(), QStringLiteral("0"));
}

// The error box comes up while the mouse holds OK down; the box takes the mouse, so OK must not
// stay pressed behind it, nor press again when the button is let go.
void TestForm1::boxReleasesHeldButton() {
    TForm1 form;
    BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Edit1->setText(QStringLiteral("abc"));
    QTest::mousePress(form.BitBtn2, Qt::LeftButton);
    QVERIFY(form.BitBtn2->isDown());

    Key(form, Qt::Key_Return);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(!form.BitBtn2->isDown());

    QTest::mouseRelease(form.BitBtn2, Qt::LeftButton);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(!form.BitBtn2->isDown());
}

void TestForm1::destroyWithFocus_data() {
    QTest::addColumn<ControlId>("focus");

    QTest::newRow("Edit1 has the focus") << ControlId::Edit1;
    QTest::newRow("Edit2 has the focus") << ControlId::Edit2;
    QTest::newRow("BitBtn1 has the focus") << ControlId::BitBtn1;
    QTest::newRow("BitBtn3 has the focus") << ControlId::BitBtn3;
}

// Destroying the window hands the focus on from control to control as each goes; none of that may
// reach the window's own tracking of the default button.
void TestForm1::destroyWithFocus() {
    QFETCH(ControlId, focus);

    auto form = std::make_unique<TForm1>();
    const BoxWatcher boxes;
    QVERIFY(ShowActive(*form));
    form->Control(focus)->setFocus(Qt::TabFocusReason);
    QCOMPARE(Name(QApplication::focusWidget()), Name(form->Control(focus)));

    form.reset();

    QCOMPARE(QApplication::focusWidget(), nullptr);
}

void TestForm1::invalidCountQuotedAsShown_data() {
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("quoted");

    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const QString shown(QChar::ReplacementCharacter);
    // clang-format off
    QTest::newRow("lone high surrogate") << high << shown;
    QTest::newRow("lone low surrogate") << low << shown;
    QTest::newRow("surrogate pair kept") << high + low << high + low;
    QTest::newRow("lone surrogate amid digits") << QStringLiteral("1") + high + QStringLiteral("2") << QStringLiteral("1") + shown + QStringLiteral("2");
    QTest::newRow("low before high: two lone ones") << low + high << shown + shown;
    // clang-format on
}

// Half a character, as assistive technology may insert it, is quoted as the entry shows it.
void TestForm1::invalidCountQuotedAsShown() {
    QFETCH(QString, inserted);
    QFETCH(QString, quoted);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(form.Edit1);
    QVERIFY(entry != nullptr && entry->editableTextInterface() != nullptr);
    entry->editableTextInterface()->insertText(0, inserted);
    QCOMPARE(form.Edit1->text(), inserted);

    Key(form, Qt::Key_Return);

    QCOMPARE(boxes.Texts(),
             QStringList(u'\'' + quoted + QStringLiteral("' は整数ではありません.")));
}

void TestForm1::closeWaitsForBox_data() {
    QTest::addColumn<QString>("count");
    QTest::newRow("notice box") << QString();
    QTest::newRow("error box") << QStringLiteral("x");
}

// A close of the window's own, as the Wayland plugin makes of the compositor's request, passes
// Qt's refusal of a window system's close behind a modal box.
void TestForm1::closeWaitsForBox() {
    QFETCH(QString, count);
    TForm1 form;
    QVERIFY(ShowActive(form));
    QString behind;
    const BoxWatcher boxes([&](MessageDialog* box) {
        QTimer::singleShot(0, box, [&, box] {
            form.windowHandle()->close();
            behind = QStringLiteral("window %1, box %2")
                         .arg(form.isVisible() ? "shown" : "hidden",
                              box->isVisible() ? "shown" : "hidden");
            box->OkButton()->click();
        });
    });
    form.Edit1->setText(count);

    Key(form, Qt::Key_Return);
    QCOMPARE(behind, QStringLiteral("window shown, box shown"));
    QVERIFY(form.isVisible());
    QVERIFY(form.windowHandle()->close());
    QVERIFY(!form.isVisible());
}

void TestForm1::geometry_data() {
    QTest::addColumn<ControlId>("id");

    for (const ControlRow& row : Form1Controls) {
        QTest::newRow(row.name) << row.id;
    }
}

// The window as built, before the create handler replaces the stored texts, against its row.
void TestForm1::geometry() {
    QFETCH(ControlId, id);
    const ControlRow& row = RowOf(id);

    TForm1 form;
    const QWidget* control = form.Control(id);
    QVERIFY(control != nullptr);
    QCOMPARE(form.findChild<QWidget*>(QString::fromUtf8(row.name)), control);
    QCOMPARE(Name(control->parentWidget()),
             row.parent ? Name(form.Control(*row.parent)) : Name(&form));
    QVERIFY(!control->isWindow());
    QCOMPARE(control->geometry(), row.geometry);
    const int fontHeight = row.font == ControlFont::Large ? Form1Window.largeFontPixelHeight
                                                          : Form1Window.fontPixelHeight;
    QCOMPARE(control->font().pixelSize(), fontHeight);
    QCOMPARE(control->font().family().toCaseFolded(),
             QFont::substitutes(StoredFontFamily).value(0).toCaseFolded());
    QString stored;
    switch (row.cls) {
    case ControlClass::Panel:
        QVERIFY(dynamic_cast<const TPanel*>(control) != nullptr);
        stored = static_cast<const TPanel*>(control)->text();
        QCOMPARE(static_cast<const TPanel*>(control)->alignment() & Qt::AlignHorizontal_Mask,
                 row.alignment);
        break;
    case ControlClass::Label:
        QVERIFY(dynamic_cast<const TLabel*>(control) != nullptr);
        stored = static_cast<const TLabel*>(control)->text();
        break;
    case ControlClass::Edit:
        QVERIFY(dynamic_cast<const TEdit*>(control) != nullptr);
        stored = static_cast<const TEdit*>(control)->text();
        break;
    case ControlClass::BitBtn:
        QVERIFY(dynamic_cast<const TBitBtn*>(control) != nullptr);
        stored = static_cast<const TBitBtn*>(control)->text();
        break;
    }
    QCOMPARE(stored, QString::fromUtf8(row.text));
}

void TestForm1::layoutStaysTopLeft() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const QSize size : {QSize(900, 700), QSize(300, 200)}) {
        form.resize(size);
        QCOMPARE(form.Panel1->geometry(), RowOf(ControlId::Panel1).geometry);
        QCOMPARE(form.BitBtn3->geometry(), RowOf(ControlId::BitBtn3).geometry);
    }
}

void TestForm1::noNativeChildWindows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("screenChange");

    QTest::newRow("the error box") << "x" << false;
    QTest::newRow("the notice box") << "" << false;
    // With a second screen (the two-screen run of this test), of another pixel ratio.
    QTest::newRow("the error box after a screen change") << "x" << true;
    QTest::newRow("the notice box after a screen change") << "" << true;
}

// The controls draw into the window's own surface: a native window of their own would be drawn
// apart from it, by the window system, and stay stale across a change of pixel ratio.
void TestForm1::noNativeChildWindows() {
    QFETCH(QString, typed);
    QFETCH(bool, screenChange);

    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screenChange && screens.size() < 2) {
        QSKIP("one screen only: the two-screen run has the second");
    }
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    QVERIFY2(NativeChildren(form).isEmpty(), qPrintable(NativeChildren(form).join(u' ')));
    if (screenChange) {
        form.windowHandle()->setScreen(screens.at(1));
        QTRY_COMPARE(form.screen(), screens.at(1));
        form.windowHandle()->setScreen(screens.at(0));
        QTRY_COMPARE(form.screen(), screens.at(0));
    }
    Type(typed);
    Key(form, Qt::Key_Return);
    QCOMPARE(boxes.Boxes().size(), 1u);
    QVERIFY2(NativeChildren(form).isEmpty(), qPrintable(NativeChildren(form).join(u' ')));
}

int main(int argc, char** argv) {
    return RunOnApplication<TestForm1>(argc, argv);
}

#include "form1_test.moc"
