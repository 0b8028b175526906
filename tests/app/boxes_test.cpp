#include "app/application.h"
#include "app/boxes.h"
#include "app/message_dialog.h"
#include "box_watcher.h"
#include "fare/exception.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

enum class Way { Enter, EnterInText, Escape, Click, CloseBox };

void DismissBy(Way way, MessageDialog* box) {
    QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box;
    switch (way) {
    case Way::Enter:
        QTest::keyClick(focused, Qt::Key_Return);
        break;
    case Way::EnterInText:
        box->TextArea()->setFocus();
        QTest::keyClick(box->TextArea(), Qt::Key_Return);
        break;
    case Way::Escape:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
    case Way::Click:
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
        break;
    case Way::CloseBox:
        box->close();
        break;
    }
}

void Open(MessageDialog::Kind kind, const QString& text) {
    if (kind == MessageDialog::Kind::Error) {
        ShowErrorBox(EConvertError(text.toStdString()));
    } else {
        ShowNotice(text);
    }
}

const QString CountError = QStringLiteral("'abc' は整数ではありません");

} // namespace

class BoxesTest : public QObject {
    Q_OBJECT

private slots:
    void finalPeriod_data();
    void finalPeriod();
    void boxShows_data();
    void boxShows();
    void dismiss_data();
    void dismiss();
    void focusRestored_data();
    void focusRestored();
    void longText_data();
    void longText();
};

void BoxesTest::finalPeriod_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");

    const QByteArray count = "'x' は整数ではありません";
    QTest::newRow("ends in a Japanese character: period added") << count << count + ".";
    QTest::newRow("ends in '.': unchanged") << QByteArray("done.") << QByteArray("done.");
    QTest::newRow("ends in '!': unchanged") << QByteArray("stop!") << QByteArray("stop!");
    QTest::newRow("ends in ')': unchanged") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("ends in '-': unchanged") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("ends in ',': unchanged") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("ends in a space: unchanged") << QByteArray("a ") << QByteArray("a ");
    QTest::newRow("ends in a control character: unchanged")
        << QByteArray("a\n") << QByteArray("a\n");
    QTest::newRow("ends in '?': period added") << QByteArray("why?") << QByteArray("why?.");
    QTest::newRow("ends in '/': period added") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("ends in a digit: period added") << QByteArray("x 42") << QByteArray("x 42.");
    QTest::newRow("ends in a full-width stop: period added")
        << QByteArray("終わり。") << QByteArray("終わり。.");
    QTest::newRow("empty stays empty") << QByteArray() << QByteArray();
}

void BoxesTest::finalPeriod() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);

    QCOMPARE(QByteArray::fromStdString(WithFinalPeriod(message.toStdString())), shown);
}

void BoxesTest::boxShows_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString markup =
        QStringLiteral("'<img src=\"file:///etc/hostname\">' は整数ではありません");
    QTest::newRow("error: count message with its period")
        << MessageDialog::Kind::Error << CountError << CountError + ".";
    QTest::newRow("error: markup shown literally")
        << MessageDialog::Kind::Error << markup << markup + ".";
    QTest::newRow("notice: text as given")
        << MessageDialog::Kind::Notice << QStringLiteral("枚数を入力してください")
        << QStringLiteral("枚数を入力してください");
    QTest::newRow("notice: markup shown literally")
        << MessageDialog::Kind::Notice << QStringLiteral("<b>太字</b>&amp;")
        << QStringLiteral("<b>太字</b>&amp;");
}

void BoxesTest::boxShows() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    const BoxWatcher watcher;
    Open(kind, text);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const BoxSnapshot& box = watcher.Boxes().front();
    QCOMPARE(box.title, ApplicationTitle());
    QCOMPARE(box.text, shown);
    QCOMPARE(box.hasIcon, kind == MessageDialog::Kind::Error);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(box.okIsDefault);
    QVERIFY(box.okHasFocus);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY((box.frame.center() - box.available.center()).manhattanLength() <= 1);
    QCOMPARE(box.scrollMaximum, 0);
    QVERIFY(!box.stuck);
}

