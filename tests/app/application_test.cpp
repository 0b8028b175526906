/*
 * Tests the application object inside this process and from outside. The in-process tests share
 * the one TApplication that main builds; those about boxes make a BoxWatcher, cause an error, and
 * check what it recorded. The watcher has to exist before the box opens, since the call that opens
 * a box returns once the box has closed. Signals and a missing application object end the whole
 * program, so they are tested on a child process: the signal tests wait for a line from the probe,
 * send the signal, and judge by the exit and the output that is left.
 */
#include "app/application.h"
#include "app/message_dialog.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "box_watcher.h"
#include "fare/exception.h"
#include "menu_texts.h"
#include "process_driver.h"

#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Without a final period on purpose: the box adds one, so the expected texts below append "." to
// this.
const std::string CountError = "'abc' は整数ではありません";

// A main window that logs its start-up as it sees it, and fails where a test asks it to.
class ProbeForm : public TForm {
public:
    // The list belongs to the test and has to outlive the form, because the form logs into it up
    // to its show event and the test reads it after Run has returned.
    ProbeForm(QStringList& log, bool createThrows)
        : log_(log), createThrows_(createThrows), entry_(new QLineEdit(this)) {
        log_ << QStringLiteral("built");
    }

    // Records whether the handler runs before the window is shown; a second call or a call at the
    // wrong time changes the log that startRuns compares.
    void FormCreate() override {
        log_ << (isVisible() ? QStringLiteral("FormCreate while shown")
                             : QStringLiteral("FormCreate while hidden"));
        // Written before the throw, so that showEvent can prove that work done ahead of a failure
        // is kept.
        entry_->setText(QStringLiteral("written by FormCreate"));
        if (createThrows_) {
            throw EConvertError(CountError);
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        // Reads the entry at the moment of showing, which ties the text FormCreate wrote to the
        // window that appears.
        log_ << QStringLiteral("shown with ") + entry_->text();
        TForm::showEvent(event);
        // Ends the loop as closing the main window does.
        QTimer::singleShot(0, this, &QWidget::close);
    }

private:
    QStringList& log_;
    bool createThrows_;
    QLineEdit* entry_;
};

// An object whose event handling throws past any Dispatch.
class ThrowingObject : public QObject {
public:
    // Throws for QEvent::User alone; other events take the normal path, so creating and destroying
    // the object stays undisturbed.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw EConvertError(CountError);
        }
        return QObject::event(event);
    }
};

} // namespace

// QtTest runs the private slots in the order declared here and feeds each test from the slot of
// the same name ending in _data. They all use one application object, so a test that changes its
// state has to put it back, as qtTextsMissing does with the translations.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void dispatchReports_data();
    void dispatchReports();
    void loopGoesOnAfterReport();
    void notifyIsLastNet();
    void startFails_data();
    void startFails();
    void startRuns_data();
    void startRuns();
    void title();
    void qtTextsAreJapanese();
    void qtTextsMissing();
    void signalBeforeWindow_data();
    void signalBeforeWindow();
    void signalDuringCreateError_data();
    void signalDuringCreateError();
    void signalClosesBox_data();
    void signalClosesBox();
    void instanceWithoutApplication_data();
    void instanceWithoutApplication();
};

// The two rows tell a handler for the base class from one that knows the derived class only: both
// exceptions have to end in a box.
void ApplicationTest::dispatchReports_data() {
    QTest::addColumn<bool>("derived");

    QTest::newRow("EConvertError") << true;
    QTest::newRow("Exception itself") << false;
}

// The exception must stop at Dispatch. If it got through, it would leave this function before the
// comparisons and the test would fail.
void ApplicationTest::dispatchReports() {
    QFETCH(bool, derived);

    const BoxWatcher watcher;
    TApplication::Instance()->Dispatch([&] {
        if (derived) {
            throw EConvertError(CountError);
        }
        throw Exception(CountError);
    });

    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(watcher.Boxes().front().text, QString::fromStdString(CountError + "."));
}

// Two presses whose handlers both throw, then an exit with code 1. The code shows that the loop
// ended through the test's own timer and not through a quit, which would give 0.
void ApplicationTest::loopGoesOnAfterReport() {
    QPushButton button;
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&presses] {
        TApplication::Instance()->Dispatch([&presses] {
            // Counted before the throw, so a press counts even though its handler fails.
            ++presses;
            throw EConvertError(CountError);
        });
    });
    const BoxWatcher watcher;
    QEventLoop loop;
    // The zero timers wait until loop.exec() runs, so the clicks are delivered from inside the
    // event loop, as a user's would be.
    QTimer::singleShot(0, &button, &QPushButton::click);
    QTimer::singleShot(0, &button, &QPushButton::click);
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });

    QCOMPARE(loop.exec(), 1);
    QCOMPARE(presses, 2);
    QCOMPARE(watcher.Boxes().size(), 2u);
}

