#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "menu_texts.h"
#include "qt_catalogue.h"
#include "ui/bitbtn.h"
#include "ui/classic_style.h"
#include "ui/contrast.h"
#include "ui/edit.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/glyphs.h"
#include "ui/panel_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(ControlId)
Q_DECLARE_METATYPE(std::vector<QPalette::ColorRole>)
Q_DECLARE_METATYPE(std::vector<QRgb>)

namespace {

enum class Press { Enter, KeypadEnter, Click };

// How the user selects the total before copying it.
enum class SelectBy { DragOverLastDigits, DragOverAll, DoubleClick, MenuSelectAll, CtrlA };

// How the user copies it: Ctrl+C, maybe after another window had been active for a while, or the
// context menu.
enum class CopyBy { CtrlC, CtrlCAfterAnotherWindow, Menu };

// What assistive technology asks of a control.
enum class Assist { Press, SetTextContents, InsertText, DeleteText, SetValue, SetSelection };

// How the focus reaches an entry.
enum class FocusBy { Tab, Click, ContextMenuClosing };

bool ShowActive(TForm1& form) {
    form.FormCreate();
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

// Keys go where the user's keys go: to the control with the focus.
void Type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Through the window system, as a real key arrives: shortcuts and access keys apply.
void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

// Each key of `keys` through the window system, with the character a keyboard gives with it: a
// letter in upper case with Shift, and the character itself with Ctrl, Alt or Meta held, as X11
// gives it with Super (Qt's Meta) and other platforms with any of them.
void PressKeys(TForm1& form, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const Qt::Key key = keys[i].key();
        const Qt::KeyboardModifiers modifiers = keys[i].keyboardModifiers();
        QString text;
        if (const char ascii = QTest::keyToAscii(key); ascii != 0) {
            text = QChar::fromLatin1(ascii);
        }
        if (modifiers & Qt::ShiftModifier) {
            text = text.toUpper();
        }
        QTest::sendKeyEvent(QTest::Click, form.windowHandle(), key, text, modifiers);
    }
}

// Through the window system, so that a second press in quick succession becomes a double click.
void DoubleClick(QWidget* widget) {
    const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
}

QString Name(const QWidget* widget) {
    return widget != nullptr ? widget->objectName() : QStringLiteral("(none)");
}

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

// The widget as Qt paints all of it afresh.
QImage Repainted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The contrast ratio of two colours as the accessibility guidelines measure it: 1 for equal
// colours, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark palette as applications commonly give the Fusion style.
QPalette DarkFusionPalette() {
    QPalette dark(QColor(53, 53, 53));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        dark.setColor(role, Qt::white);
    }
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

// Breeze Dark's colours as the KDE desktop hands them to Qt; the shades as Qt derives them.
QPalette BreezeDarkPalette() {
    QPalette dark(QColor(0x29, 0x2C, 0x30), QColor(0x20, 0x23, 0x26));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        dark.setColor(role, QColor(0xFC, 0xFC, 0xFC));
    }
    dark.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    return dark;
}

// A GTK 3 theme's palette as the platform theme hands it to Qt: each role's active, inactive and
// disabled colour, and the entries' own ground where asked for.
struct ThemeRole {
    QPalette::ColorRole role;
    QRgb active, inactive, disabled;
};

template <std::size_t N>
QPalette ThemePalette(const std::array<ThemeRole, N>& roles, QRgb entryBase, bool entry) {
    QPalette palette;
    for (const ThemeRole& r : roles) {
        palette.setColor(QPalette::Active, r.role, QColor(r.active));
        palette.setColor(QPalette::Inactive, r.role, QColor(r.inactive));
        palette.setColor(QPalette::Disabled, r.role, QColor(r.disabled));
    }
    if (entry) {
        palette.setColor(QPalette::All, QPalette::Base, QColor(entryBase));
    }
    return palette;
}

