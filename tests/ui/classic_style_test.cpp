// The window as the classic style draws it: the buttons with their glyphs, the panels' and the
// entries' edges and the focus lines, on light, dark and high-contrast palettes, each line whole
// at the screen's device pixel ratio (QT_SCALE_FACTOR, which ctest sets for a run of this program
// at each ratio).
#include "application_main.h"
#include "box_watcher.h"
#include "fare/amount_format.h"
#include "form_driver.h"
#include "reference_contrast.h"
#include "theme_palettes.h"
#include "ui/bitbtn.h"
#include "ui/classic_style.h"
#include "ui/form1.h"
#include "ui/glyphs.h"
#include "ui/panel_label.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(std::vector<QPalette::ColorRole>)
Q_DECLARE_METATYPE(std::vector<QRgb>)

namespace {

// The widget as Qt paints all of it afresh.
QImage Repainted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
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

} // namespace

class TestClassicStyle : public QObject {
    Q_OBJECT

private slots:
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
};

void TestClassicStyle::readableBevels_data() {
    QTest::addColumn<QPalette>("palette");
    // Light, midlight, dark and shadow as drawn.
    QTest::addColumn<std::vector<QRgb>>("bevels");

    // clang-format off
    // The grey nearest the line's own colour that stands out by 3:1: #7b7b7b from #323232
    // (3.03:1, #7a7a7a 2.99:1).
    QTest::newRow("dark: GNOME's Adwaita dark, its dark edge #2c2c2c") << AdwaitaDarkPalette() << std::vector<QRgb>{0xFFFFFFFF, 0xFF7B7B7B, 0xFF7B7B7B, 0xFF7B7B7B};
    // From the lighter window: #7e7e7e (3.02:1, #7d7d7d 2.98:1), where the face alone would take
    // #696969 (2.23:1 from the window).
    QPalette lighterWindow(QColor(0x1E1E1E), QColor(0x353535));
    lighterWindow.setColor(QPalette::ButtonText, Qt::white);
    QTest::newRow("dark: the face #1e1e1e on a lighter window #353535") << lighterWindow << std::vector<QRgb>{0xFFFFFFFF, 0xFF7E7E7E, 0xFF7E7E7E, 0xFF7E7E7E};
    QTest::newRow("light, high contrast: GTK's HighContrast") << HighContrastPalette() << std::vector<QRgb>{0xFF949494, 0xFF949494, 0xFF000000, 0xFF0D0D0D};
    // clang-format on
}

// On a dark face, or a high-contrast light one, each edge colour is the caption's or the least
// change of its own that stands out by 3:1 from the face and from the window.
void TestClassicStyle::readableBevels() {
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
        QVERIFY2(ReferenceContrast(colour, face) >= 3.0, qPrintable(where));
        QVERIFY2(ReferenceContrast(colour, window) >= 3.0, qPrintable(where));
        QCOMPARE(colour, QColor(bevels[i]));
    }
}

void TestClassicStyle::buttonsOnPalette_data() {
    QTest::addColumn<QPalette>("palette");
    // What the entries get: a theme may give them a palette of their own.
    QTest::addColumn<QPalette>("entries");

    const auto row = [](const char* name, const QPalette& palette) {
        QTest::newRow(name) << palette << palette;
    };
    // clang-format off
    row("light: the platform's", QApplication::palette());
    row("light: Fusion's standard", std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette());
    row("dark: Fusion with dark colours", DarkFusionPalette());
    row("dark: from a navy button colour", QPalette(QColor(0, 0, 128)));
    row("dark: Breeze Dark", BreezeDarkPalette());
    QTest::newRow("dark: GNOME's Adwaita dark") << AdwaitaDarkPalette() << AdwaitaDarkPalette(true);
    // clang-format on
}

