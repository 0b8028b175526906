/*
 * Checks the glyphs in two stages: first what decoding yields, pixel by pixel, in size and in the
 * disabled colours, then the icons built from them at nine device pixel ratios from 1 to 3. The
 * icon tests take GlyphImage's result as their reference, so a wrongly decoded glyph shows up only
 * in the decoding tests. Both icon tests share one table and one judge, CrispFaults, and differ in
 * how they get the drawing: one asks the icon for a pixmap, the other paints the icon on an image.
 */
#include "ui/glyphs.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTest>

#include <cmath>

// Columns of a test table hold their values through Qt's meta-type system, which addColumn and
// QFETCH use to store and read these two types.
Q_DECLARE_METATYPE(const GlyphData*)
Q_DECLARE_METATYPE(QIcon::Mode)

class TestGlyphs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds.
    void pixels_data();
    void pixels();
    void imageSize_data();
    void imageSize();
    void disabledLookIsGreyAndWhite_data();
    void disabledLookIsGreyAndWhite();
    void crispAtRatio_data();
    void crispAtRatio();
    void paintedAsAskedFor_data();
    void paintedAsAskedFor();
};

namespace {

// A light button face, on which the normal look is the stored one.
const QColor LightFace(0xF0F0F0);

// What the icon must show at `ratio` device pixels a pixel: `look` pixel for pixel at 1, each
// pixel an exact square block at whole ratios, and at any ratio a size within one device pixel of
// the glyph's times the ratio, only the look's own colours, and under each pixel's centre that
// pixel. Empty when it does; otherwise what is wrong, for the failure message.
QString CrispFaults(const QImage& drawn, const QImage& look, qreal ratio) {
    // The exact size may be a fraction: 18 pixels at 1.25 make 22.5, so 22 and 23 both pass here
    // and 21 fails.
    const QSizeF exact = QSizeF(look.size()) * ratio;
    if (std::abs(drawn.width() - exact.width()) > 1 ||
        std::abs(drawn.height() - exact.height()) > 1) {
        return QStringLiteral("size %1 x %2").arg(drawn.width()).arg(drawn.height());
    }
    // Smoothing blends neighbouring pixels into colours the look lacks, so membership in this set
    // is what exposes a smoothed drawing.
    QSet<QRgb> colours;
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            colours.insert(look.pixel(x, y));
        }
    }
    // The comparison is exact because the ratios in the table are quarters, which a binary
    // floating-point number holds without rounding.
    const bool whole = ratio == std::floor(ratio);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            const QString where = QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(pixel, 8, 16);
            if (!colours.contains(pixel)) {
                return QStringLiteral("a colour of its own at ") + where;
            }
            // Integer division finds the block's source: at ratio 2, device pixel (5, 3) must show
            // the look's pixel (2, 1).
            if (whole && pixel != look.pixel(x / int(ratio), y / int(ratio))) {
                return QStringLiteral("not a whole block at ") + where;
            }
        }
    }
    // The colour check alone would pass a drawing with a row or column dropped. At 1.25 a look 16
    // wide is drawn 20 wide: column 1 has its centre at 1.875, in device column 1, and column 2 at
    // 3.125, in device column 3. Device column 2 holds no centre, so either neighbour may fill it.
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            const QPoint centre(int(std::floor((x + 0.5) * drawn.width() / look.width())),
                                int(std::floor((y + 0.5) * drawn.height() / look.height())));
            if (drawn.pixel(centre) != look.pixel(x, y)) {
                return QStringLiteral("pixel (%1, %2) missing").arg(x).arg(y);
            }
        }
    }
    return {};
}

// Gives 63 rows: at each of nine ratios, two looks of three glyphs and the stop sign's one.
void AddRatioRows() {
    QTest::addColumn<const GlyphData*>("glyph");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::addColumn<qreal>("ratio");

    // Counting quarters in whole numbers gives 1.00, 1.25 and so on up to 3.00 exactly, with no
    // error adding up from step to step.
    for (int quarters = 4; quarters <= 12; ++quarters) {
        const qreal ratio = quarters / 4.0;
        for (const auto& [name, glyph] :
             {std::pair{"clear", &BitBtn1Glyph}, std::pair{"ok", &OkGlyph},
              std::pair{"close", &CloseGlyph}}) {
            for (const auto& [look, mode] :
                 {std::pair{"normal", QIcon::Normal}, std::pair{"disabled", QIcon::Disabled}}) {
                QTest::addRow("%s %s at %.2f", name, look, ratio) << glyph << mode << ratio;
            }
        }
        // The stop sign has no disabled look.
        QTest::addRow("stop normal at %.2f", ratio) << &StopGlyph << QIcon::Normal << ratio;
    }
}

} // namespace