// GNOME's dark style (Adwaita dark) as the GTK 3 platform theme hands it to Qt 6.8 on Debian 13:
// read there from QApplication::palette() (and palette("QLineEdit")) under
// QT_QPA_PLATFORMTHEME=gtk3 and GTK_THEME=Adwaita:dark, with qt6-gtk-platformtheme 6.8.2. Each
// role: active, inactive and disabled. The theme gives the entries a ground of their own.
QPalette AdwaitaDarkPalette(bool entry = false) {
    using enum QPalette::ColorRole;
    static constexpr std::array<ThemeRole, 17> Roles{{
        {WindowText, 0xFFFFFF, 0x919190, 0x989898},
        {Button, 0x323232, 0x323232, 0x323232},
        {Light, 0x3E3E3E, 0x3E3E3E, 0x3E3E3E},
        {Midlight, 0x383838, 0x383838, 0x383838},
        {Dark, 0x2C2C2C, 0x2C2C2C, 0x2C2C2C},
        {Mid, 0x383838, 0x383838, 0x383838},
        {Text, 0xFFFFFF, 0xFFFFFF, 0x989898},
        {BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {ButtonText, 0xFFFFFF, 0xFFFFFF, 0x989898},
        {Base, 0x323232, 0x323232, 0x323232},
        {Window, 0x323232, 0x323232, 0x323232},
        {Shadow, 0x020202, 0x020202, 0x020202},
        {Highlight, 0x15539E, 0x15539E, 0x15539E},
        {HighlightedText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {AlternateBase, 0x2F2F2F, 0x2F2F2F, 0x2F2F2F},
        {PlaceholderText, 0x9B9B9B, 0x9B9B9B, 0x9B9B9B},
        {Link, 0x308CC6, 0x308CC6, 0x308CC6},
    }};
    return ThemePalette(Roles, 0x353535, entry);
}

// GTK's HighContrast theme as the GTK 3 platform theme hands it to Qt 6.8 on Debian 13: read there
// from QApplication::palette() (and palette("QLineEdit")) under QT_QPA_PLATFORMTHEME=gtk3 and
// GTK_THEME=HighContrast, with qt6-gtk-platformtheme 6.8.2. Its lit edges are as white as its
// face, its dark edge hardly darker. The entries have a ground of their own.
QPalette HighContrastPalette(bool entry = false) {
    using enum QPalette::ColorRole;
    static constexpr std::array<ThemeRole, 17> Roles{{
        {WindowText, 0x000000, 0x929595, 0x7F7F7E},
        {Button, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Light, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Midlight, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Dark, 0xDFDFDE, 0xDFDFDE, 0xDFDFDE},
        {Mid, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Text, 0x000000, 0x000000, 0x7F7F7E},
        {BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {ButtonText, 0x000000, 0x000000, 0x7F7F7E},
        {Base, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Window, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Shadow, 0x0D0D0D, 0x0D0D0D, 0x0D0D0D},
        {Highlight, 0x1B6ACB, 0x1B6ACB, 0x1B6ACB},
        {HighlightedText, 0xFFFFFF, 0xFFFFFF, 0x000000},
        {AlternateBase, 0xEDEDEC, 0xEDEDEC, 0xEDEDEC},
        {PlaceholderText, 0x646464, 0x646464, 0x646464},
        {Link, 0x0000FF, 0x0000FF, 0x0000FF},
    }};
    return ThemePalette(Roles, 0xFDFDFC, entry);
}

// The button as Qt's classic style draws it with the glyph as stored: the look before dark faces
// were taken into account.
QImage PlainButton(const TBitBtn* button, const QImage& glyph, QStyle* classic, bool isDefault) {
    QPushButton plain(button->text(), button->parentWidget());
    plain.setStyle(classic);
    plain.setFont(button->font());
    plain.setGeometry(button->geometry());
    plain.setAutoDefault(true);
    plain.setDefault(isDefault);
    plain.setIcon(QIcon(QPixmap::fromImage(glyph)));
    plain.setIconSize(glyph.size());
    return plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the glyph's coloured pixels, black aside, lie in `drawn`; (-1, -1) when nowhere.
QPoint FindGlyph(const QImage& drawn, const QImage& glyph) {
    for (int top = 0; top + glyph.height() <= drawn.height(); ++top) {
        for (int left = 0; left + glyph.width() <= drawn.width(); ++left) {
            bool found = true;
            for (int y = 0; found && y < glyph.height(); ++y) {
                for (int x = 0; found && x < glyph.width(); ++x) {
                    const QRgb pixel = glyph.pixel(x, y);
                    found = qAlpha(pixel) == 0 || qRgb(0, 0, 0) == pixel ||
                            drawn.pixel(left + x, top + y) == pixel;
                }
            }
            if (found) {
                return {left, top};
            }
        }
    }
    return {-1, -1};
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
    void initTestCase();
    void firstShow();
    void shownInactive();
    void calculate_data();
    void calculate();
    void clear();
    void doubleClickCalculatesTwice();
    void keys_data();
    void keys();
    void boxReleasesHeldButton();
    void autoSelect_data();
    void autoSelect();
    void destroyWithFocus_data();
    void destroyWithFocus();
    void entryTakesAnyLength();
    void pastedCharacterOutsideFace();
    void entryReadsAsQtEntry_data();
    void entryReadsAsQtEntry();
    void controlsReadAsQtControls_data();
    void controlsReadAsQtControls();
    void windowReadsAsQtWindow();
    void inputMethodComposition();
    void contrastRatio_data();
    void contrastRatio();
    void readableBevels_data();
    void readableBevels();
    void buttonsOnPalette_data();
    void buttonsOnPalette();
    void glyphsDrawnAsIconsGiveThem_data();
    void glyphsDrawnAsIconsGiveThem();
    void buttonLinesWhole_data();
    void buttonLinesWhole();
    void edgeLinesWhole_data();
    void edgeLinesWhole();
    void focusLinesWhole();
    void edgesOnPalette_data();
    void edgesOnPalette();
    void edgesOnHighContrast_data();
    void edgesOnHighContrast();
    void zeroCharacterEndsText_data();
    void zeroCharacterEndsText();
    void invalidCountQuotedAsShown_data();
    void invalidCountQuotedAsShown();
    void assistBehindBox_data();
    void assistBehindBox();
    void closeWaitsForBox_data();
    void closeWaitsForBox();
    void contextMenuIsJapanese_data();
    void contextMenuIsJapanese();
    void geometry_data();
    void geometry();
    void layoutStaysTopLeft();
    void longTotalShrinks_data();
    void longTotalShrinks();
    void accessibility_data();
    void accessibility();
    void totalGroupAnnounces();
    void copyTotal_data();
    void copyTotal();
    void totalContextMenu();
    void selectionShows();
    void keysAfterClickOnTotal_data();
    void keysAfterClickOnTotal();
    void noNativeChildWindows_data();
    void noNativeChildWindows();
};

void TestForm1::initTestCase() {
    // Amounts are read with the comma, whatever the test machine's locale says.
    SetGroupSeparator(',');
}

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
    QTest::newRow("both empty: zeros written, notice") << ""
                                                       << "" << Press::Enter << "0"
                                                       << "0"
                                                       << "0" << notice;
    QTest::newRow("both zero: notice") << "0"
                                       << "0" << Press::Click << "0"
                                       << "0"
                                       << "0" << notice;
    QTest::newRow("general only") << "1"
                                  << "" << Press::Enter << "1"
                                  << "0"
                                  << "2,000"
                                  << "";
    QTest::newRow("student only") << ""
                                  << "1" << Press::Click << "0"
                                  << "1"
                                  << "1,600"
                                  << "";
    QTest::newRow("both classes, keypad Enter") << "2"
                                                << "3" << Press::KeypadEnter << "2"
                                                << "3"
                                                << "8,800"
                                                << "";
    QTest::newRow("amounts cancel: notice") << "4"
                                            << "-5" << Press::Enter << "4"
                                            << "-5"
                                            << "0" << notice;
    QTest::newRow("negative count") << "-1"
                                    << "" << Press::Click << "-1"
                                    << "0"
                                    << "-2,000"
                                    << "";
    QTest::newRow("leading blank accepted") << " 7"
                                            << "" << Press::Enter << " 7"
                                            << "0"
                                            << "14,000"
                                            << "";
    QTest::newRow("hexadecimal count") << "$10"
                                       << "" << Press::Click << "$10"
                                       << "0"
                                       << "32,000"
                                       << "";
    QTest::newRow("a blank is invalid") << " "
                                        << "" << Press::Enter << " "
                                        << "" << previous << "' ' は整数ではありません";
    QTest::newRow("invalid student after empty general")
        << ""
        << "x" << Press::Click << "0"
        << "x" << previous << "'x' は整数ではありません";
    QTest::newRow("grouped count is invalid") << "1,000"
                                              << "1" << Press::Enter << "1,000"
                                              << "1" << previous << "'1,000' は整数ではありません";
    QTest::newRow("large total fits the display") << "500"
                                                  << "" << Press::Enter << "500"
                                                  << "0"
                                                  << "1,000,000"
                                                  << "";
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

void TestForm1::keys_data() {
    QTest::addColumn<ControlId>("focus");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<ControlId>("focusAfter");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("general"); // Edit1 holds "2" before the keys
    QTest::addColumn<QString>("total");   // "0" before the keys
    QTest::addColumn<ControlId>("defaultButton");

    using enum ControlId;

    QTest::newRow("Tab: Edit1 to Edit2")
        << Edit1 << QKeySequence(Qt::Key_Tab) << Edit2 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Tab: Edit2 to BitBtn1, skipping panels")
        << Edit2 << QKeySequence(Qt::Key_Tab) << BitBtn1 << true << "2"
        << "0" << BitBtn1;
    QTest::newRow("Tab: BitBtn1 to BitBtn2")
        << BitBtn1 << QKeySequence(Qt::Key_Tab) << BitBtn2 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Tab: BitBtn2 to BitBtn3")
        << BitBtn2 << QKeySequence(Qt::Key_Tab) << BitBtn3 << true << "2"
        << "0" << BitBtn3;
    QTest::newRow("Tab: BitBtn3 round to Edit1")
        << BitBtn3 << QKeySequence(Qt::Key_Tab) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Shift+Tab: Edit1 round to BitBtn3")
        << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << BitBtn3 << true << "2"
        << "0" << BitBtn3;
    QTest::newRow("Shift+Tab: BitBtn1 to Edit2")
        << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << Edit2 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Enter in an entry presses OK")
        << Edit1 << QKeySequence(Qt::Key_Return) << Edit1 << true << "2"
        << "4,000" << BitBtn2;
    QTest::newRow("keypad Enter in an entry presses OK")
        << Edit2 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << Edit2 << true << "2"
        << "4,000" << BitBtn2;
    QTest::newRow("Shift+Enter in an entry presses nothing")
        << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Return) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Enter on Clear clears")
        << BitBtn1 << QKeySequence(Qt::Key_Return) << BitBtn1 << true << ""
        << "0" << BitBtn1;
    QTest::newRow("Enter on OK calculates")
        << BitBtn2 << QKeySequence(Qt::Key_Return) << BitBtn2 << true << "2"
        << "4,000" << BitBtn2;
    QTest::newRow("Shift+Enter on Clear presses nothing")
        << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_Return) << BitBtn1 << true << "2"
        << "0" << BitBtn1;
    QTest::newRow("Ctrl+Enter on OK presses nothing")
        << BitBtn2 << QKeySequence(Qt::ControlModifier | Qt::Key_Return) << BitBtn2 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("keypad Enter on Close closes")
        << BitBtn3 << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << BitBtn3 << false << "2"
        << "0" << BitBtn3;
    QTest::newRow("Space on Clear clears")
        << BitBtn1 << QKeySequence(Qt::Key_Space) << BitBtn1 << true << ""
        << "0" << BitBtn1;
    QTest::newRow("Space on OK calculates")
        << BitBtn2 << QKeySequence(Qt::Key_Space) << BitBtn2 << true << "2"
        << "4,000" << BitBtn2;
    QTest::newRow("Esc in an entry does nothing")
        << Edit1 << QKeySequence(Qt::Key_Escape) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Esc on a button does nothing")
        << BitBtn2 << QKeySequence(Qt::Key_Escape) << BitBtn2 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+C in an entry closes")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_C) << Edit1 << false << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+C on a button closes")
        << BitBtn1 << QKeySequence(Qt::AltModifier | Qt::Key_C) << BitBtn1 << false << "2"
        << "0" << BitBtn1;
    QTest::newRow("c in an entry is text")
        << Edit1 << QKeySequence(Qt::Key_C) << Edit1 << true << "2c"
        << "0" << BitBtn2;
    QTest::newRow("c on a button closes")
        << BitBtn2 << QKeySequence(Qt::Key_C) << BitBtn2 << false << "2"
        << "0" << BitBtn2;
    QTest::newRow("C on a button closes")
        << BitBtn1 << QKeySequence(Qt::ShiftModifier | Qt::Key_C) << BitBtn1 << false << "2"
        << "0" << BitBtn1;
    QTest::newRow("Alt+Shift+C in an entry closes")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_C) << Edit1 << false
        << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+Shift+C on a button closes")
        << BitBtn2 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_C) << BitBtn2
        << false << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_X) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+5 in an entry types nothing")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_5) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+minus in an entry types nothing")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::Key_Minus) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+Shift+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::AltModifier | Qt::ShiftModifier | Qt::Key_X) << Edit1 << true
        << "2"
        << "0" << BitBtn2;
    QTest::newRow("Alt+x on a button does nothing")
        << BitBtn1 << QKeySequence(Qt::AltModifier | Qt::Key_X) << BitBtn1 << true << "2"
        << "0" << BitBtn1;
    // With Ctrl or Meta held a key is a command, even where the keyboard gives its character.
    QTest::newRow("x in an entry is text")
        << Edit1 << QKeySequence(Qt::Key_X) << Edit1 << true << "2x"
        << "0" << BitBtn2;
    QTest::newRow("Shift+x in an entry types X")
        << Edit1 << QKeySequence(Qt::ShiftModifier | Qt::Key_X) << Edit1 << true << "2X"
        << "0" << BitBtn2;
    QTest::newRow("Ctrl+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::ControlModifier | Qt::Key_X) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Meta+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::MetaModifier | Qt::Key_X) << Edit1 << true << "2"
        << "0" << BitBtn2;
    QTest::newRow("Ctrl+Alt+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_X) << Edit1 << true
        << "2"
        << "0" << BitBtn2;
    QTest::newRow("Meta+Alt+x in an entry types nothing")
        << Edit1 << QKeySequence(Qt::MetaModifier | Qt::AltModifier | Qt::Key_X) << Edit1 << true
        << "2"
        << "0" << BitBtn2;
    QTest::newRow("Ctrl+C on Close does nothing")
        << BitBtn3 << QKeySequence(Qt::ControlModifier | Qt::Key_C) << BitBtn3 << true << "2"
        << "0" << BitBtn3;
    QTest::newRow("Meta+C on Clear does nothing")
        << BitBtn1 << QKeySequence(Qt::MetaModifier | Qt::Key_C) << BitBtn1 << true << "2"
        << "0" << BitBtn1;
    QTest::newRow("Ctrl+Shift+C on OK does nothing")
        << BitBtn2 << QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C) << BitBtn2
        << true << "2"
        << "0" << BitBtn2;
}

