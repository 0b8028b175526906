#include "ui/glyphs.h"

#include <QColor>
#include <QImage>
#include <QTest>

Q_DECLARE_METATYPE(const GlyphData*)

class TestGlyphs : public QObject {
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void imageSize_data();
    void imageSize();
    void disabledLookIsGreyAndWhite_data();
    void disabledLookIsGreyAndWhite();
};

void TestGlyphs::pixels_data() {
    QTest::addColumn<const GlyphData*>("glyph");
    QTest::addColumn<int>("image");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour"); // alpha 0: transparent

    const QColor transparent(0, 0, 0, 0);
    QTest::newRow("clear: purple corner is transparent")
        << &BitBtn1Glyph << 0 << QPoint(0, 0) << transparent;
    QTest::newRow("clear: bottom-left purple is transparent")
        << &BitBtn1Glyph << 0 << QPoint(0, 15) << transparent;
    QTest::newRow("clear: black crumb") << &BitBtn1Glyph << 0 << QPoint(14, 0) << QColor(Qt::black);
    QTest::newRow("clear: yellow stick") << &BitBtn1Glyph << 0 << QPoint(15, 0) << QColor(0xFFFF00);
    QTest::newRow("clear: red tip") << &BitBtn1Glyph << 0 << QPoint(9, 6) << QColor(0xFF0000);
    QTest::newRow("clear: olive stays opaque")
        << &BitBtn1Glyph << 0 << QPoint(13, 6) << QColor(0x808000);
    QTest::newRow("clear: dark red") << &BitBtn1Glyph << 0 << QPoint(11, 8) << QColor(0x800000);
    QTest::newRow("clear disabled: grey")
        << &BitBtn1Glyph << 1 << QPoint(14, 0) << QColor(0x7F7F7F);
    QTest::newRow("clear disabled: white")
        << &BitBtn1Glyph << 1 << QPoint(15, 1) << QColor(0xFFFFFF);
    QTest::newRow("clear disabled: purple is transparent")
        << &BitBtn1Glyph << 1 << QPoint(15, 0) << transparent;
    QTest::newRow("ok: olive is transparent") << &OkGlyph << 0 << QPoint(0, 17) << transparent;
    QTest::newRow("ok: green check") << &OkGlyph << 0 << QPoint(15, 3) << QColor(0x008000);
    QTest::newRow("ok: bright edge") << &OkGlyph << 0 << QPoint(15, 4) << QColor(0x00FF00);
    QTest::newRow("ok disabled: grey") << &OkGlyph << 1 << QPoint(15, 3) << QColor(0x7F7F7F);
    QTest::newRow("close: olive is transparent") << &CloseGlyph << 0 << QPoint(0, 0) << transparent;
    QTest::newRow("close: exit light") << &CloseGlyph << 0 << QPoint(7, 2) << QColor(0x00FF00);
    QTest::newRow("close: door frame") << &CloseGlyph << 0 << QPoint(4, 5) << QColor(Qt::black);
    QTest::newRow("close: lit doorway") << &CloseGlyph << 0 << QPoint(8, 10) << QColor(0xFFFFFF);
    QTest::newRow("close: yellow knob") << &CloseGlyph << 0 << QPoint(2, 11) << QColor(0xFFFF00);
    QTest::newRow("close disabled: doorway is transparent")
        << &CloseGlyph << 1 << QPoint(8, 10) << transparent;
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

    QCOMPARE(glyph->count, 2);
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

QTEST_GUILESS_MAIN(TestGlyphs)
#include "glyphs_test.moc"
