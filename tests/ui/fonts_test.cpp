// The window under fontconfig configurations of its own, written by CMake under the build folder:
// one Japanese font other than the usual one each, several at once, and none at all. fontconfig
// reads its configuration once per process, so each row runs this program again under it, where
// the window's checks run on kippu's application object.
#include "application_main.h"
#include "fare/amount_format.h"
#include "ui/fonts.h"
#include "ui/form1.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Names the row's family to the run under its configuration: the names fontconfig gives it
// (its Japanese one under a Japanese locale), comma-separated, or empty where it holds none.
constexpr char JapaneseFontVariable[] = "KIPPU_JAPANESE_FONT";

// What draws a text in a font: the family of each run of glyphs, and whether any glyph is the
// font's empty box (index 0) in place of the character.
struct Drawn {
    QStringList families;
    bool boxes = false;
};

Drawn DrawnWith(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        drawn.families.append(run.rawFont().familyName());
        const QList<quint32> glyphs = run.glyphIndexes();
        drawn.boxes = drawn.boxes || std::count(glyphs.begin(), glyphs.end(), 0U) > 0;
    }
    return drawn;
}

} // namespace

// The table: each font configuration, and what the window says on stderr under it.
class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void window_data();
    void window();
};

// The checks inside one configuration's run.
class TestWindowFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void substitutes();
    void captionsDrawn();
    void totalFits_data();
    void totalFits();
    void labelsFit();
    void inkInsideBevels_data();
    void inkInsideBevels();

private:
    // True when the families drawing a text are all the configuration's Japanese family, or all
    // the sans-serif face where it holds none, with no empty boxes where it holds one.
    bool DrawnInFamily(const Drawn& drawn) const {
        if (drawn.families.isEmpty()) {
            return false;
        }
        const QStringList expected =
            japanese_.isEmpty() ? QStringList{QStringLiteral("DejaVu Sans")} : japanese_;
        return (japanese_.isEmpty() || !drawn.boxes) &&
               std::all_of(drawn.families.begin(), drawn.families.end(),
                           [&expected](const QString& family) {
                               return expected.contains(family, Qt::CaseInsensitive);
                           });
    }

    QStringList japanese_;
};

void TestFonts::window_data() {
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("package");

    // clang-format off
    QTest::newRow("VL Gothic") << "vlgothic" << "VL PGothic,VL Pゴシック" << "" << "fonts-vlgothic";
    QTest::newRow("Noto Sans CJK JP") << "noto" << "Noto Sans CJK JP" << "" << "fonts-noto-cjk";
    QTest::newRow("Takao") << "takao" << "TakaoPGothic,Takao Pゴシック" << "" << "fonts-takao-gothic";
    // With several installed, the choice is the same whichever language fontconfig names them in.
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
        QTest::addRow("all three, %s", locale)
            << "three"
            << "VL PGothic,VL Pゴシック" << locale
            << "fonts-vlgothic fonts-noto-cjk fonts-takao-gothic";
    }
    QTest::newRow("no Japanese font") << "no_japanese" << "" << "" << "fonts-dejavu-core";
    // clang-format on
}