void TestForm1::keys() {
    QFETCH(ControlId, focus);
    QFETCH(QKeySequence, keys);
    QFETCH(ControlId, focusAfter);
    QFETCH(bool, open);
    QFETCH(QString, general);
    QFETCH(QString, total);
    QFETCH(ControlId, defaultButton);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Control(focus)->setFocus(Qt::TabFocusReason);
    form.Edit1->setText(QStringLiteral("2"));

    PressKeys(form, keys);

    QCOMPARE(form.isVisible(), open);
    QCOMPARE(form.Edit1->text(), general);
    QCOMPARE(form.Panel5->text(), total);
    QCOMPARE(boxes.Texts(), QStringList());
    if (!open) {
        return;
    }
    QCOMPARE(Name(QApplication::focusWidget()), Name(form.Control(focusAfter)));
    for (TBitBtn* button : {form.BitBtn1, form.BitBtn2, form.BitBtn3}) {
        QCOMPARE(button->isDefault(), button == form.Control(defaultButton));
    }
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

void TestForm1::autoSelect_data() {
    QTest::addColumn<FocusBy>("by");
    QTest::addColumn<QString>("selected");

    QTest::newRow("Tab selects the whole text") << FocusBy::Tab << "123";
    QTest::newRow("a click selects nothing") << FocusBy::Click << "";
    QTest::newRow("closing the context menu leaves the selection")
        << FocusBy::ContextMenuClosing << "";
}

void TestForm1::autoSelect() {
    QFETCH(FocusBy, by);
    QFETCH(QString, selected);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Edit2->setText(QStringLiteral("123"));

    if (by == FocusBy::Tab) {
        Key(form, Qt::Key_Tab);
    } else {
        QTest::mouseClick(form.Edit2, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    }
    if (by == FocusBy::ContextMenuClosing) {
        // The focus comes back to the entry when its menu closes.
        const std::unique_ptr<QMenu> menu(form.Edit2->createStandardContextMenu());
        menu->popup(form.Edit2->mapToGlobal(QPoint(10, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        menu->close();
    }

    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit2"));
    QCOMPARE(form.Edit2->selectedText(), selected);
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

void TestForm1::entryTakesAnyLength() {
    TForm1 form;
    const QString text(40'000, QLatin1Char('1'));
    form.Edit1->clear();
    form.Edit1->insert(text);
    QCOMPARE(form.GeneralCountText(), text.toStdString());
}

// A character the window's face lacks, pasted into an entry, is drawn all the same, from a face
// that fontconfig's fallbacks give for it, not as the face's empty box.
void TestForm1::pastedCharacterOutsideFace() {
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

    QTextLayout layout(text, form.Edit1->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    const QRawFont drawnWith = runs[0].rawFont();
    if (runs[0].glyphIndexes().value(0) == 0) {
        for (const QString& family : QFontDatabase::families()) {
            QVERIFY2(!QRawFont::fromFont(QFont(family)).supportsCharacter(Emoji),
                     qPrintable(family + QStringLiteral(" has the character, yet a box shows")));
        }
        QSKIP("no installed font has the character");
    }
    QVERIFY2(drawnWith.supportsCharacter(Emoji), qPrintable(drawnWith.familyName()));
    QVERIFY(drawnWith.familyName().compare(form.Edit1->font().family(), Qt::CaseInsensitive) != 0);
    // And it is painted: the entry shows more than its ground and the caret did.
    form.Edit1->deselect();
    const QImage after = form.Edit1->grab().toImage();
    const QRect inside = form.Edit1->rect().adjusted(4, 4, -4, -4);
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    QCOMPARE_GT(changed, 40);
}

void TestForm1::entryReadsAsQtEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected"); // characters selected back from the cursor

    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("cursor inside") << "12 34" << 2 << 0;
    QTest::newRow("selection") << "12 34" << 5 << 2;
    QTest::newRow("scrolled: longer than the entry")
        << QStringLiteral("1234567890 ").repeated(8) << 88 << 0;
    QTest::newRow("scrolled back to the start")
        << QStringLiteral("1234567890 ").repeated(8) << 3 << 0;
    QTest::newRow("surrogate pair") << QStringLiteral("1\U0001F600 2") << 4 << 0;
}

// Screen readers read the entry as they read Qt's own, whose interface it replaces.
void TestForm1::entryReadsAsQtEntry() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selected);

    TForm1 form;
    QLineEdit plain(form.Edit1->parentWidget());
    plain.setGeometry(form.Edit1->geometry());
    plain.setFont(form.Edit1->font());
    plain.setStyle(form.Edit1->style());
    plain.setAccessibleName(form.Edit1->accessibleName());
    QVERIFY(ShowActive(form));
    for (QLineEdit* entry : {static_cast<QLineEdit*>(form.Edit1), &plain}) {
        entry->setText(text);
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
    int ourStart = -1, ourEnd = -1, qtStart = -2, qtEnd = -2;
    ourText->selection(0, &ourStart, &ourEnd);
    qtText->selection(0, &qtStart, &qtEnd);
    QCOMPARE(std::pair(ourStart, ourEnd), std::pair(qtStart, qtEnd));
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

void TestForm1::controlsReadAsQtControls_data() {
    QTest::addColumn<ControlId>("control");

    using enum ControlId;
    QTest::newRow("caption") << Label1;
    QTest::newRow("panel holding the entries") << Panel1;
    QTest::newRow("price") << Panel3;
    QTest::newRow("selectable total") << Panel5;
    QTest::newRow("button") << BitBtn1;
    QTest::newRow("default button") << BitBtn2;
    QTest::newRow("button with an access key") << BitBtn3;
}

namespace {

QStringList StatesOf(const QAccessibleInterface& accessible) {
    const QAccessible::State state = accessible.state();
    const std::pair<bool, const char*> states[] = {
        {state.disabled, "disabled"},     {state.focusable, "focusable"},
        {state.focused, "focused"},       {state.readOnly, "readOnly"},
        {state.pressed, "pressed"},       {state.defaultButton, "defaultButton"},
        {state.checkable, "checkable"},   {state.checked, "checked"},
        {state.hasPopup, "hasPopup"},     {state.invisible, "invisible"},
        {state.offscreen, "offscreen"},   {state.selectableText, "selectableText"},
        {state.editable, "editable"},     {state.active, "active"},
        {state.multiLine, "multiLine"},   {state.sizeable, "sizeable"},
        {state.selectable, "selectable"}, {state.hotTracked, "hotTracked"},
        {state.traversed, "traversed"},   {state.expandable, "expandable"},
        {state.searchEdit, "searchEdit"}, {state.supportsAutoCompletion, "autoCompletion"},
    };
    QStringList set;
    for (const auto& [on, name] : states) {
        if (on) {
            set << QString::fromLatin1(name);
        }
    }
    return set;
}

// What a screen reader reads of a control, apart from its place.
QStringList ReadOf(QAccessibleInterface& accessible) {
    QStringList read{QString::number(accessible.role()), StatesOf(accessible).join(u' ')};
    for (const QAccessible::Text text :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
          QAccessible::Accelerator}) {
        read << accessible.text(text);
    }
    if (QAccessibleActionInterface* actions = accessible.actionInterface()) {
        for (const QString& action : actions->actionNames()) {
            read << action + u'=' + actions->keyBindingsForAction(action).join(u';');
        }
    }
    read << QString::number(accessible.relations().size())
         << QString::number(accessible.textInterface() != nullptr)
         << QString::number(accessible.imageInterface() != nullptr);
    return read;
}

} // namespace

// Captions and buttons read as Qt's own labels and push buttons do, whose views theirs replace, and
// sit where Qt's would off X11.
void TestForm1::controlsReadAsQtControls() {
    QFETCH(ControlId, control);

    TForm1 form;
    QVERIFY(ShowActive(form));
    QWidget* ours = form.Control(control);
    std::unique_ptr<QWidget> twin;
    auto* panel = dynamic_cast<TPanel*>(ours);
    if (panel != nullptr && panel->IsGroup()) {
        twin = std::make_unique<QWidget>(panel->parentWidget());
    } else if (auto* button = qobject_cast<QPushButton*>(ours)) {
        auto* plain = new QPushButton(button->text(), button->parentWidget());
        plain->setAutoDefault(button->autoDefault());
        plain->setDefault(button->isDefault());
        // The window handles its clicks: the button controls it.
        QObject::connect(plain, &QPushButton::clicked, &form, [] {});
        twin.reset(plain);
    } else {
        auto* label = static_cast<QLabel*>(ours);
        auto* plain = new QLabel(label->text(), label->parentWidget());
        plain->setTextFormat(label->textFormat());
        twin.reset(plain);
    }
    twin->setFocusPolicy(ours->focusPolicy());
    twin->setAccessibleName(ours->accessibleName());
    twin->setAccessibleDescription(ours->accessibleDescription());
    twin->setGeometry(ours->geometry());
    twin->stackUnder(ours);
    twin->show();
    QAccessibleInterface* placed = QAccessible::queryAccessibleInterface(ours);
    // A panel holding controls reads as Qt's view of a plain widget in the group role.
    struct GroupView : QAccessibleWidget {
        using QAccessibleWidget::QAccessibleWidget;
        ~GroupView() override = default;
    } group(twin.get(), QAccessible::Grouping);
    QAccessibleInterface* qts = panel != nullptr && panel->IsGroup()
                                    ? &group
                                    : QAccessible::queryAccessibleInterface(twin.get());

    QCOMPARE(ReadOf(*placed), ReadOf(*qts));
    QCOMPARE(placed->childCount(),
             static_cast<int>(ours->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()));
    QCOMPARE(placed->rect(), qts->rect());
}

// The window reads as a plain window of Qt's, and sits where Qt's view puts one off X11.
void TestForm1::windowReadsAsQtWindow() {
    TForm1 form;
    QVERIFY(ShowActive(form));
    // Shown as ours is: from Qt 6.11 on, Qt names a window that was never shown "".
    QWidget plain;
    plain.setWindowTitle(form.windowTitle());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QAccessibleInterface* placed = QAccessible::queryAccessibleInterface(&form);
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(&plain);

    QCOMPARE(placed->role(), qts->role());
    QCOMPARE(placed->text(QAccessible::Name), qts->text(QAccessible::Name));
    QCOMPARE(placed->text(QAccessible::Name), form.windowTitle());
    QCOMPARE(placed->rect(), QRect(form.mapToGlobal(QPoint(0, 0)), form.size()));
}

void TestForm1::contrastRatio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("equal colours") << QColor(0x777777) << QColor(0x777777) << 1.0;
}

// The ratio the lines are made to stand out by, to two decimals as the guidelines give it.
void TestForm1::contrastRatio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);

    QCOMPARE(std::round(ContrastRatio(a, b) * 100) / 100, ratio);
}

void TestForm1::readableBevels_data() {
    QTest::addColumn<QPalette>("palette");
    // Light, midlight, dark and shadow as drawn.
    QTest::addColumn<std::vector<QRgb>>("bevels");

    // The grey nearest the line's own colour that stands out by 3:1: #7b7b7b from #323232
    // (3.03:1, #7a7a7a 2.99:1).
    QTest::newRow("dark: GNOME's Adwaita dark, its dark edge #2c2c2c")
        << AdwaitaDarkPalette()
        << std::vector<QRgb>{0xFFFFFFFF, 0xFF7B7B7B, 0xFF7B7B7B, 0xFF7B7B7B};
    // From the lighter window: #7e7e7e (3.02:1, #7d7d7d 2.98:1), where the face alone would take
    // #696969 (2.23:1 from the window).
    QPalette lighterWindow(QColor(0x1E1E1E), QColor(0x353535));
    lighterWindow.setColor(QPalette::ButtonText, Qt::white);
    QTest::newRow("dark: the face #1e1e1e on a lighter window #353535")
        << lighterWindow << std::vector<QRgb>{0xFFFFFFFF, 0xFF7E7E7E, 0xFF7E7E7E, 0xFF7E7E7E};
    QTest::newRow("light, high contrast: GTK's HighContrast")
        << HighContrastPalette()
        << std::vector<QRgb>{0xFF949494, 0xFF949494, 0xFF000000, 0xFF0D0D0D};
}

// On a dark face, or a high-contrast light one, each edge colour is the caption's or the least
// change of its own that stands out by 3:1 from the face and from the window.
void TestForm1::readableBevels() {
    QFETCH(QPalette, palette);
    QFETCH(std::vector<QRgb>, bevels);

    QVERIFY(NeedsReadableBevels(palette));
    const QPalette readable = ReadableBevels(palette);
    const QColor face = palette.color(QPalette::Button);
    const QColor window = palette.color(QPalette::Window);
    const QPalette::ColorRole roles[] = {QPalette::Light, QPalette::Midlight, QPalette::Dark,
                                         QPalette::Shadow};
    for (std::size_t i = 0; i < std::size(roles); ++i) {
        const QColor colour = readable.color(roles[i]);
        const QString where = QStringLiteral("role %1: %2").arg(roles[i]).arg(colour.name());
        QVERIFY2(Contrast(colour, face) >= 3.0, qPrintable(where));
        QVERIFY2(Contrast(colour, window) >= 3.0, qPrintable(where));
        QCOMPARE(colour, QColor(bevels[i]));
    }
}

void TestForm1::buttonsOnPalette_data() {
    QTest::addColumn<QPalette>("palette");
    // What the entries get: a theme may give them a palette of their own.
    QTest::addColumn<QPalette>("entries");

    const auto row = [](const char* name, const QPalette& palette) {
        QTest::newRow(name) << palette << palette;
    };
    row("light: the platform's", QApplication::palette());
    row("light: Fusion's standard",
        std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))
            ->standardPalette());
    row("dark: Fusion with dark colours", DarkFusionPalette());
    row("dark: from a navy button colour", QPalette(QColor(0, 0, 128)));
    row("dark: Breeze Dark", BreezeDarkPalette());
    QTest::newRow("dark: GNOME's Adwaita dark") << AdwaitaDarkPalette() << AdwaitaDarkPalette(true);
}

// Sets the palettes for the window and for its entries until the guard is gone.
auto UsePalettes(const QPalette& palette, const QPalette& entries) {
    const QPalette before = QApplication::palette();
    const QPalette entriesBefore = QApplication::palette("QLineEdit");
    QApplication::setPalette(palette);
    QApplication::setPalette(entries, "QLineEdit");
    return qScopeGuard([before, entriesBefore] {
        QApplication::setPalette(before);
        QApplication::setPalette(entriesBefore, "QLineEdit");
    });
}

// On a light button face the buttons are exactly what Qt's classic style draws with the stored
// glyphs. On a dark face every line stands out by 3:1 from what is behind it: the glyphs' outlines
// and edges from the face, the door's outline from the lit doorway too, the default frame and the
// bevels from the face and the window, and the focus rectangle from the face; the caption and the
// face are still the classic style's.
void TestForm1::buttonsOnPalette() {
    QFETCH(QPalette, palette);
    QFETCH(QPalette, entries);

    const auto restore = UsePalettes(palette, entries);
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    const QColor face = form.BitBtn2->palette().color(QPalette::Button);
    const bool dark = Contrast(face, Qt::white) > Contrast(face, Qt::black);
    QVERIFY(form.BitBtn2->isDefault());
    // The default frame and the bevel: the classic style draws them in the outer three pixels.
    constexpr int Ring = 3;
    constexpr double Readable = 3.0;

    for (const auto& [button, glyph] :
         {std::pair{form.BitBtn1, &BitBtn1Glyph}, std::pair{form.BitBtn2, &OkGlyph},
          std::pair{form.BitBtn3, &CloseGlyph}}) {
        const QImage image = GlyphImage(*glyph, 0);
        const QImage plain = PlainButton(button, image, classic.get(), button->isDefault());
        if (!dark) {
            QCOMPARE(Repainted(button), plain);
            continue;
        }
        // As the window shows it, on the window's background.
        const QImage drawn =
            form.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        const QColor behind = form.palette().color(form.backgroundRole());
        const QPoint at = FindGlyph(plain, image);
        QVERIFY2(at.x() >= 0, qPrintable(button->objectName()));
        const auto stored = [&image](QPoint p) {
            return image.rect().contains(p) ? image.pixel(p) : qRgba(0, 0, 0, 0);
        };
        std::array<int, 4> sideLines{}; // top, left, bottom, right
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QPoint p(x, y);
                const QColor colour = drawn.pixelColor(p);
                const QString where =
                    QStringLiteral("%1 (%2, %3)").arg(button->objectName()).arg(x).arg(y);
                const QRgb source = stored(p - at);
                if (qAlpha(source) != 0) {
                    bool edge = false;
                    for (const QPoint step :
                         {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QRgb next = stored(p - at + step);
                        edge = edge || qAlpha(next) == 0;
                        if (source == qRgb(0, 0, 0) && next == qRgb(255, 255, 255)) {
                            QVERIFY2(Contrast(colour, drawn.pixelColor(p + step)) >= Readable,
                                     qPrintable(where + QStringLiteral(": outline on its fill")));
                        }
                    }
                    if (edge || source == qRgb(0, 0, 0)) {
                        QVERIFY2(Contrast(colour, face) >= Readable, qPrintable(where));
                    }
                    continue;
                }
                const int fromEdge =
                    std::min({x, y, drawn.width() - 1 - x, drawn.height() - 1 - y});
                if (fromEdge >= Ring) {
                    QVERIFY2(drawn.pixel(p) == plain.pixel(p), qPrintable(where));
                    continue;
                }
                if (colour == face || colour == behind) {
                    continue;
                }
                QVERIFY2(Contrast(colour, face) >= Readable, qPrintable(where));
                QVERIFY2(Contrast(colour, behind) >= Readable, qPrintable(where));
                sideLines[0] += y == fromEdge;
                sideLines[1] += x == fromEdge;
                sideLines[2] += drawn.height() - 1 - y == fromEdge;
                sideLines[3] += drawn.width() - 1 - x == fromEdge;
            }
        }
        // A bevel on every side, and the default frame only round the default button.
        for (const int lines : sideLines) {
            QVERIFY2(lines >= drawn.width() - 2 * Ring || lines >= drawn.height() - 2 * Ring,
                     qPrintable(button->objectName()));
        }
        QCOMPARE(drawn.pixelColor(0, 0) != behind, button->isDefault());
        if (button->isDefault()) {
            // The default frame in the caption's colour.
            const QColor caption = button->palette().color(QPalette::ButtonText);
            QCOMPARE(drawn.pixelColor(0, drawn.height() / 2), caption);
            QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0), caption);
        }
    }

    // The focus rectangle, which Tab shows.
    const QImage unfocused = Repainted(form.BitBtn1);
    form.BitBtn1->setFocus(Qt::TabFocusReason);
    const QImage focused = Repainted(form.BitBtn1);
    int focusPixels = 0;
    for (int y = Ring; y < focused.height() - Ring; ++y) {
        for (int x = Ring; x < focused.width() - Ring; ++x) {
            const QColor colour = focused.pixelColor(x, y);
            if (colour != unfocused.pixelColor(x, y) && colour != face) {
                ++focusPixels;
                QVERIFY2(Contrast(colour, face) >= Readable,
                         qPrintable(QStringLiteral("focus (%1, %2)").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(focusPixels > 0);
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::glyphsDrawnAsIconsGiveThem_data() {
    QTest::addColumn<ControlId>("button");

    QTest::newRow("clear") << ControlId::BitBtn1;
    QTest::newRow("ok") << ControlId::BitBtn2;
    QTest::newRow("close") << ControlId::BitBtn3;
}

// At the screen's device pixel ratio (QT_SCALE_FACTOR, which ctest sets for a run of this test at
// each ratio), the classic style draws each button's glyph as the icon gives it for that ratio,
// pixel for pixel: nothing scales or smooths it on the way. Whether the icon's pixels are crisp is
// the glyphs' own test.
void TestForm1::glyphsDrawnAsIconsGiveThem() {
    QFETCH(ControlId, button);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const qreal ratio = form.devicePixelRatio();
    auto* drawnButton = dynamic_cast<TBitBtn*>(form.Control(button));
    QVERIFY(drawnButton != nullptr);
    const QImage drawn = drawnButton->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), drawnButton->size() * ratio);
    const QImage icon = drawnButton->icon()
                            .pixmap(drawnButton->iconSize(), ratio)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), drawnButton->iconSize() * ratio);
    const QPoint at = FindGlyph(drawn, icon);
    QVERIFY2(at.x() >= 0, qPrintable(drawnButton->objectName()));
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QVERIFY(qAlpha(pixel) == 0 || drawn.pixel(at + QPoint(x, y)) == pixel);
        }
    }
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::buttonLinesWhole_data() {
    glyphsDrawnAsIconsGiveThem_data();
}

