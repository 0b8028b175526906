// A child program for the process tests: the application object in one of a few situations,
// reporting on stdout what the test needs to see.
//   separator             prints the digit-group separator read at start-up, as hex
//   locale-change LANG    prints it, switches LANG, sends LocaleChange, prints it again
//   notice | error        runs the start-up with a window that opens that box, printing
//                         "box up" while it is open and the box's outcome once it closes
//   gated-start           runs the start-up, printing "building" inside the window's
//                         construction, which then waits for a line on stdin, and "shown"
//                         once the window is shown
//   stuck-loop            runs the start-up with a window whose first event handler prints
//                         "stuck" and waits for a line on stdin
//   stuck-teardown        runs the start-up with a window that ends the loop at once, bounds
//                         the teardown as main does, prints "tearing down" and waits for a line
//                         on stdin
//   no-socket-pair        with one free descriptor, too few for a socket pair, installs the signal
//                         handlers as main does, prints "caught" and waits for a line on stdin
//   warn-when-shown       runs the start-up with a window that writes a warning through Qt once it
//                         is shown, and stays open
//   create-error          runs the start-up with a window whose create handler fails, printing
//                         "box up" while the error box is open and "shown" if the window shows
//   instance-before | instance-beside-qapplication | instance-after
//                         asks for the application object before there is one, beside a plain
//                         QApplication, or after it has gone, printing "returned" if it gets an
//                         answer; the process leaves no core dump
#include "app/application.h"
#include "app/message_dialog.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "fare/amount_format.h"
#include "fare/exception.h"
#include "stand_in_form.h"

#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

void Print(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

void PrintSeparator() {
    std::printf("%02x\n", static_cast<unsigned char>(GroupSeparator()));
    std::fflush(stdout);
}

void OpenBox(const QString& scenario) {
    QTimer::singleShot(0, [] { Print("box up"); });
    if (scenario == u"notice") {
        const int result = MessageDialog::Show(MessageDialog::Kind::Notice,
                                               QStringLiteral("枚数を入力してください"));
        Print(result == QDialog::Rejected ? "rejected" : "accepted");
    } else {
        TApplication::Instance()->Dispatch(
            [] { throw EConvertError("'abc' は整数ではありません"); });
        Print("reported");
    }
}

class ShowReportingForm : public StandInForm {
protected:
    void showEvent(QShowEvent* event) override {
        Print("shown");
        StandInForm::showEvent(event);
        QTimer::singleShot(0, this, &QWidget::close);
    }
};

class WarningForm : public StandInForm {
protected:
    void showEvent(QShowEvent* event) override {
        StandInForm::showEvent(event);
        qWarning("warning once shown");
    }
};

class FailingCreateForm : public ShowReportingForm {
public:
    void FormCreate() override {
        QTimer::singleShot(0, [] { Print("box up"); });
        throw EConvertError("'abc' は整数ではありません");
    }
};

// Lowers the descriptor limit to just above the lowest free descriptor.
void LeaveOneDescriptor() {
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    const rlimit limit{rlim_t(lowestFree) + 1, rlim_t(lowestFree) + 1};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void WaitForLine() {
    char line[16];
    [[maybe_unused]] const char* read = std::fgets(line, sizeof line, stdin);
}

std::unique_ptr<TForm> GatedForm() {
    Print("building");
    WaitForLine();
    return std::make_unique<ShowReportingForm>();
}

// A bare window that runs `action` once the event loop runs.
FormFactory StandInThen(std::function<void()> action) {
    return [action = std::move(action)] {
        auto form = std::make_unique<StandInForm>();
        QTimer::singleShot(0, form.get(), action);
        return form;
    };
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && argv[1] == std::string_view("no-socket-pair")) {
        LeaveOneDescriptor();
        const TerminationSignals termination;
        Print("caught");
        WaitForLine();
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]).starts_with("instance-")) {
        ::prctl(PR_SET_DUMPABLE, 0);
        const std::string_view when = argv[1];
        std::unique_ptr<QApplication> plain;
        if (when == "instance-beside-qapplication") {
            plain = std::make_unique<QApplication>(argc, argv);
        } else if (when == "instance-after") {
            TerminationSignals termination;
            PlatformStart platformStart;
            const TApplication gone(argc, argv, termination, platformStart);
        }
        TApplication::Instance();
        Print("returned");
        return 0;
    }
    // As main starts the program.
    TerminationSignals termination;
    PlatformStart platformStart;
    TApplication application(argc, argv, termination, platformStart);
    const QStringList arguments = QCoreApplication::arguments();
    const QString scenario = arguments.value(1);

    if (scenario == u"separator") {
        PrintSeparator();
        return 0;
    }
    if (scenario == u"locale-change") {
        PrintSeparator();
        qputenv("LANG", arguments.value(2).toUtf8());
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&application, &change);
        PrintSeparator();
        return 0;
    }
    if (scenario == u"gated-start") {
        return application.Run(GatedForm);
    }
    if (scenario == u"stuck-loop") {
        return application.Run(StandInThen([] {
            Print("stuck");
            WaitForLine();
        }));
    }
    if (scenario == u"stuck-teardown") {
        const int exitCode = application.Run(StandInThen([] { QCoreApplication::quit(); }));
        termination.BoundTeardown(exitCode);
        Print("tearing down");
        WaitForLine();
        return exitCode;
    }
    if (scenario == u"warn-when-shown") {
        return application.Run([] { return std::make_unique<WarningForm>(); });
    }
    if (scenario == u"create-error") {
        return application.Run([] { return std::make_unique<FailingCreateForm>(); });
    }
    return application.Run(StandInThen(
        [scenario] { TApplication::Instance()->Dispatch([scenario] { OpenBox(scenario); }); }));
}