// Image 0 is the normal look and image 1 the disabled one. Points count from the top left, with y
// downwards, so (0, 15) is the bottom-left corner of a 16 x 16 image.
void TestGlyphs::pixels_data() {
    QTest::addColumn<const GlyphData*>("glyph");
    QTest::addColumn<int>("image");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour"); // alpha 0: transparent

    // Only the alpha of this value matters: pixels() then checks transparency and ignores the
    // colour beneath. The colours written as hex numbers have no alpha part, and QColor makes them
    // opaque.
    const QColor transparent(0, 0, 0, 0);
    // clang-format off
    QTest::newRow("clear: purple corner is transparent") << &BitBtn1Glyph << 0 << QPoint(0, 0) << transparent;
    QTest::newRow("clear: bottom-left purple is transparent") << &BitBtn1Glyph << 0 << QPoint(0, 15) << transparent;
    QTest::newRow("clear: black crumb") << &BitBtn1Glyph << 0 << QPoint(14, 0) << QColor(Qt::black);
    QTest::newRow("clear: yellow stick") << &BitBtn1Glyph << 0 << QPoint(15, 0) << QColor(0xFFFF00);
    QTest::newRow("clear: red tip") << &BitBtn1Glyph << 0 << QPoint(9, 6) << QColor(0xFF0000);
    // The transparent colour belongs to the glyph: purple here, olive in the other three. Treating
    // olive as transparent everywhere would make a hole in this one.
    QTest::newRow("clear: olive stays opaque") << &BitBtn1Glyph << 0 << QPoint(13, 6) << QColor(0x808000);
    QTest::newRow("clear: dark red") << &BitBtn1Glyph << 0 << QPoint(11, 8) << QColor(0x800000);
    QTest::newRow("clear disabled: grey") << &BitBtn1Glyph << 1 << QPoint(14, 0) << QColor(0x7F7F7F);
    QTest::newRow("clear disabled: white") << &BitBtn1Glyph << 1 << QPoint(15, 1) << QColor(0xFFFFFF);
    // The same point is yellow in the normal look, so the disabled look is an image of its own and
    // not the normal one with its colours replaced.
    QTest::newRow("clear disabled: purple is transparent") << &BitBtn1Glyph << 1 << QPoint(15, 0) << transparent;
    QTest::newRow("ok: olive is transparent") << &OkGlyph << 0 << QPoint(0, 17) << transparent;
    QTest::newRow("ok: green check") << &OkGlyph << 0 << QPoint(15, 3) << QColor(0x008000);
    QTest::newRow("ok: bright edge") << &OkGlyph << 0 << QPoint(15, 4) << QColor(0x00FF00);
    QTest::newRow("ok disabled: grey") << &OkGlyph << 1 << QPoint(15, 3) << QColor(0x7F7F7F);
    QTest::newRow("close: olive is transparent") << &CloseGlyph << 0 << QPoint(0, 0) << transparent;
    QTest::newRow("close: exit light") << &CloseGlyph << 0 << QPoint(7, 2) << QColor(0x00FF00);
    QTest::newRow("close: door frame") << &CloseGlyph << 0 << QPoint(4, 5) << QColor(Qt::black);
    QTest::newRow("close: lit doorway") << &CloseGlyph << 0 << QPoint(8, 10) << QColor(0xFFFFFF);
    QTest::newRow("close: yellow knob") << &CloseGlyph << 0 << QPoint(2, 11) << QColor(0xFFFF00);
    QTest::newRow("close disabled: doorway is transparent") << &CloseGlyph << 1 << QPoint(8, 10) << transparent;
    QTest::newRow("stop: olive is transparent") << &StopGlyph << 0 << QPoint(0, 31) << transparent;
    QTest::newRow("stop: dark red rim") << &StopGlyph << 0 << QPoint(1, 15) << QColor(0x800000);
    QTest::newRow("stop: red disc") << &StopGlyph << 0 << QPoint(4, 15) << QColor(0xFF0000);
    QTest::newRow("stop: white cross at the centre") << &StopGlyph << 0 << QPoint(15, 15) << QColor(0xFFFFFF);
    // clang-format on
}

void TestGlyphs::pixels() {
    QFETCH(const GlyphData*, glyph);
    QFETCH(int, image);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);

    const QImage decoded = GlyphImage(*glyph, image);
    const QColor actual = decoded.pixelColor(pixel);
    if (colour.alpha() == 0) {
        QCOMPARE(actual.alpha(), 0);
    } else {
        QCOMPARE(actual, colour);
    }
}

