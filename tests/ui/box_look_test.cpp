#include "app/message_dialog.h"
#include "application_main.h"
#include "box_watcher.h"
#include "theme_palettes.h"
#include "ui/classic_style.h"
#include "ui/form1.h"
#include "ui/glyphs.h"

#include <QFontInfo>
#include <QLabel>
#include <QPalette>
#include <QSet>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(MessageDialog::Kind)

namespace {

// The application's colours for as long as it lives.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& colours) { QApplication::setPalette(colours); }
    ~ScopedPalette() { QApplication::setPalette(saved_); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    const QPalette saved_ = QApplication::palette();
};

QImage Grabbed(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colours met going in from the middle of each side of a drawn button, `depth` device pixels
// deep: its default frame and bevel.
QStringList EdgeColours(const QImage& button, int depth) {
    const int midX = button.width() / 2;
    const int midY = button.height() / 2;
    const struct {
        const char* side;
        QPoint from;
        QPoint step;
    } sides[] = {
        {"left", {0, midY}, {1, 0}},
        {"top", {midX, 0}, {0, 1}},
        {"right", {button.width() - 1, midY}, {-1, 0}},
        {"bottom", {midX, button.height() - 1}, {0, -1}},
    };
    QStringList edges;
    for (const auto& side : sides) {
        QString colours = QString::fromLatin1(side.side) + u':';
        for (int i = 0; i < depth; ++i) {
            colours += u' ' + QColor(button.pixel(side.from + i * side.step)).name();
        }
        edges << colours;
    }
    return edges;
}

// The colours of `image`'s opaque pixels.
QSet<QRgb> OpaqueColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255) {
                colours.insert(image.pixel(x, y) | 0xFF000000);
            }
        }
    }
    return colours;
}

// `count` colours of each side of `edges`, as EdgeColours gives them, from the `skip`th on.
QStringList Lines(const QStringList& edges, int skip, int count) {
    QStringList lines;
    for (const QString& edge : edges) {
        QStringList words = edge.split(u' ');
        lines << (QStringList{words.front()} + words.mid(1 + skip, count)).join(u' ');
    }
    return lines;
}

// The window, shown and active, with what makes OK raise `kind` of box; the window's OK button is
// the default one, as the focus is in an entry.
bool ReadyForBox(TForm1& form, MessageDialog::Kind kind) {
    form.FormCreate();
    if (kind == MessageDialog::Kind::Error) {
        form.Edit1->setText(QStringLiteral("x"));
    }
    form.show();
    return QTest::qWaitForWindowActive(&form);
}

} // namespace

class BoxLookTest : public QObject {
    Q_OBJECT

private slots:
    void drawnInWindowsStyle_data();
    void drawnInWindowsStyle();
    void okLooksLikeWindows_data();
    void okLooksLikeWindows();
    void stopSignCrisp_data();
    void stopSignCrisp();
    void scrollBarLooksLikeWindows_data();
    void scrollBarLooksLikeWindows();

private:
    static void AddPaletteRows(bool bothKinds);
};

void BoxLookTest::AddPaletteRows(bool bothKinds) {
    QTest::addColumn<QPalette>("colours");
    QTest::addColumn<MessageDialog::Kind>("kind");

    const struct {
        const char* name;
        QPalette colours;
    } palettes[] = {
        {"light: Qt's own", QApplication::palette()},
        {"dark: Fusion with dark colours", DarkFusionPalette()},
        {"dark: Breeze Dark", BreezeDarkPalette()},
        {"dark: from a navy button colour", QPalette(QColor(0, 0, 128))},
        {"light: a near-white face", QPalette(QColor(0xFE, 0xFE, 0xFD))},
    };
    for (const auto& palette : palettes) {
        QTest::addRow("%s, error box", palette.name)
            << palette.colours << MessageDialog::Kind::Error;
        if (bothKinds) {
            QTest::addRow("%s, notice box", palette.name)
                << palette.colours << MessageDialog::Kind::Notice;
        }
    }
}

void BoxLookTest::drawnInWindowsStyle_data() {
    AddPaletteRows(true);
}

// Every part of the box, its buttons, text area and scroll bars included, is drawn by the style
// object that draws the window, in the window's font, on the window's face.
void BoxLookTest::drawnInWindowsStyle() {
    QFETCH(QPalette, colours);
    QFETCH(MessageDialog::Kind, kind);

    const ScopedPalette palette(colours);
    TForm1 form;
    QVERIFY(ReadyForBox(form, kind));
    QStyle* const windowStyle = form.BitBtn2->style();
    QVERIFY(dynamic_cast<TClassicStyle*>(windowStyle) != nullptr);

    QStringList otherStyles;
    QString okFamily;
    QString textFamily;
    int okPixelSize = 0;
    int textPixelSize = 0;
    QColor ground;
    const BoxWatcher watcher([&](MessageDialog* box) {
        QList<QWidget*> parts = box->findChildren<QWidget*>();
        parts.prepend(box);
        for (const QWidget* part : parts) {
            if (part->style() != windowStyle) {
                otherStyles << QString::fromLatin1(part->metaObject()->className());
            }
        }
        const QFontInfo ok(box->OkButton()->font());
        okFamily = ok.family();
        okPixelSize = ok.pixelSize();
        const QFontInfo text(box->TextArea()->font());
        textFamily = text.family();
        textPixelSize = text.pixelSize();
        ground = Grabbed(box).pixel(1, 1);
        box->OkButton()->click();
    });
    form.BitBtn2->click();

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY2(otherStyles.isEmpty(),
             qPrintable(QStringLiteral("drawn in another style: ") + otherStyles.join(u' ')));
    const QFontInfo windowFont(form.BitBtn2->font());
    QCOMPARE(okFamily, windowFont.family());
    QCOMPARE(okPixelSize, windowFont.pixelSize());
    QCOMPARE(textFamily, windowFont.family());
    QCOMPARE(textPixelSize, windowFont.pixelSize());
    QCOMPARE(ground, form.palette().color(QPalette::Button));
}