// On a light button face the buttons are exactly what Qt's classic style draws with the stored
// glyphs. On a dark face every line stands out by 3:1 from what is behind it: the glyphs' outlines
// and edges from the face, the door's outline from the lit doorway too, the default frame and the
// bevels from the face and the window, and the focus rectangle from the face; the caption and the
// face are still the classic style's.
void TestClassicStyle::buttonsOnPalette() {
    QFETCH(QPalette, palette);
    QFETCH(QPalette, entries);

    const auto restore = UsePalettes(palette, entries);
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    // Qt's classic look draws its one-pixel lines and the stored glyphs at a ratio of 1 only; at
    // the others the lines are buttonLinesWhole's and the glyphs glyphsDrawnAsIconsGiveThem's.
    if (form.devicePixelRatio() != 1) {
        QSKIP("drawn against Qt's classic look, which holds at a ratio of 1 only");
    }
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    const QColor face = form.BitBtn2->palette().color(QPalette::Button);
    const bool dark = ReferenceContrast(face, Qt::white) > ReferenceContrast(face, Qt::black);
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
                            QVERIFY2(ReferenceContrast(colour, drawn.pixelColor(p + step)) >=
                                         Readable,
                                     qPrintable(where + QStringLiteral(": outline on its fill")));
                        }
                    }
                    if (edge || source == qRgb(0, 0, 0)) {
                        QVERIFY2(ReferenceContrast(colour, face) >= Readable, qPrintable(where));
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
                QVERIFY2(ReferenceContrast(colour, face) >= Readable, qPrintable(where));
                QVERIFY2(ReferenceContrast(colour, behind) >= Readable, qPrintable(where));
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
                QVERIFY2(ReferenceContrast(colour, face) >= Readable,
                         qPrintable(QStringLiteral("focus (%1, %2)").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(focusPixels > 0);
    QVERIFY(boxes.Texts().isEmpty());
}

void TestClassicStyle::glyphsDrawnAsIconsGiveThem_data() {
    QTest::addColumn<ControlId>("button");

    QTest::newRow("clear") << ControlId::BitBtn1;
    QTest::newRow("ok") << ControlId::BitBtn2;
    QTest::newRow("close") << ControlId::BitBtn3;
}

// At the screen's device pixel ratio (QT_SCALE_FACTOR, which ctest sets for a run of this test at
// each ratio), the classic style draws each button's glyph as the icon gives it for that ratio,
// pixel for pixel: nothing scales or smooths it on the way. Whether the icon's pixels are crisp is
// the glyphs' own test.
void TestClassicStyle::glyphsDrawnAsIconsGiveThem() {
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

void TestClassicStyle::buttonLinesWhole_data() {
    glyphsDrawnAsIconsGiveThem_data();
}

// At the screen's device pixel ratio, each line of a button's edge, the default frame and the
// bevel's outer and inner lines, is the ratio rounded wide, all round: at a fractional ratio the
// classic style's one-pixel lines would come out one or two device pixels wide by where they fall.
void TestClassicStyle::buttonLinesWhole() {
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

void TestClassicStyle::edgeLinesWhole_data() {
    QTest::addColumn<ControlId>("control");
    QTest::addColumn<std::vector<QPalette::ColorRole>>("lit");
    QTest::addColumn<std::vector<QPalette::ColorRole>>("shaded");
    // What the lines meet inside; NoRole where anything may.
    QTest::addColumn<QPalette::ColorRole>("inside");

    using enum QPalette::ColorRole;
    const std::vector<QPalette::ColorRole> raisedLit{Light};
    const std::vector<QPalette::ColorRole> raisedShaded{Dark};
    // clang-format off
    QTest::newRow("Panel1: raised") << ControlId::Panel1 << raisedLit << raisedShaded << Button;
    QTest::newRow("Panel2: raised, on Panel1") << ControlId::Panel2 << raisedLit << raisedShaded << NoRole;
    QTest::newRow("Panel3: raised, on Panel1 at an odd top") << ControlId::Panel3 << raisedLit << raisedShaded << NoRole;
    QTest::newRow("Panel4: raised") << ControlId::Panel4 << raisedLit << raisedShaded << Button;
    QTest::newRow("Panel5: sunken edge round the raised bevel") << ControlId::Panel5 << std::vector{Dark, Shadow, Light} << std::vector{Light, Midlight, Dark} << Button;
    // The classic entry frame's inner shaded line is the window's colour; the field lies right
    // inside it, with no line of the face between.
    QTest::newRow("Edit1: entry frame") << ControlId::Edit1 << std::vector{Dark, Shadow} << std::vector{Light, Window} << Base;
    QTest::newRow("Edit2: entry frame") << ControlId::Edit2 << std::vector{Dark, Shadow} << std::vector{Light, Window} << Base;
    // clang-format on
}

// At the screen's device pixel ratio, each line of a panel's bevel and sunken edge and of an
// entry's frame is the ratio rounded wide, from the device pixel where the control's edge falls in
// the window, on every side: the classic style's one-pixel lines would come out one device pixel
// wide, or one or two by where they fall, with gaps between them. Inside, the lines meet the
// control's ground.
void TestClassicStyle::edgeLinesWhole() {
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
void TestClassicStyle::focusLinesWhole() {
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

void TestClassicStyle::edgesOnPalette_data() {
    buttonsOnPalette_data();
    // clang-format off
    QTest::newRow("light, high contrast: GTK's HighContrast") << HighContrastPalette() << HighContrastPalette(true);
    // clang-format on
}

// The edges of the panels and the entries: on a light face what Qt's classic look draws, pixel
// for pixel; on a dark face, or a high-contrast light one, every line of them stands out by 3:1
// from the face they lie on, and an entry's from the entry's own ground too, on every side.
void TestClassicStyle::edgesOnPalette() {
    QFETCH(QPalette, palette);
    QFETCH(QPalette, entries);

    const auto restore = UsePalettes(palette, entries);
    TForm1 form;
    const BoxWatcher boxes;
    QVERIFY(ShowActive(form));
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(QStringLiteral("Windows")));
    const QColor face = form.palette().color(QPalette::Button);
    const bool dark = ReferenceContrast(face, Qt::white) > ReferenceContrast(face, Qt::black) ||
                      QByteArray(QTest::currentDataTag()).startsWith("light, high contrast");
    // Qt's classic look draws its one-pixel lines at a ratio of 1 only; at the others the light
    // look's lines are edgeLinesWhole's.
    if (!dark && form.devicePixelRatio() != 1) {
        QSKIP("drawn against Qt's classic look, which holds at a ratio of 1 only");
    }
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
                QVERIFY2(ReferenceContrast(colour, face) >= Readable, qPrintable(where));
                if (entry) {
                    QVERIFY2(ReferenceContrast(colour, ground) >= Readable, qPrintable(where));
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

void TestClassicStyle::edgesOnHighContrast_data() {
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
    // clang-format off
    QTest::newRow("Panel1: raised") << ControlId::Panel1 << raisedLit << raisedShaded << Face;
    QTest::newRow("Panel3: raised") << ControlId::Panel3 << raisedLit << raisedShaded << QRgb{};
    QTest::newRow("Panel5: sunken edge round the raised bevel") << ControlId::Panel5 << std::vector{Caption, Shadow, Grey} << std::vector{Grey, Grey, Caption} << Face;
    QTest::newRow("Edit1: entry frame") << ControlId::Edit1 << std::vector{Caption, Shadow} << std::vector<QRgb>{0xFF939393, 0xFF939392} << QRgb{0xFFFDFDFC};
    // A button's bevel lies inside a margin of the face, where the default frame goes, which on
    // the shaded sides the bevel takes.
    QTest::newRow("BitBtn1: raised button") << ControlId::BitBtn1 << std::vector{Face, Grey} << std::vector{Face, Shadow, Caption} << QRgb{};
    QTest::newRow("BitBtn2: default button, its frame in the caption's colour") << ControlId::BitBtn2 << std::vector{Caption, Grey} << std::vector{Face, Shadow, Caption} << QRgb{};
    // clang-format on
}

// Under GTK's HighContrast theme, a light one whose lit edges are as white as the face (1.0:1) and
// whose dark edge is #dfdfde (1.3:1), each line of the edges has the colour that makes it stand
// out by 3:1, lit from the top left, at the screen's device pixel ratio; where the standard light
// look's lines stand out as the classic palettes' do, they are left as they are (edgesOnPalette).
void TestClassicStyle::edgesOnHighContrast() {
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

int main(int argc, char** argv) {
    return RunOnApplication<TestClassicStyle>(argc, argv);
}

#include "classic_style_test.moc"
