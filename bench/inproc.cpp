// In-process figures of the benchmark, on the real application object and boxes:
//   enter_ms  Enter in Edit1 until Panel5 has painted the new total (needs the main window)
//   errorbox_ms        ShowErrorBox with a 1,000,000-character message until the box has painted
//   errorbox_lines_ms  the same with the million characters in lines of 80
//   idle_1m_pct, idle_10m_pct  the process's CPU time at rest, as a percentage of one core, with
//                      1,000,000 or 10,000,000 characters pasted into the focused Edit1, measured
//                      over 30 s from 10 s after the paste
// Prints "name median min max" lines in milliseconds; the idle figures are one measurement each,
// printed as "name - - - text".
#include "app/application.h"
#include "app/boxes.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "fare/exception.h"
#include "ui/form1.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s %.2f %.2f %.2f\n", name, ms[ms.size() / 2], ms.front(), ms.back());
    std::fflush(stdout);
}

// Notes the first paint of any dialog and closes it right after, so a box under test returns.
class DialogPaintWatch : public QObject {
public:
    Clock::time_point painted;
    bool seen = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                painted = Clock::now();
                seen = true;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};

std::vector<double> ErrorBoxTimes(int rounds, const std::string& message) {
    const Exception error(message);
    DialogPaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        watch.seen = false;
        const Clock::time_point start = Clock::now();
        ShowErrorBox(error);
        ms.push_back(std::chrono::duration<double, std::milli>(watch.painted - start).count());
    }
    qApp->removeEventFilter(&watch);
    return ms;
}

// Notes when the watched widget paints.
class PaintWatch : public QObject {
public:
    bool painted = false;

    bool eventFilter(QObject*, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

std::vector<double> EnterTimes(TForm& form, int rounds) {
    auto* edit1 = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* edit2 = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* total = form.findChild<QWidget*>(QStringLiteral("Panel5"));
    if (!edit1 || !edit2 || !total) {
        std::fprintf(stderr, "inproc: the window has no Edit1, Edit2 or Panel5\n");
        return {};
    }
    PaintWatch watch;
    total->installEventFilter(&watch);
    edit1->setFocus();
    std::vector<double> ms;
    for (int i = 1; i <= rounds; ++i) {
        edit1->setText(QString::number(i)); // a new total every round, so Panel5 must repaint
        edit2->setText(QStringLiteral("3"));
        QCoreApplication::processEvents();
        watch.painted = false;
        const Clock::time_point start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit1, &press);
        QCoreApplication::sendEvent(edit1, &release);
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    total->removeEventFilter(&watch);
    return ms;
}

// The CPU time of all the process's threads, as std::clock measures it on glibc.
double ProcessCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void RunEventLoopFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of one core the process takes while the focused entry holds `count` characters and
// nobody touches anything: what is left is the cursor's blinking.
void ReportIdle(TForm& form, const char* name, qsizetype count, std::chrono::seconds duration) {
    auto* edit1 = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    if (!edit1) {
        std::fprintf(stderr, "inproc: the window has no Edit1\n");
        return;
    }
    form.activateWindow(); // the cursor blinks only in the active window
    edit1->setFocus();
    edit1->clear();
    edit1->insert(QString(count, u'7')); // as a paste: the cursor after the text, none selected
    // The insertion's repaints and the first blinks, which may paint the whole text, settle.
    RunEventLoopFor(std::chrono::seconds(10));
    const double cpuBefore = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    RunEventLoopFor(duration);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double percent = 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall;
    std::printf("%s - - - %.2f %% of a core over %.0f s, 10 s after the paste\n", name, percent,
                wall);
    std::fflush(stdout);
    edit1->clear();
}

} // namespace

int main(int argc, char** argv) {
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication app(argc, argv, termination, platformStart);
    TForm1 form;
    form.FormCreate();
    form.show();
    while (!form.isVisible()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const std::vector<double> enter = EnterTimes(form, 200);
    if (!enter.empty()) {
        Report("enter_ms", enter);
    }
    Report("errorbox_ms", ErrorBoxTimes(5, std::string(1'000'000, 'x')));
    std::string lines;
    while (lines.size() < 1'000'000) {
        lines += std::string(79, 'x') + '\n';
    }
    Report("errorbox_lines_ms", ErrorBoxTimes(5, lines));
    ReportIdle(form, "idle_1m_pct", 1'000'000, std::chrono::seconds(30));
    ReportIdle(form, "idle_10m_pct", 10'000'000, std::chrono::seconds(30));
    return 0;
}