void BoxesTest::dismiss_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("result");

    const auto notice = MessageDialog::Kind::Notice;
    const auto error = MessageDialog::Kind::Error;
    QTest::newRow("notice: Enter") << notice << Way::Enter << int(QDialog::Accepted);
    QTest::newRow("notice: Enter in the text area")
        << notice << Way::EnterInText << int(QDialog::Accepted);
    QTest::newRow("notice: Esc") << notice << Way::Escape << int(QDialog::Rejected);
    QTest::newRow("notice: click on OK") << notice << Way::Click << int(QDialog::Accepted);
    QTest::newRow("notice: close box") << notice << Way::CloseBox << int(QDialog::Rejected);
    QTest::newRow("error: Enter") << error << Way::Enter << int(QDialog::Accepted);
    QTest::newRow("error: Esc") << error << Way::Escape << int(QDialog::Rejected);
    QTest::newRow("error: click on OK") << error << Way::Click << int(QDialog::Accepted);
    QTest::newRow("error: close box") << error << Way::CloseBox << int(QDialog::Rejected);
}

void BoxesTest::dismiss() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(Way, way);
    QFETCH(int, result);

    const BoxWatcher watcher([way](MessageDialog* box) { DismissBy(way, box); });
    QCOMPARE(MessageDialog::Show(kind, CountError), result);

    QCOMPARE(watcher.Boxes().size(), 1u);
    QVERIFY(!watcher.Boxes().front().stuck);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void BoxesTest::focusRestored_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");

    QTest::newRow("error box from a handler") << MessageDialog::Kind::Error;
    QTest::newRow("notice box") << MessageDialog::Kind::Notice;
}

void BoxesTest::focusRestored() {
    QFETCH(MessageDialog::Kind, kind);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    QCOMPARE(QApplication::focusWidget(), second);

    const BoxWatcher watcher;
    TApplication::Instance()->Dispatch([kind] {
        if (kind == MessageDialog::Kind::Error) {
            throw EConvertError(CountError.toStdString());
        }
        ShowNotice(QStringLiteral("枚数を入力してください"));
    });

    QCOMPARE(watcher.Boxes().size(), 1u);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), second);
}

void BoxesTest::longText_data() {
    QTest::addColumn<MessageDialog::Kind>("kind");
    QTest::addColumn<QString>("text");

    QString lines;
    for (int i = 0; i < 2'000; ++i) {
        lines += QStringLiteral("行 %1\n").arg(i);
    }
    QTest::newRow("error: 10,000 Japanese characters")
        << MessageDialog::Kind::Error << QString(10'000, QChar(0x6570));
    QTest::newRow("error: a 50,000-digit count without spaces")
        << MessageDialog::Kind::Error
        << QStringLiteral("'%1' は整数ではありません").arg(QString(50'000, u'9'));
    QTest::newRow("error: 1,000,000 characters")
        << MessageDialog::Kind::Error << QString(1'000'000, QChar(0x3042));
    QTest::newRow("notice: 2,000 short lines") << MessageDialog::Kind::Notice << lines;
}

void BoxesTest::longText() {
    QFETCH(MessageDialog::Kind, kind);
    QFETCH(QString, text);

    const BoxWatcher watcher;
    Open(kind, text);

    QCOMPARE(watcher.Boxes().size(), 1u);
    const BoxSnapshot& box = watcher.Boxes().front();
    QVERIFY(box.available.contains(box.frame));
    QVERIFY(box.frame.contains(box.okButton));
    QVERIFY(box.scrollMaximum > 0);
    // The area may break very long runs into blocks; apart from that it holds every character.
    QString shown = box.text;
    QString expected = kind == MessageDialog::Kind::Error
                           ? QString::fromStdString(WithFinalPeriod(text.toStdString()))
                           : text;
    QCOMPARE(shown.remove(u'\n'), expected.remove(u'\n'));
}

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    BoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "boxes_test.moc"