// At the screen's device pixel ratio, each line of a button's edge, the default frame and the
// bevel's outer and inner lines, is the ratio rounded wide, all round: at a fractional ratio the
// classic style's one-pixel lines would come out one or two device pixels wide by where they fall.
void TestForm1::buttonLinesWhole() {
    QFETCH(ControlId, button);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const int u = std::max(1, qRound(form.devicePixelRatio()));
    auto* drawnButton = dynamic_cast<TBitBtn*>(form.Control(button));
    QVERIFY(drawnButton != nullptr);
    const QImage drawn = drawnButton->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette& colours = drawnButton->palette();
    const QRgb shadow = colours.color(QPalette::Shadow).rgb();
    const QRgb dark = colours.color(QPalette::Dark).rgb();
    const QRgb light = colours.color(QPalette::Light).rgb();
    const bool isDefault = drawnButton->isDefault();
    const QPoint middle(drawn.width() / 2, drawn.height() / 2);
    // From each edge inwards, the lines met after the margin, as (colour, width) in order.
    struct Edge {
        const char* name;
        QPoint from;
        QPoint step;
        std::vector<std::pair<QRgb, int>> lines;
    };
    // The default frame's right and bottom lines lie on the bevel's, as the classic style draws
    // them.
    const std::vector<std::pair<QRgb, int>> shaded = {{shadow, u}, {dark, u}};
    std::vector<std::pair<QRgb, int>> lit = {{light, u}};
    if (isDefault) {
        lit.insert(lit.begin(), {shadow, u});
    }
    const Edge edges[] = {
        {"right", {drawn.width() - 1, middle.y()}, {-1, 0}, shaded},
        {"bottom", {middle.x(), drawn.height() - 1}, {0, -1}, shaded},
        {"left", {0, middle.y()}, {1, 0}, lit},
        {"top", {middle.x(), 0}, {0, 1}, lit},
    };
    for (const Edge& edge : edges) {
        QPoint at = edge.from;
        while (drawn.rect().contains(at) && drawn.pixel(at) != edge.lines.front().first) {
            at += edge.step;
        }
        for (const auto& [colour, width] : edge.lines) {
            int run = 0;
            for (; drawn.rect().contains(at) && drawn.pixel(at) == colour; at += edge.step) {
                ++run;
            }
            QVERIFY2(run == width, qPrintable(QStringLiteral("%1 %2: %3 wide, not %4")
                                                  .arg(drawnButton->objectName(), edge.name)
                                                  .arg(run)
                                                  .arg(width)));
        }
    }
    QVERIFY(boxes.Texts().isEmpty());
}