// The window's checks pass under the configuration, and stderr holds nothing but, where no font
// covers Japanese, one line naming the package to install, said once for all the windows made.
void TestFonts::window() {
    QFETCH(QString, configuration);
    QFETCH(QString, family);
    QFETCH(QString, locale);
    QFETCH(QString, package);

    const QString file = qEnvironmentVariable("KIPPU_FONT_CONFIGURATIONS") + u'/' + configuration +
                         QStringLiteral("/fonts.conf");
    if (!QFileInfo::exists(file)) {
        QSKIP(qPrintable(QStringLiteral("the fonts of %1 are not installed").arg(package)));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), file);
    environment.insert(QString::fromLatin1(JapaneseFontVariable), family);
    // Under a locale that is not UTF-8 (a fresh root's C) Qt itself warns on stderr.
    environment.insert(QStringLiteral("LC_ALL"),
                       locale.isEmpty() ? QStringLiteral("C.UTF-8") : locale);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(run.waitForFinished(60'000));
    const QByteArray output = run.readAllStandardOutput();
    const QByteArray errors = run.readAllStandardError();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        std::fwrite(output.constData(), 1, output.size(), stdout);
        QFAIL("the window's checks failed under this configuration, as above");
    }
    if (!family.isEmpty()) {
        QCOMPARE(errors, QByteArray());
        return;
    }
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY(errors.endsWith('\n'));
    QVERIFY2(errors.startsWith("kippu: "), errors.constData());
    QVERIFY2(errors.contains("fonts-ipafont-gothic"), errors.constData());
}

void TestWindowFonts::initTestCase() {
    japanese_ = qEnvironmentVariable(JapaneseFontVariable).split(u',', Qt::SkipEmptyParts);
}

// The stored family maps to the configuration's Japanese family first, or to none.
void TestWindowFonts::substitutes() {
    TForm1 form;
    const QStringList substitutes = QFont::substitutes(StoredFontFamily);
    if (japanese_.isEmpty()) {
        QVERIFY2(JapaneseSubstitutes().isEmpty(), qPrintable(JapaneseSubstitutes().join(u',')));
        return;
    }
    QVERIFY(!substitutes.isEmpty());
    QVERIFY2(japanese_.contains(substitutes.first(), Qt::CaseInsensitive),
             qPrintable(substitutes.join(u',')));
}

// Every caption is drawn in the configuration's Japanese family, every character a glyph of its
// own; where none is installed, in a sans-serif face, not a serif or symbol one.
void TestWindowFonts::captionsDrawn() {
    TForm1 form;
    form.FormCreate();
    int captions = 0;
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString caption = control->property("text").toString().remove(u'&');
        if (caption.isEmpty()) {
            continue;
        }
        ++captions;
        const Drawn drawn = DrawnWith(caption, control->font());
        QVERIFY2(DrawnInFamily(drawn),
                 qPrintable(control->objectName() + u' ' + caption + u' ' +
                            drawn.families.join(u',') +
                            (drawn.boxes ? QStringLiteral(" with boxes") : QString())));
    }
    QVERIFY(captions >= 11);
}

void TestWindowFonts::totalFits_data() {
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("total");

    // clang-format off
    QTest::newRow("small total") << "2" << "3" << "8,800";
    QTest::newRow("nine-digit total") << "999999" << "999999" << "3,599,996,400";
    // The most negative counts give the widest total, 18 characters.
    QTest::newRow("widest total") << "-2147483648" << "-2147483648" << "-7,730,941,132,800";
    // clang-format on
}

// The fare still computes; the total is drawn in the family and fits in its panel.
void TestWindowFonts::totalFits() {
    QFETCH(QString, general);
    QFETCH(QString, student);
    QFETCH(QString, total);

    TForm1 form;
    form.FormCreate();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Edit1->setText(general);
    form.Edit2->setText(student);
    form.BitBtn2->click();
    QCOMPARE(form.Panel5->text(), total);
    const Drawn drawn = DrawnWith(total, form.Panel5->CaptionFont());
    QVERIFY2(DrawnInFamily(drawn), qPrintable(drawn.families.join(u',')));
    const int width = QFontMetrics(form.Panel5->CaptionFont()).horizontalAdvance(total);
    QVERIFY2(
        width <= form.Panel5->CaptionRect().width(),
        qPrintable(QStringLiteral("%1 > %2").arg(width).arg(form.Panel5->CaptionRect().width())));
}

