// Runs under a fontconfig configuration of its own (FONTCONFIG_FILE), which ctest sets with
// KIPPU_JAPANESE_FONT: the names of the family it holds that covers Japanese, comma-separated
// (fontconfig gives a family's Japanese name under a Japanese locale), or empty where it holds
// none.
#include "application_main.h"
#include "fare/amount_format.h"
#include "ui/fonts.h"
#include "ui/form1.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stderrLine();
    void captionsDrawn();
    void totalFits_data();
    void totalFits();

private:
    // True when `family` is one of the names of the configuration's Japanese family.
    bool IsJapaneseFamily(const QString& family) const {
        return japanese_.contains(family, Qt::CaseInsensitive);
    }

    QStringList japanese_;
};

namespace {

// What `action` writes on the standard error stream.
template <typename Action> QByteArray StandardError(Action action) {
    QTemporaryFile capture;
    if (!capture.open()) {
        return "cannot capture stderr";
    }
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

} // namespace

void TestFonts::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("FONTCONFIG_FILE"), "run by ctest, in its own fonts");
    japanese_ = qEnvironmentVariable("KIPPU_JAPANESE_FONT").split(u',', Qt::SkipEmptyParts);
    SetGroupSeparator(',');
}

// One line, naming the package to install, only where no font covers Japanese; said once.
void TestFonts::stderrLine() {
    const QByteArray first = StandardError([] { InstallFontSubstitutes(); });
    const QByteArray again = StandardError([] { TForm1 form; });
    QCOMPARE(again, QByteArray());
    if (!japanese_.isEmpty()) {
        QCOMPARE(first, QByteArray());
        const QStringList substitutes = QFont::substitutes(StoredFontFamily);
        QVERIFY2(std::any_of(substitutes.begin(), substitutes.end(),
                             [this](const QString& family) { return IsJapaneseFamily(family); }),
                 qPrintable(substitutes.join(u',')));
        return;
    }
    QCOMPARE(first.count('\n'), 1);
    QVERIFY(first.endsWith('\n'));
    QVERIFY(first.startsWith("kippu: "));
    QVERIFY(first.contains("fonts-ipafont-gothic"));
    QVERIFY(JapaneseSubstitutes().isEmpty());
}

// Every caption's characters are in the font that draws it where a Japanese font is installed;
// where none is, the digits and letters are still in a sans-serif face, not a serif or symbol one.
void TestFonts::captionsDrawn() {
    TForm1 form;
    form.FormCreate();
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString caption = control->property("text").toString().remove(u'&');
        if (caption.isEmpty()) {
            continue;
        }
        const QFontInfo drawn(control->font());
        const QString where = control->objectName() + u' ' + drawn.family();
        if (japanese_.isEmpty()) {
            QVERIFY2(drawn.family() == QStringLiteral("DejaVu Sans"), qPrintable(where));
            continue;
        }
        QVERIFY2(IsJapaneseFamily(drawn.family()), qPrintable(where));
        const QFontMetrics metrics(control->font());
        for (const char32_t c : caption.toUcs4()) {
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(where + u' ' + QString::fromUcs4(&c, 1)));
        }
    }
}

void TestFonts::totalFits_data() {
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("total");

    QTest::newRow("small total") << "2"
                                 << "3"
                                 << "8,800";
    QTest::newRow("nine-digit total") << "999999"
                                      << "999999"
                                      << "3,599,996,400";
}

// The fare still computes, and the labels and the total fit where the window puts them.
void TestFonts::totalFits() {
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
    QVERIFY(QFontMetrics(form.Panel5->CaptionFont()).horizontalAdvance(total) <=
            form.Panel5->CaptionRect().width());
    for (const QLabel* label : {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5,
                                form.Label6, form.Label7, form.Label8}) {
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
    }
}

int main(int argc, char** argv) {
    return RunOnApplication<TestFonts>(argc, argv);
}
#include "fonts_test.moc"