// The lines of an edge from the outside in, on its lit sides (top, left) and its shaded ones.
struct EdgeLines {
    std::vector<QPalette::ColorRole> lit;
    std::vector<QPalette::ColorRole> shaded;
};

void TestForm1::edgeLinesWhole_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<std::vector<QPalette::ColorRole>>("lit");
    QTest::addColumn<std::vector<QPalette::ColorRole>>("shaded");
    // What the lines meet inside; NoRole where anything may.
    QTest::addColumn<QPalette::ColorRole>("inside");

    using enum QPalette::ColorRole;
    const std::vector<QPalette::ColorRole> raisedLit{Light};
    const std::vector<QPalette::ColorRole> raisedShaded{Dark};
    QTest::newRow("Panel1: raised") << ControlId::Panel1 << raisedLit << raisedShaded << Button;
    QTest::newRow("Panel2: raised, on Panel1")
        << ControlId::Panel2 << raisedLit << raisedShaded << NoRole;
    QTest::newRow("Panel3: raised, on Panel1 at an odd top")
        << ControlId::Panel3 << raisedLit << raisedShaded << NoRole;
    QTest::newRow("Panel4: raised") << ControlId::Panel4 << raisedLit << raisedShaded << Button;
    QTest::newRow("Panel5: sunken edge round the raised bevel")
        << ControlId::Panel5 << std::vector{Dark, Shadow, Light}
        << std::vector{Light, Midlight, Dark} << Button;
    // The classic entry frame's inner shaded line is the window's colour; the field lies right
    // inside it, with no line of the face between.
    QTest::newRow("Edit1: entry frame")
        << ControlId::Edit1 << std::vector{Dark, Shadow} << std::vector{Light, Window} << Base;
    QTest::newRow("Edit2: entry frame")
        << ControlId::Edit2 << std::vector{Dark, Shadow} << std::vector{Light, Window} << Base;
}

