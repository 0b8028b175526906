#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP, from construction on, end the program normally, with exit code 0:
// the handler only records the signal, wakes the event loop through a socket pair, as a signal
// handler may call almost nothing of Qt, and at the first one starts the exit deadline: half a
// second later the process ends itself with exit code 0, however stuck its loop. It stays in
// place until the process exits, so a later signal changes nothing. Where no socket pair can be
// made, one line on stderr says so and the signals keep their default action. One per process.
class TerminationSignals {
public:
    TerminationSignals();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // True once a termination signal has arrived. Safe to read on any thread.
    bool Ending() const;

    // `ended` runs once on the GUI thread as soon as the event loop of `application`, which owns
    // the watch, sees a termination signal, also one that arrived before.
    void Watch(QObject* application, std::function<void()> ended);

    // Once the program's work is done: from here on the process ends itself with `exitCode`
    // within a few seconds, however its teardown goes. Qt 6.4's Wayland plugin, destroying its
    // display, can wait for good for its event thread, which waits for the GUI thread.
    void BoundTeardown(int exitCode);
};
