/*
 * A one-shot timer raises SIGALRM, whose handler ends the process; deadlineMade tells the arming
 * call whether that timer exists.
 */
#include "app/exit_deadline.h"

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

constexpr long GraceNs = 500'000'000;

// Raises SIGALRM once the grace period is over.
timer_t deadline;
bool deadlineMade = false;

// _exit is async-signal-safe; exit would run atexit handlers and static destructors here.
extern "C" void EndNow(int) {
    ::_exit(0);
}

} // namespace

void PrepareExitDeadline() {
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

void StartExitDeadline() {
    if (!deadlineMade) {
        return;
    }
    itimerspec grace = {};
    // tv_nsec must stay below 1,000,000,000; a longer grace needs tv_sec.
    grace.it_value.tv_nsec = GraceNs;
    ::timer_settime(deadline, 0, &grace, nullptr);
}