void BoxLookTest::okLooksLikeWindows_data() {
    AddPaletteRows(true);
}

// The box's OK button has the edges of the window's OK button, each the default one: the same
// colours line by line, from each side inwards, at the screen's device pixel ratio.
void BoxLookTest::okLooksLikeWindows() {
    QFETCH(QPalette, colours);
    QFETCH(MessageDialog::Kind, kind);

    const ScopedPalette palette(colours);
    TForm1 form;
    QVERIFY(ReadyForBox(form, kind));
    QVERIFY(form.BitBtn2->isDefault());
    const QImage windowOk = Grabbed(form.BitBtn2);
    // The default frame, the bevel's outer line and what lies inside it.
    const int depth = 3 * std::max(1, qRound(form.devicePixelRatio()));

    QImage boxOk;
    bool boxOkIsDefault = false;
    const BoxWatcher watcher([&](MessageDialog* box) {
        boxOkIsDefault = box->OkButton()->isDefault();
        boxOk = Grabbed(box->OkButton());
        box->OkButton()->click();
    });
    form.BitBtn2->click();

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(boxOkIsDefault);
    QCOMPARE(boxOk.devicePixelRatio(), windowOk.devicePixelRatio());
    QCOMPARE(EdgeColours(boxOk, depth), EdgeColours(windowOk, depth));
}

void BoxLookTest::stopSignCrisp_data() {
    AddPaletteRows(false);
}

// The error box's icon is the stop sign drawn for the face as the window's glyphs are, one of its
// pixels to a block of device pixels: at any ratio the box shows no colour there that the sign
// and the face have not.
void BoxLookTest::stopSignCrisp() {
    QFETCH(QPalette, colours);

    const ScopedPalette palette(colours);
    TForm1 form;
    QVERIFY(ReadyForBox(form, MessageDialog::Kind::Error));
    const QColor face = form.palette().color(QPalette::Button);
    const QSet<QRgb> sign =
        OpaqueColours(NormalLook(StopGlyph, face, form.palette().color(QPalette::ButtonText)));

    QSet<QRgb> shown;
    QSize extent;
    const BoxWatcher watcher([&](MessageDialog* box) {
        const auto* icon = box->findChild<QLabel*>(QStringLiteral("icon"));
        if (icon != nullptr) {
            const QImage drawn = Grabbed(box);
            const qreal ratio = drawn.devicePixelRatio();
            const QRect at = icon->geometry();
            extent = QSize(qRound((at.right() + 1) * ratio) - qRound(at.left() * ratio),
                           qRound((at.bottom() + 1) * ratio) - qRound(at.top() * ratio));
            shown = OpaqueColours(drawn.copy(
                QRect(QPoint(qRound(at.left() * ratio), qRound(at.top() * ratio)), extent)));
        }
        box->OkButton()->click();
    });
    form.BitBtn2->click();

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(!extent.isEmpty());
    QSet<QRgb> expected = sign;
    expected.insert(face.rgb());
    shown.insert(face.rgb());
    const QSet<QRgb> madeUp = shown - expected;
    QVERIFY2(madeUp.isEmpty(),
             qPrintable(QStringLiteral("%1 colours the sign has not, e.g. %2")
                            .arg(madeUp.size())
                            .arg(madeUp.isEmpty() ? QString() : QColor(*madeUp.begin()).name())));
    // Every colour of the sign shows: it is the stop sign, and whole.
    QCOMPARE(shown, expected);
}

void BoxLookTest::scrollBarLooksLikeWindows_data() {
    AddPaletteRows(false);
}

// A message too long for half the screen scrolls. The scroll bar's arrow has the window's bevel
// colours, each line the ratio rounded wide: outside, the face's colour on the lit sides and the
// window's buttons' outer shade on the others; inside, their lit line and inner shade.
void BoxLookTest::scrollBarLooksLikeWindows() {
    QFETCH(QPalette, colours);

    const ScopedPalette palette(colours);
    TForm1 form;
    QVERIFY(ReadyForBox(form, MessageDialog::Kind::Error));
    form.Edit1->setText(QString(20'000, u'9'));
    const int u = std::max(1, qRound(form.devicePixelRatio()));
    // The Clear button: a margin for the default frame, then the bevel's outer and inner lines.
    const QStringList window = EdgeColours(Grabbed(form.BitBtn1), 3 * u);
    const QString face = form.palette().color(QPalette::Button).name();
    QStringList expected;
    for (const QString& edge : Lines(window, u, 2 * u)) {
        QStringList words = edge.split(u' ');
        if (words.front() == u"left:" || words.front() == u"top:") {
            // The outside line in the face's colour, the lit line inside it.
            for (int i = 1; i <= u; ++i) {
                words[u + i] = words[i];
                words[i] = face;
            }
        }
        expected << words.join(u' ');
    }

    QStringList arrow;
    bool scrolls = false;
    const BoxWatcher watcher([&](MessageDialog* box) {
        QScrollBar* bar = box->TextArea()->verticalScrollBar();
        scrolls = bar->isVisible();
        const QImage drawn = Grabbed(bar);
        const int side = qRound(bar->width() * drawn.devicePixelRatio());
        arrow = EdgeColours(drawn.copy(0, 0, side, side), 2 * u);
        box->OkButton()->click();
    });
    form.BitBtn2->click();

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(scrolls);
    QCOMPARE(arrow, expected);
}

int main(int argc, char** argv) {
    return RunOnApplication<BoxLookTest>(argc, argv);
}

#include "box_look_test.moc"
