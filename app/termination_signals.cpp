#include "app/termination_signals.h"

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array HandledSignals = {SIGTERM, SIGINT, SIGHUP};

// The bound on how long a signal may wait: the event loop normally ends the program within
// milliseconds, but one that never started, or is stuck in a blocking call (to a bus that does not
// answer, say), would keep the signal waiting for good. Nothing is stored anywhere, so nothing is
// lost by ending at once.
constexpr long GraceNs = 500'000'000;
// The bound on the teardown once the work is done: far beyond what a normal one takes, however
// busy the machine, so that a hung one alone is cut short.
constexpr time_t TeardownSeconds = 5;

// Raises SIGALRM once armed and the grace period is over; made before the handlers that arm it.
timer_t deadline;
bool deadlineMade = false;

// What the deadline ends the process with: 0 for a signal.
volatile sig_atomic_t deadlineExitCode = 0;

extern "C" void EndNow(int) {
    ::_exit(deadlineExitCode);
}

// Where no timer can be made, a stuck loop keeps the signals waiting, as in any program.
void MakeExitDeadline() {
    sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    if (::timer_create(CLOCK_MONOTONIC, &expiry, &deadline) != 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = EndNow;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    deadlineMade = true;
}

// Safe in a signal handler.
void StartExitDeadline() {
    if (!deadlineMade) {
        return;
    }
    itimerspec grace = {};
    grace.it_value.tv_nsec = GraceNs;
    ::timer_settime(deadline, 0, &grace, nullptr);
}

// [0] is written by the handler, [1] read by the notifier. Both stay open until the process exits,
// so a signal during the shutdown never writes to a closed or reused descriptor.
int signalSockets[2] = {-1, -1};

// Any thread may take the signal, so a plain sig_atomic_t would not be seen reliably by the GUI
// thread.
std::atomic<bool> signalReceived = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void RecordSignal(int) {
    const int savedErrno = errno;
    if (!signalReceived.exchange(true)) {
        StartExitDeadline();
    }
    const char byte = 1;
    // A full socket already holds a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals() {
    // Without the socket pair a running loop would never hear of a signal; the default action at
    // least ends the program, so it stays, and the user is told why.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        std::fprintf(stderr, "kippu: SIGTERM, SIGINT and SIGHUP end the program at once: %s\n",
                     std::strerror(errno));
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }

    MakeExitDeadline();
    struct sigaction action = {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : HandledSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool TerminationSignals::Ending() const {
    return signalReceived.load();
}

void TerminationSignals::Watch(QObject* application, std::function<void()> ended) {
    if (signalSockets[1] < 0) {
        return;
    }
    // Bytes written before this point wait in the socket; the notifier fires for them as soon as
    // the event loop runs.
    auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application,
                     [notifier, ended = std::move(ended)] {
                         // The first wake-up ends the program; later signals stay unread.
                         notifier->setEnabled(false);
                         ended();
                     });
}

void TerminationSignals::BoundTeardown(int exitCode) {
    if (!deadlineMade) {
        return;
    }
    // A deadline a signal already started stays: it is the sooner one.
    itimerspec running = {};
    ::timer_gettime(deadline, &running);
    if (running.it_value.tv_sec != 0 || running.it_value.tv_nsec != 0) {
        return;
    }
    deadlineExitCode = exitCode;
    itimerspec bound = {};
    bound.it_value.tv_sec = TeardownSeconds;
    ::timer_settime(deadline, 0, &bound, nullptr);
}