// The window's device pixels of `widget`'s rectangle, as Qt rounds a logical position.
QRect DeviceRect(const QWidget* widget, qreal ratio) {
    const QRect logical(widget->mapTo(widget->window(), QPoint()), widget->size());
    const auto at = [ratio](int v) { return qRound(v * ratio); };
    return {
        QPoint(at(logical.left()), at(logical.top())),
        QPoint(at(logical.left() + logical.width()) - 1, at(logical.top() + logical.height()) - 1)};
}

// From `from`, `step` by `step`, each line `u` device pixels of its colour and then no more of the
// last one's, but `inside` where given; empty when so, else what was found.
QString LinesFrom(const QImage& image, QPoint from, QPoint step, const std::vector<QRgb>& lines,
                  int u, std::optional<QRgb> inside) {
    QString found;
    bool whole = true;
    QPoint at = from;
    for (const QRgb colour : lines) {
        for (int i = 0; i < u; ++i, at += step) {
            whole = whole && image.pixel(at) == colour;
        }
    }
    whole = whole && image.pixel(at) != lines.back() &&
            (!inside.has_value() || image.pixel(at) == *inside);
    if (whole) {
        return {};
    }
    for (QPoint p = from - step; p != at + step + step; p += step) {
        found += QStringLiteral("%1 ").arg(image.pixel(p) & 0xFFFFFF, 6, 16, QChar(u'0'));
    }
    return found;
}

// At the screen's device pixel ratio, each line of a panel's bevel and sunken edge and of an
// entry's frame is the ratio rounded wide, from the device pixel where the control's edge falls in
// the window, on every side: the classic style's one-pixel lines would come out one device pixel
// wide, or one or two by where they fall, with gaps between them. Inside, the lines meet the
// control's ground.
void TestForm1::edgeLinesWhole() {
    QFETCH(ControlId, control);
    QFETCH(std::vector<QPalette::ColorRole>, lit);
    QFETCH(std::vector<QPalette::ColorRole>, shaded);
    QFETCH(QPalette::ColorRole, inside);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const qreal ratio = form.devicePixelRatio();
    const int u = std::max(1, qRound(ratio));
    const QImage drawn = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QWidget* widget = form.Control(control);
    const QRect r = DeviceRect(widget, ratio);
    const QPoint middle = r.center();
    const auto colours = [widget](const std::vector<QPalette::ColorRole>& roles) {
        std::vector<QRgb> rgb;
        for (const QPalette::ColorRole role : roles) {
            rgb.push_back(widget->palette().color(role).rgb());
        }
        return rgb;
    };
    const struct {
        const char* side;
        QPoint from;
        QPoint step;
        std::vector<QRgb> lines;
    } sides[] = {
        {"left", {r.left(), middle.y()}, {1, 0}, colours(lit)},
        {"top", {middle.x(), r.top()}, {0, 1}, colours(lit)},
        {"right", {r.right(), middle.y()}, {-1, 0}, colours(shaded)},
        {"bottom", {middle.x(), r.bottom()}, {0, -1}, colours(shaded)},
    };
    const std::optional<QRgb> ground =
        inside == QPalette::NoRole ? std::nullopt
                                   : std::optional<QRgb>(widget->palette().color(inside).rgb());
    for (const auto& side : sides) {
        const QString found = LinesFrom(drawn, side.from, side.step, side.lines, u, ground);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 %2: %3not %4 lines of %5")
                                                 .arg(widget->objectName(), side.side, found)
                                                 .arg(side.lines.size())
                                                 .arg(u)));
    }
    QVERIFY(boxes.Texts().isEmpty());
}

// At the screen's device pixel ratio, the focus rectangle that Tab shows on a button is a dotted
// line the ratio rounded wide, of dots that size, as the classic style draws it at a ratio of 1
// made that much larger.
void TestForm1::focusLinesWhole() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const int u = std::max(1, qRound(form.devicePixelRatio()));
    form.BitBtn1->setFocus(Qt::TabFocusReason);
    const QImage focused = Repainted(form.BitBtn1);
    // The classic style draws the dots in the face's inverse, inside the edge; the glyph and the
    // caption lie further in.
    const QRgb dot = form.BitBtn1->palette().color(QPalette::Button).rgb() ^ 0xFFFFFF;
    const QRect zone = focused.rect();
    const QRect inner = zone.adjusted(6 * u, 6 * u, -6 * u, -6 * u);
    QRect dots;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (!inner.contains(x, y) && focused.pixel(x, y) == dot) {
                dots |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY(!dots.isEmpty());
    // The ring u wide is a checkerboard of u x u dots whose corner cell is blank; each side's cells
    // start from its own end, so that the last one is whole too.
    const int lastColumn = (dots.width() + u - 1) / u - 1;
    const int lastRow = (dots.height() + u - 1) / u - 1;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (inner.contains(x, y)) {
                continue;
            }
            const int column = x > dots.right() - u ? lastColumn : (x - dots.left()) / u;
            const int row = y > dots.bottom() - u ? lastRow : (y - dots.top()) / u;
            const bool inRing =
                dots.contains(x, y) && (x < dots.left() + u || x > dots.right() - u ||
                                        y < dots.top() + u || y > dots.bottom() - u);
            const bool isDot = focused.pixel(x, y) == dot;
            QVERIFY2(isDot == (inRing && (column + row) % 2 == 1),
                     qPrintable(QStringLiteral("(%1, %2) by the dotted ring from (%3, %4) to (%5, "
                                               "%6), dots %7 wide")
                                    .arg(x)
                                    .arg(y)
                                    .arg(dots.left())
                                    .arg(dots.top())
                                    .arg(dots.right())
                                    .arg(dots.bottom())
                                    .arg(u)));
        }
    }
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::edgesOnPalette_data() {
    buttonsOnPalette_data();
    QTest::newRow("light, high contrast: GTK's HighContrast")
        << HighContrastPalette() << HighContrastPalette(true);
}

// A panel's bevel and sunken edge and an entry's frame as Qt's classic look draws them.
QImage PlainEdge(QWidget* control, QStyle* classic) {
    QImage plain(control->size(), QImage::Format_RGB32);
    plain.fill(control->parentWidget()->palette().color(QPalette::Button));
    QPainter painter(&plain);
    const QPalette& colours = control->palette();
    if (auto* entry = dynamic_cast<QLineEdit*>(control)) {
        QStyleOptionFrame frame;
        frame.initFrom(entry);
        frame.rect = entry->rect();
        frame.lineWidth = classic->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, entry);
        frame.state |= QStyle::State_Sunken;
        classic->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, entry);
        return plain;
    }
    QRect bevel = control->rect();
    if (control == control->window()->findChild<QWidget*>(QStringLiteral("Panel5"))) {
        qDrawWinPanel(&painter, bevel, colours, true);
        bevel.adjust(2, 2, -2, -2);
    }
    qDrawShadePanel(&painter, bevel, colours, false, 1, &colours.brush(QPalette::Button));
    return plain;
}