// The object throws without a Dispatch around it, so the exception travels up through Qt's event
// delivery to the application object. sendEvent delivers at once, and it still has to return true:
// the failed event counts as handled.
void ApplicationTest::notifyIsLastNet() {
    ThrowingObject object;
    const BoxWatcher watcher;
    QEvent event(QEvent::User);

    QVERIFY(QCoreApplication::sendEvent(&object, &event));
    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(watcher.Boxes().front().text, QString::fromStdString(CountError + "."));
}

void ApplicationTest::startFails_data() {
    QTest::addColumn<bool>("derived");

    QTest::newRow("window creation throws EConvertError") << true;
    QTest::newRow("window creation throws Exception") << false;
}

// The factory throws before there is a window. Its return type is written out because it has no
// return statement to deduce one from, and would otherwise count as returning void.
void ApplicationTest::startFails() {
    QFETCH(bool, derived);

    const BoxWatcher watcher;
    // Returning at all shows that the loop never ran: no window would ever end it.
    const int exitCode = TApplication::Instance()->Run([derived]() -> std::unique_ptr<TForm> {
        if (derived) {
            throw EConvertError("TForm1 リソースが見つかりません");
        }
        throw Exception("TForm1 リソースが見つかりません");
    });

    // A start-up that fails this way still ends with exit code 0; the box is the one sign of the
    // failure checked here.
    QCOMPARE(exitCode, 0);
    QCOMPARE(watcher.Boxes().size(), 1u);
    QCOMPARE(watcher.Boxes().front().text, QStringLiteral("TForm1 リソースが見つかりません."));
}

void ApplicationTest::startRuns_data() {
    QTest::addColumn<bool>("createThrows");
    QTest::addColumn<int>("boxes");

    QTest::newRow("FormCreate succeeds: no box") << false << 0;
    QTest::newRow("FormCreate throws: error box, window still shown") << true << 1;
}

// Run returns because ProbeForm closes itself once shown. The exact comparison of the log also
// catches a second window, a second FormCreate or a changed order.
void ApplicationTest::startRuns() {
    QFETCH(bool, createThrows);
    QFETCH(int, boxes);

    QStringList log;
    const BoxWatcher watcher;
    const int exitCode = TApplication::Instance()->Run(
        [&] { return std::make_unique<ProbeForm>(log, createThrows); });

    QCOMPARE(exitCode, 0);
    // Converted to int because QCOMPARE wants both sides to have the same type, and the column is
    // an int.
    QCOMPARE(int(watcher.Boxes().size()), boxes);
    // One window, its create handler once before the first show, and what the handler wrote
    // before any failure still there when the window appears.
    QCOMPARE(log, QStringList({QStringLiteral("built"), QStringLiteral("FormCreate while hidden"),
                               QStringLiteral("shown with written by FormCreate")}));
}

