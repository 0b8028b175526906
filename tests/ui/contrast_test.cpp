// The contrast maths against the guidelines' own formula, with libm's pow, for every 8-bit value
// of each channel: the same ratios and the same dark-or-light verdicts to the last bit, so the
// classic style's colours stay as they were.
#include "reference_contrast.h"
#include "ui/contrast.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>

class TestContrast : public QObject {
    Q_OBJECT

private slots:
    void everyChannelValue_data();
    void everyChannelValue();
    void knownRatios();
    void contrastRatio_data();
    void contrastRatio();
};

void TestContrast::everyChannelValue_data() {
    QTest::addColumn<QRgb>("unit");
    QTest::newRow("red") << qRgb(1, 0, 0);
    QTest::newRow("green") << qRgb(0, 1, 0);
    QTest::newRow("blue") << qRgb(0, 0, 1);
    QTest::newRow("grey") << qRgb(1, 1, 1);
}

void TestContrast::everyChannelValue() {
    QFETCH(QRgb, unit);
    const QColor others[] = {Qt::black, Qt::white, QColor(128, 128, 128), QColor(0, 0, 128)};
    for (int v = 0; v < 256; ++v) {
        const QColor colour(qRed(unit) * v, qGreen(unit) * v, qBlue(unit) * v);
        for (const QColor& other : others) {
            const double ratio = ContrastRatio(colour, other);
            const double reference = ReferenceContrast(colour, other);
            QVERIFY2(std::bit_cast<std::uint64_t>(ratio) == std::bit_cast<std::uint64_t>(reference),
                     qPrintable(QStringLiteral("%1 against %2: %3, the formula %4")
                                    .arg(colour.name(), other.name())
                                    .arg(ratio, 0, 'g', 17)
                                    .arg(reference, 0, 'g', 17)));
        }
        QCOMPARE(IsDark(colour), ReferenceLuminance(colour) < 0.179);
    }
}

// The guidelines' landmarks, and the order of the arguments does not matter.
void TestContrast::knownRatios() {
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
    QCOMPARE(ContrastRatio(QColor(119, 119, 119), QColor(119, 119, 119)), 1.0);
    QVERIFY(IsDark(Qt::black));
    QVERIFY(!IsDark(Qt::white));
}

void TestContrast::contrastRatio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("equal colours") << QColor(0x777777) << QColor(0x777777) << 1.0;
}

// The ratio the lines are made to stand out by, to two decimals as the guidelines give it.
void TestContrast::contrastRatio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);

    QCOMPARE(std::round(ContrastRatio(a, b) * 100) / 100, ratio);
}

QTEST_GUILESS_MAIN(TestContrast)
#include "contrast_test.moc"