// The edges of the panels and the entries: on a light face what Qt's classic look draws, pixel
// for pixel; on a dark face, or a high-contrast light one, every line of them stands out by 3:1
// from the face they lie on, and an entry's from the entry's own ground too, on every side.
void TestForm1::edgesOnPalette() {
    QFETCH(QPalette, palette);
    QFETCH(QPalette, entries);

    const auto restore = UsePalettes(palette, entries);
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    const QColor face = form.palette().color(QPalette::Button);
    const bool dark = Contrast(face, Qt::white) > Contrast(face, Qt::black) ||
                      QByteArray(QTest::currentDataTag()).startsWith("light, high contrast");
    constexpr double Readable = 3.0;
    constexpr int Ring = 3;
    for (const ControlId id :
         {ControlId::Panel1, ControlId::Panel2, ControlId::Panel3, ControlId::Panel4,
          ControlId::Panel5, ControlId::Edit1, ControlId::Edit2}) {
        QWidget* control = form.Control(id);
        const bool entry = dynamic_cast<QLineEdit*>(control) != nullptr;
        const int ring = id == ControlId::Panel5 ? Ring : entry ? 2 : 1;
        const QImage drawn = form.grab(control->geometry().translated(
                                           control->parentWidget()->mapTo(&form, QPoint())))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage plain = PlainEdge(control, classic.get());
        const QColor ground = control->palette().color(QPalette::Base);
        std::array<int, 4> sideLines{}; // top, left, bottom, right
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const int fromEdge =
                    std::min({x, y, drawn.width() - 1 - x, drawn.height() - 1 - y});
                if (fromEdge >= ring) {
                    continue;
                }
                const QString where =
                    QStringLiteral("%1 (%2, %3)").arg(control->objectName()).arg(x).arg(y);
                const QColor colour = drawn.pixelColor(x, y);
                if (!dark) {
                    QVERIFY2(drawn.pixel(x, y) == plain.pixel(x, y), qPrintable(where));
                    continue;
                }
                if (colour == face) {
                    continue;
                }
                QVERIFY2(Contrast(colour, face) >= Readable, qPrintable(where));
                if (entry) {
                    QVERIFY2(Contrast(colour, ground) >= Readable, qPrintable(where));
                }
                sideLines[0] += y == fromEdge;
                sideLines[1] += x == fromEdge;
                sideLines[2] += drawn.height() - 1 - y == fromEdge;
                sideLines[3] += drawn.width() - 1 - x == fromEdge;
            }
        }
        if (dark) {
            for (const int lines : sideLines) {
                QVERIFY2(lines >= std::min(drawn.width(), drawn.height()) - 2 * ring,
                         qPrintable(control->objectName()));
            }
        }
    }
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::edgesOnHighContrast_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<std::vector<QRgb>>("lit");
    QTest::addColumn<std::vector<QRgb>>("shaded");
    // What the lines meet inside; 0 where anything may.
    QTest::addColumn<QRgb>("inside");

    // The caption's black for the dark edge, and for the lit ones the grey nearest white that
    // stands out from the face by 3:1 (#949494, 3.01:1), or from the entry's ground (#939393,
    // and #939392 from the window's tint). The shadow, 19:1 already, stays.
    constexpr QRgb Caption = 0xFF000000;
    constexpr QRgb Grey = 0xFF949494;
    constexpr QRgb Shadow = 0xFF0D0D0D;
    constexpr QRgb Face = 0xFFFEFEFD;
    const std::vector<QRgb> raisedLit{Grey};
    const std::vector<QRgb> raisedShaded{Caption};
    QTest::newRow("Panel1: raised") << ControlId::Panel1 << raisedLit << raisedShaded << Face;
    QTest::newRow("Panel3: raised") << ControlId::Panel3 << raisedLit << raisedShaded << QRgb{};
    QTest::newRow("Panel5: sunken edge round the raised bevel")
        << ControlId::Panel5 << std::vector{Caption, Shadow, Grey}
        << std::vector{Grey, Grey, Caption} << Face;
    QTest::newRow("Edit1: entry frame")
        << ControlId::Edit1 << std::vector{Caption, Shadow}
        << std::vector<QRgb>{0xFF939393, 0xFF939392} << QRgb{0xFFFDFDFC};
    // A button's bevel lies inside a margin of the face, where the default frame goes, which on
    // the shaded sides the bevel takes.
    QTest::newRow("BitBtn1: raised button") << ControlId::BitBtn1 << std::vector{Face, Grey}
                                            << std::vector{Face, Shadow, Caption} << QRgb{};
    QTest::newRow("BitBtn2: default button, its frame in the caption's colour")
        << ControlId::BitBtn2 << std::vector{Caption, Grey} << std::vector{Face, Shadow, Caption}
        << QRgb{};
}

// Under GTK's HighContrast theme, a light one whose lit edges are as white as the face (1.0:1) and
// whose dark edge is #dfdfde (1.3:1), each line of the edges has the colour that makes it stand
// out by 3:1, lit from the top left, at the screen's device pixel ratio; where the standard light
// look's lines stand out as the classic palettes' do, they are left as they are (edgesOnPalette).
void TestForm1::edgesOnHighContrast() {
    QFETCH(ControlId, control);
    QFETCH(std::vector<QRgb>, lit);
    QFETCH(std::vector<QRgb>, shaded);
    QFETCH(QRgb, inside);

    const auto restore = UsePalettes(HighContrastPalette(), HighContrastPalette(true));
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const qreal ratio = form.devicePixelRatio();
    const int u = std::max(1, qRound(ratio));
    const QImage drawn = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QWidget* widget = form.Control(control);
    const QRect r = DeviceRect(widget, ratio);
    const QPoint middle = r.center();
    const std::optional<QRgb> ground = inside != 0 ? std::optional(inside) : std::nullopt;
    const struct {
        const char* side;
        QPoint from;
        QPoint step;
        const std::vector<QRgb>& lines;
    } sides[] = {
        {"left", {r.left(), middle.y()}, {1, 0}, lit},
        {"top", {middle.x(), r.top()}, {0, 1}, lit},
        {"right", {r.right(), middle.y()}, {-1, 0}, shaded},
        {"bottom", {middle.x(), r.bottom()}, {0, -1}, shaded},
    };
    for (const auto& side : sides) {
        const QString found = LinesFrom(drawn, side.from, side.step, side.lines, u, ground);
        QVERIFY2(
            found.isEmpty(),
            qPrintable(QStringLiteral("%1 %2: %3").arg(widget->objectName(), side.side, found)));
    }
    QVERIFY(boxes.Texts().isEmpty());
}

void TestForm1::inputMethodComposition() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));

    // What an input method in kana mode sends for 1, 2 and then Enter, which it keeps itself.
    const QString digits = QStringLiteral("１２");
    QInputMethodEvent composing(
        digits, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1, QVariant())});
    QApplication::sendEvent(form.Edit1, &composing);
    QCOMPARE(form.GeneralCountText(), std::string());
    QInputMethodEvent commit;
    commit.setCommitString(digits);
    QApplication::sendEvent(form.Edit1, &commit);

    QCOMPARE(form.Edit1->text(), digits);
    QCOMPARE(form.Panel5->text(), QStringLiteral("0"));
    QVERIFY(boxes.Texts().isEmpty());
    Key(form, Qt::Key_Return);
    QCOMPARE(boxes.Texts(), QStringList(QStringLiteral("'１２' は整数ではありません.")));
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("Edit1"));
}

void TestForm1::zeroCharacterEndsText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor"); // -1: the whole text selected; -2: the text set, not pasted
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("total"); // after Enter

    QTest::newRow("set through the view") << "" << -2 << "5"
                                          << "10,000";
    QTest::newRow("pasted into the empty entry") << "" << 0 << "5"
                                                 << "10,000";
    QTest::newRow("pasted between digits") << "12" << 1 << "152"
                                           << "304,000";
    QTest::newRow("pasted before a digit that it repeats") << "5" << 0 << "55"
                                                           << "110,000";
    QTest::newRow("pasted over the selection") << "99" << -1 << "5"
                                               << "10,000";
}