namespace {

// How many rows of `image`, drawn dark on a light ground, hold ink.
int InkRows(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// The labels' text fits inside them, across and, where a Japanese font draws it, down: each label
// as painted holds as many rows of ink as its text drawn with room to spare.
void TestWindowFonts::labelsFit() {
    TForm1 form;
    form.FormCreate();
    for (QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5,
                          form.Label6, form.Label7, form.Label8}) {
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
        if (japanese_.isEmpty()) {
            continue; // empty boxes, whole or not
        }
        QImage painted(label->size(), QImage::Format_RGB32);
        painted.fill(Qt::white);
        label->render(&painted);
        QImage whole(label->width(), 3 * label->height(), QImage::Format_RGB32);
        whole.fill(label->palette().color(label->backgroundRole()));
        {
            QPainter painter(&whole);
            painter.setFont(label->font());
            painter.setPen(label->palette().color(label->foregroundRole()));
            painter.drawText(QRect(0, label->height(), label->width(), 2 * label->height()),
                             int(label->alignment()), label->text());
        }
        QCOMPARE_GT(InkRows(whole), 0);
        QVERIFY2(InkRows(painted) == InkRows(whole),
                 qPrintable(QStringLiteral("%1: %2 rows of ink painted in a label %3 high, of %4")
                                .arg(label->objectName())
                                .arg(InkRows(painted))
                                .arg(label->height())
                                .arg(InkRows(whole))));
    }
}

void TestWindowFonts::inkInsideBevels_data() {
    QTest::addColumn<QString>("total");

    QTest::newRow("small total") << "8,800";
    QTest::newRow("widest total") << "-7,730,941,132,800";
}

// At the screen's device pixel ratio (QT_SCALE_FACTOR, which ctest sets for a run of this test at
// each ratio), every panel's edge, each line the ratio rounded wide, is drawn as on a window with
// no captions at all: no ink of a panel's caption, nor of a label on it, reaches its bevel. The
// prices' and the total's captions are drawn inside.
void TestWindowFonts::inkInsideBevels() {
    QFETCH(QString, total);

    TForm1 form;
    form.FormCreate();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Panel5->setText(total);
    const qreal ratio = form.devicePixelRatio();
    const auto drawn = [&form] {
        return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage captioned = drawn();
    for (QLabel* captionOf : form.findChildren<QLabel*>()) {
        captionOf->setText(QString());
    }
    const QImage blank = drawn();

    const int u = std::max(1, qRound(ratio));
    for (const TPanel* panel : {form.Panel1, form.Panel2, form.Panel3, form.Panel4, form.Panel5}) {
        const QRect logical(panel->mapTo(&form, QPoint()), panel->size());
        const auto at = [ratio](int v) { return qRound(v * ratio); };
        const QRect r(QPoint(at(logical.left()), at(logical.top())),
                      QPoint(at(logical.right() + 1) - 1, at(logical.bottom() + 1) - 1));
        // The bevel, and the sunken edge round it.
        const int edge = (panel == form.Panel5 ? 3 : 1) * u;
        const QRect inside = r.adjusted(edge, edge, -edge, -edge);
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const bool differs = captioned.pixel(x, y) != blank.pixel(x, y);
                if (inside.contains(x, y)) {
                    ink += differs;
                    continue;
                }
                QVERIFY2(
                    !differs,
                    qPrintable(QStringLiteral("%1: ink at (%2, %3) on its edge, %4 wide, of %5x%6 "
                                              "device pixels")
                                   .arg(panel->objectName())
                                   .arg(x - r.left())
                                   .arg(y - r.top())
                                   .arg(edge)
                                   .arg(r.width())
                                   .arg(r.height())));
            }
        }
        if (panel == form.Panel2 || panel == form.Panel3 || panel == form.Panel5) {
            QVERIFY2(ink > 0, qPrintable(panel->objectName()));
        }
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(JapaneseFontVariable)) {
        return RunOnApplication<TestWindowFonts>(argc, argv);
    }
    return RunOnApplication<TestFonts>(argc, argv);
}
#include "fonts_test.moc"