void TestGlyphs::imageSize_data() {
    QTest::addColumn<const GlyphData*>("glyph");
    QTest::addColumn<QSize>("size");

    QTest::newRow("clear: two images of 16 x 16") << &BitBtn1Glyph << QSize(16, 16);
    QTest::newRow("ok: two images of 18 x 18") << &OkGlyph << QSize(18, 18);
    QTest::newRow("close: two images of 18 x 18") << &CloseGlyph << QSize(18, 18);
}

void TestGlyphs::imageSize() {
    QFETCH(const GlyphData*, glyph);
    QFETCH(QSize, size);

    // Checked first, since the doubled width below holds only for two images.
    QCOMPARE(glyph->count, 2);
    // The decoded glyph holds its images side by side: two of 18 x 18 make 36 x 18, and GlyphImage
    // must return one of them.
    QCOMPARE(DecodeGlyph(*glyph).size(), QSize(size.width() * 2, size.height()));
    QCOMPARE(GlyphImage(*glyph, 0).size(), size);
    QCOMPARE(GlyphImage(*glyph, 1).size(), size);
}

void TestGlyphs::disabledLookIsGreyAndWhite_data() {
    QTest::addColumn<const GlyphData*>("glyph");

    QTest::newRow("clear") << &BitBtn1Glyph;
    QTest::newRow("ok") << &OkGlyph;
    QTest::newRow("close") << &CloseGlyph;
}

void TestGlyphs::disabledLookIsGreyAndWhite() {
    QFETCH(const GlyphData*, glyph);

    const QImage disabled = GlyphImage(*glyph, 1);
    // Counted so that a wholly transparent image, which has no wrong colour either, fails at the
    // end.
    int opaque = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            const QColor colour = disabled.pixelColor(x, y);
            if (colour.alpha() == 0) {
                continue;
            }
            ++opaque;
            QVERIFY2(colour == QColor(0x7F7F7F) || colour == QColor(0xFFFFFF),
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(colour.name())));
        }
    }
    QVERIFY(opaque > 0);
}

void TestGlyphs::crispAtRatio_data() {
    AddRatioRows();
}

// The pixmap that Qt's styles ask a button's icon for, through whichever of the engine's entry
// points this Qt version calls for the ratio.
void TestGlyphs::crispAtRatio() {
    QFETCH(const GlyphData*, glyph);
    QFETCH(QIcon::Mode, mode);
    QFETCH(qreal, ratio);

    // The disabled mode must show the glyph's second image, the normal mode its first.
    const QImage look = GlyphImage(*glyph, mode == QIcon::Disabled ? 1 : 0);
    const QIcon icon = GlyphIcon(*glyph, LightFace, Qt::black);
    const QPixmap pixmap = icon.pixmap(look.size(), ratio, mode);
    // Qt keeps the ratio only for a pixmap of exactly the device size it asked for; any other
    // size it would draw scaled, and smoothed.
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    // Stricter than the one pixel that CrispFaults allows: QSize rounds the product, so 18 at 1.25
    // must be exactly 23.
    QCOMPARE(pixmap.size(), look.size() * ratio);
    // Equality of QImages includes the format, and a pixmap's image may come in another one, such
    // as premultiplied ARGB.
    const QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QString faults = CrispFaults(drawn, look, ratio);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    if (ratio == 1.0) {
        QCOMPARE(drawn, look);
    }
}

void TestGlyphs::paintedAsAskedFor_data() {
    AddRatioRows();
}

// Painted into its rectangle on a surface of that ratio, as a widget's paint does.
void TestGlyphs::paintedAsAskedFor() {
    QFETCH(const GlyphData*, glyph);
    QFETCH(QIcon::Mode, mode);
    QFETCH(qreal, ratio);

    const QImage look = GlyphImage(*glyph, mode == QIcon::Disabled ? 1 : 0);
    const QSize device = QSize(look.size()) * ratio;
    QImage surface(device, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so pixels the icon leaves transparent would otherwise
    // show leftovers.
    surface.fill(Qt::transparent);
    // From here the painter works in logical units: a rectangle of 18 x 18 covers 22.5 device
    // pixels each way at 1.25, on a surface of 23.
    surface.setDevicePixelRatio(ratio);
    {
        // The block ends the painter before the surface is altered and read.
        QPainter painter(&surface);
        GlyphIcon(*glyph, LightFace, Qt::black)
            .paint(&painter, QRect(QPoint(), look.size()), Qt::AlignCenter, mode);
    }
    // Resets only the scale; the device pixels that CrispFaults reads stay as painted.
    surface.setDevicePixelRatio(1.0);
    const QString faults = CrispFaults(surface, look, ratio);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// The pixmaps need a GUI application, which this macro creates before it runs the tests.
QTEST_MAIN(TestGlyphs)
#include "glyphs_test.moc"