void TestForm1::zeroCharacterEndsText() {
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    QFETCH(QString, total);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const QString withZero = QStringLiteral("5") + QChar(u'\0') + QStringLiteral("x");
    form.Edit1->setText(before);
    if (cursor == -2) {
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

void TestForm1::invalidCountQuotedAsShown_data() {
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("quoted");

    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const QString shown(QChar::ReplacementCharacter);
    QTest::newRow("lone high surrogate") << high << shown;
    QTest::newRow("lone low surrogate") << low << shown;
    QTest::newRow("surrogate pair kept") << high + low << high + low;
    QTest::newRow("lone surrogate amid digits")
        << QStringLiteral("1") + high + QStringLiteral("2")
        << QStringLiteral("1") + shown + QStringLiteral("2");
    QTest::newRow("low before high: two lone ones") << low + high << shown + shown;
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

void TestForm1::assistBehindBox_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<Assist>("assist");
    QTest::addColumn<QString>("after"); // entries, window shown, boxes opened, once the box is gone

    using enum ControlId;
    QTest::newRow("OK press") << BitBtn2 << Assist::Press << "x|7|shown|2";
    QTest::newRow("Clear press") << BitBtn1 << Assist::Press << "||shown|1";
    QTest::newRow("Close press") << BitBtn3 << Assist::Press << "x|7|hidden|1";
    QTest::newRow("entry text set") << Edit2 << Assist::SetTextContents << "x|5|shown|1";
    QTest::newRow("entry text inserted") << Edit2 << Assist::InsertText << "x|57|shown|1";
    QTest::newRow("entry text deleted") << Edit2 << Assist::DeleteText << "x||shown|1";
    QTest::newRow("entry value set") << Edit2 << Assist::SetValue << "x|5|shown|1";
    QTest::newRow("entry selection set") << Edit2 << Assist::SetSelection << "x|[7]|shown|1";
}

// A box keeps the keys and the mouse from the window; what assistive technology asks of the
// window's controls meanwhile is refused, and works again once the box is gone.
void TestForm1::assistBehindBox() {
    QFETCH(ControlId, control);
    QFETCH(Assist, assist);
    QFETCH(QString, after);

    TForm1 form;
    QVERIFY(ShowActive(form));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Control(control));
    QVERIFY(accessible != nullptr);
    const auto act = [&] {
        switch (assist) {
        case Assist::Press: {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press shows the button down for a moment before it clicks.
            auto* button = static_cast<QPushButton*>(form.Control(control));
            QVERIFY(QTest::qWaitFor([button] { return !button->isDown(); }));
            break;
        }
        case Assist::SetTextContents:
            accessible->editableTextInterface()->replaceText(
                0, accessible->textInterface()->characterCount(), QStringLiteral("5"));
            break;
        case Assist::InsertText:
            accessible->editableTextInterface()->insertText(0, QStringLiteral("5"));
            break;
        case Assist::DeleteText:
            accessible->editableTextInterface()->deleteText(0, 1);
            break;
        case Assist::SetValue:
            accessible->setText(QAccessible::Value, QStringLiteral("5"));
            break;
        case Assist::SetSelection:
            accessible->textInterface()->setSelection(0, 0, 1);
            break;
        }
    };
    // An entry's text, its selection in brackets.
    const auto shown = [](const QLineEdit* entry) {
        QString text = entry->text();
        if (entry->hasSelectedText()) {
            text.insert(entry->selectionEnd(), u']').insert(entry->selectionStart(), u'[');
        }
        return text;
    };
    int opened = 0;
    const auto state = [&] {
        return QStringList{shown(form.Edit1), shown(form.Edit2),
                           form.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                           QString::number(opened)}
            .join(u'|');
    };
    QString behind;
    const BoxWatcher boxes([&](MessageDialog* box) {
        if (++opened > 1) {
            box->OkButton()->click();
            return;
        }
        // Outside the watcher's poll, so that it sees and dismisses any box the act opens.
        QTimer::singleShot(0, box, [&, box] {
            act();
            behind = state();
            box->OkButton()->click();
        });
    });
    form.Edit1->setText(QStringLiteral("x"));
    form.Edit2->setText(QStringLiteral("7"));

    Key(form, Qt::Key_Return);
    QCOMPARE(behind, QStringLiteral("x|7|shown|1"));

    act();
    QCOMPARE(state(), after);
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

void TestForm1::contextMenuIsJapanese_data() {
    QTest::addColumn<ControlId>("entry");

    QTest::newRow("general entry") << ControlId::Edit1;
    QTest::newRow("student entry") << ControlId::Edit2;
}

// Each text of Qt's own menu as Qt's Japanese catalogue words it, whichever Qt is installed; a
// text the catalogue lacks would show in English.
void TestForm1::contextMenuIsJapanese() {
    QFETCH(ControlId, entry);

    TForm1 form;
    auto* edit = static_cast<TEdit*>(form.Control(entry));
    edit->setText(QStringLiteral("12"));

    QStringList expected;
    for (const char* source :
         {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        const QString japanese = QtJapanese(source);
        QVERIFY2(!japanese.isEmpty() && japanese != QLatin1String(source), source);
        expected << japanese;
    }
    QCOMPARE(MenuTexts(edit->createStandardContextMenu()), expected);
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

void TestForm1::longTotalShrinks_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("shrunk");

    QTest::newRow("zero as stored") << "0" << false;
    QTest::newRow("usual total as stored") << "8,800" << false;
    QTest::newRow("a million is shrunk") << "1,000,000" << true;
    QTest::newRow("negative large total is shrunk") << "-4,294,967,296,000" << true;
}

void TestForm1::longTotalShrinks() {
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

void TestForm1::accessibility_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("value"); // the entries' text

    using enum ControlId;
    QTest::newRow("general entry") << Edit1 << "一般 枚数"
                                   << ""
                                   << "12";
    QTest::newRow("student entry") << Edit2 << "学生 枚数"
                                   << ""
                                   << "";
    QTest::newRow("general price shows its text") << Panel3 << "2,000"
                                                  << "一般 料金"
                                                  << "";
    QTest::newRow("student price shows its text") << Panel2 << "1,600"
                                                  << "学生 料金"
                                                  << "";
    QTest::newRow("total shows its text") << Panel5 << "0"
                                          << "合計料金"
                                          << "";
    QTest::newRow("clear button") << BitBtn1 << "クリア"
                                  << ""
                                  << "";
    QTest::newRow("ok button") << BitBtn2 << "OK"
                               << ""
                               << "";
    QTest::newRow("close button") << BitBtn3 << "閉じる(C)"
                                  << ""
                                  << "";
}

void TestForm1::accessibility() {
    QFETCH(ControlId, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, value);

    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.Edit1->setText(QStringLiteral("12"));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Control(control));
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    if (control == ControlId::Edit1 || control == ControlId::Edit2) {
        QCOMPARE(accessible->text(QAccessible::Value), value);
    }
}

// The total's group is a live region for screen readers: a notification holding the caption, the
// total and its unit in reading order, so that announcing it reads "合計料金 8,800 円". The total
// itself is still read as a label.
void TestForm1::totalGroupAnnounces() {
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    form.SetTotalText("8,800");

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(form.Panel4);
    QCOMPARE(group->role(), QAccessible::Notification);
    QStringList read;
    for (int i = 0; i < group->childCount(); ++i) {
        read << group->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(read, QStringList({QStringLiteral("合計料金"), QStringLiteral("8,800"),
                                QStringLiteral("円")}));
    QAccessibleInterface* total = QAccessible::queryAccessibleInterface(form.Panel5);
    QCOMPARE(total->role(), QAccessible::StaticText);
    QVERIFY(!(form.Panel5->focusPolicy() & Qt::TabFocus));
    // The panel the entries are on is a group, not a read-only label: a screen reader that
    // presents the entry with its containers would otherwise call the entries read-only.
    QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(form.Panel1);
    QCOMPARE(entries->role(), QAccessible::Grouping);
    QVERIFY(!entries->state().readOnly);
}

void TestForm1::copyTotal_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<SelectBy>("select");
    QTest::addColumn<CopyBy>("copy");
    QTest::addColumn<QString>("copied");

    const QString large = QStringLiteral("-7,730,941,132,800");
    QTest::newRow("drag over the last digits, Ctrl+C")
        << "8,800" << SelectBy::DragOverLastDigits << CopyBy::CtrlC << "800";
    QTest::newRow("drag over all of it, Ctrl+C")
        << "8,800" << SelectBy::DragOverAll << CopyBy::CtrlC << "8,800";
    QTest::newRow("double click, Ctrl+C")
        << "8,800" << SelectBy::DoubleClick << CopyBy::CtrlC << "8,800";
    QTest::newRow("double click on a shrunk negative total, menu's copy")
        << large << SelectBy::DoubleClick << CopyBy::Menu << large;
    QTest::newRow("drag over the last digits of a shrunk total, menu's copy")
        << large << SelectBy::DragOverLastDigits << CopyBy::Menu << "800";
    QTest::newRow("menu's select all, Ctrl+C")
        << large << SelectBy::MenuSelectAll << CopyBy::CtrlC << large;
    QTest::newRow("Ctrl+A after a click, Ctrl+C") << "0" << SelectBy::CtrlA << CopyBy::CtrlC << "0";
    QTest::newRow("double click, another window active and back, Ctrl+C")
        << "8,800" << SelectBy::DoubleClick << CopyBy::CtrlCAfterAnotherWindow << "8,800";
}

// The total can be selected with the mouse and copied exactly as shown, digits, separators and
// sign.
void TestForm1::copyTotal() {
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
void TestForm1::totalContextMenu() {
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
void TestForm1::selectionShows() {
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

void TestForm1::keysAfterClickOnTotal_data() {
    QTest::addColumn<bool>("select"); // a double click that selects it all, or a plain click
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<ControlId>("focusAfter");
    QTest::addColumn<QString>("total"); // "0" before the keys; Edit1 holds "2"
    QTest::addColumn<QString>("selected");

    using enum ControlId;
    QTest::newRow("a click, then Tab: on to Clear")
        << false << QKeySequence(Qt::Key_Tab) << BitBtn1 << "0"
        << "";
    QTest::newRow("a selection, then Tab: on to Clear, nothing selected")
        << true << QKeySequence(Qt::Key_Tab) << BitBtn1 << "0"
        << "";
    QTest::newRow("a selection, then Shift+Tab: back to the student entry")
        << true << QKeySequence(Qt::ShiftModifier | Qt::Key_Tab) << Edit2 << "0"
        << "";
    QTest::newRow("a click, then Tab twice: on to OK")
        << false << QKeySequence(Qt::Key_Tab, Qt::Key_Tab) << BitBtn2 << "0"
        << "";
    QTest::newRow("a click, then Enter: OK calculates")
        << false << QKeySequence(Qt::Key_Return) << Panel5 << "4,000"
        << "";
    QTest::newRow("a selection, then keypad Enter: OK calculates")
        << true << QKeySequence(Qt::KeypadModifier | Qt::Key_Enter) << Panel5 << "4,000"
        << "";
    QTest::newRow("a selection, then Esc: nothing")
        << true << QKeySequence(Qt::Key_Escape) << Panel5 << "0"
        << "0";
    QTest::newRow("a selection, then c: no key of the window, no text")
        << true << QKeySequence(Qt::Key_C) << Panel5 << "0"
        << "0";
}

// A click or a selection on the total leaves the keyboard where the user expects it: Tab goes on
// from the total's place, between the entries and the buttons, and Enter presses OK.
void TestForm1::keysAfterClickOnTotal() {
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
    return RunOnApplication<TestForm1>(argc, argv);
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

#include "form1_test.moc"