// The expected title is the file name of this test program, so renaming the executable means
// changing it here.
void ApplicationTest::title() {
    QCOMPARE(ApplicationTitle(), QStringLiteral("application_test"));
    QCOMPARE(QCoreApplication::applicationName(), ApplicationTitle());
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.kippu.Kippu"));
    QCOMPARE(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    // The pixels the program carries are those of the installed PNG, as Qt shows it.
    QImage installed;
    QVERIFY(installed.load(QStringLiteral(ICON_PNG_PATH), "png"));
    // QImage counts images of different formats as unequal, so both sides are brought to one
    // format first. Premultiplying also removes colour values hidden under fully transparent
    // pixels.
    QCOMPARE(QApplication::windowIcon()
                 .pixmap(QSize(32, 32))
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
             installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void ApplicationTest::qtTextsAreJapanese() {
    // Loaded by the constructor, whatever the test machine's language.
    MessageDialog box(MessageDialog::Kind::Error, QStringLiteral("'abc' は整数ではありません."));
    // The context menu is built from Qt's own texts, not the program's, so Japanese entries here
    // prove that Qt's translation is in use.
    QCOMPARE(MenuTexts(box.TextArea()->createStandardContextMenu()),
             QStringList({QStringLiteral("コピー(&C)"), QStringLiteral("すべてを選択")}));
}

// Loading from an empty folder reports failure and leaves Qt with its English texts. The second
// load gives the Japanese texts back to this process, which later tests share.
void ApplicationTest::qtTextsMissing() {
    const QTemporaryDir empty;
    QVERIFY(!TApplication::Instance()->LoadQtTexts(empty.path()));
    QLineEdit entry(QStringLiteral("12"));
    // A menu takes its texts when it is created, hence a new one for each check.
    QCOMPARE(MenuTexts(entry.createStandardContextMenu()).first(), QStringLiteral("&Undo"));

    QVERIFY(
        TApplication::Instance()->LoadQtTexts(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCOMPARE(MenuTexts(entry.createStandardContextMenu()).first(), QStringLiteral("元に戻す(&U)"));
}

// The column "released" says whether the probe gets the line it waits for. With false, the
// window's construction never ends, and the program has to exit all the same.
void ApplicationTest::signalBeforeWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("released");

    QTest::newRow("SIGTERM while the window is being built") << SIGTERM << true;
    QTest::newRow("SIGINT while the window is being built") << SIGINT << true;
    QTest::newRow("SIGHUP while the window is being built") << SIGHUP << true;
    QTest::newRow("SIGTERM while the window's construction never returns") << SIGTERM << false;
    QTest::newRow("SIGHUP while the window's construction never returns") << SIGHUP << false;
}

// The probe's GUI thread waits on stdin inside the window's construction and takes the signal; the
// start-up ends before the window is shown, also when the construction is stuck for good, as in a
// blocking call to a bus that never answers.
void ApplicationTest::signalBeforeWindow() {
    QFETCH(int, signal);
    QFETCH(bool, released);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("gated-start")});
    // The signal must not be sent earlier: this line shows that the handlers are installed and the
    // construction has begun.
    QVERIFY(WaitForLine(probe, "building"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);
    // Lets the construction finish after the signal has been sent, so the start-up has a complete
    // window in hand and must still not show it.
    if (released) {
        probe.write("go\n");
    }

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
    // The line "building" has been read above, so anything left would be the probe's "shown".
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray());
}

void ApplicationTest::signalDuringCreateError_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM while the create handler's error box is up") << SIGTERM;
    QTest::newRow("SIGHUP while the create handler's error box is up") << SIGHUP;
}

// The start-up goes on after the create handler's error box only when no signal closed it.
void ApplicationTest::signalDuringCreateError() {
    QFETCH(int, signal);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("create-error")});
    // The probe posts this line with a zero timer just before it throws, so it is printed by the
    // event loop that runs while the box is up.
    QVERIFY(WaitForLine(probe, "box up"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
    // The probe's form prints "shown" when it appears; empty output means that the start-up
    // stopped after the box.
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray());
}

// The outcome is what the probe prints after the box has closed: "rejected" is the notice's dialog
// result, and "reported" means that Dispatch returned after the error box.
void ApplicationTest::signalClosesBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("outcome");

    // clang-format off
    QTest::newRow("notice up, SIGTERM: closed as cancelled") << QStringLiteral("notice") << SIGTERM << QByteArray("rejected");
    QTest::newRow("notice up, SIGHUP: closed as cancelled") << QStringLiteral("notice") << SIGHUP << QByteArray("rejected");
    QTest::newRow("error box up, SIGINT: closed") << QStringLiteral("error") << SIGINT << QByteArray("reported");
    // clang-format on
}

void ApplicationTest::signalClosesBox() {
    QFETCH(QString, box);
    QFETCH(int, signal);
    QFETCH(QByteArray, outcome);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {box});
    QVERIFY(WaitForLine(probe, "box up"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);

    QVERIFY(probe.waitForFinished(PatienceMs));
    // Checked before the exit code, which means something only after a normal exit.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    // The outcome line shows that the code behind the box ran on after the signal; the exit above
    // shows that the event loop ended as well.
    QCOMPARE(probe.readAllStandardOutput().trimmed(), outcome);
}

void ApplicationTest::instanceWithoutApplication_data() {
    QTest::addColumn<QString>("scenario");

    QTest::newRow("before the application object") << "instance-before";
    QTest::newRow("beside a plain QApplication") << "instance-beside-qapplication";
    QTest::newRow("after the application object has gone") << "instance-after";
}

// Asked for while there is no application object of its own, TApplication::Instance() ends the
// program with a line that says so, rather than hand out a pointer to something else.
void ApplicationTest::instanceWithoutApplication() {
    QFETCH(QString, scenario);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {scenario});
    QVERIFY(probe.waitForFinished(PatienceMs));
    // Reading empties the streams, so both are kept: the error text is checked and also serves as
    // the failure message.
    const QByteArray output = probe.readAllStandardOutput();
    const QByteArray error = probe.readAllStandardError();
    QVERIFY2(!output.contains("returned"), error.constData());
    QCOMPARE(Outcome(probe), QStringLiteral("killed"));
    QVERIFY2(error.contains("kippu: TApplication::Instance() called with no TApplication in place"),
             error.constData());
}

// Written out in place of QTEST_MAIN, which would create a plain QApplication, and beside one
// TApplication::Instance() ends the program. The order is that of the program's start-up, and the
// objects are destroyed in reverse, the application first.
int main(int argc, char* argv[]) {
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication application(argc, argv, termination, platformStart);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
